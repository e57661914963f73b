#!/usr/bin/env python3
"""Prints blank A4 pages with the example CONFIDENTIAL watermark and checks the result as a
reader of the output would: the text is in every page's markup, one obfuscated font part serves
all pages and reads back as a font, and the rendered red pixels sit around the page centre.

usage: watermark_check.py KXPRINT EXAMPLES_DIR WORK_DIR
"""
import pathlib
import re
import subprocess
import sys
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "layout_e2e"))
import layout_check  # noqa: E402  (the document maker and the PNG reader)

DPI = 24
A4 = (793.76, 1122.56)


def blank(index, size):
    w, h = size
    return f'<FixedPage Width="{w}" Height="{h}" xmlns="{layout_check.XPS}" xml:lang="en-US"/>'


def restore_font(name, data):
    """The XPS font obfuscation undone: the first 32 bytes XORed with the name's GUID."""
    guid = bytes.fromhex(name.replace("-", ""))
    key = guid[::-1]
    head = bytes(b ^ key[i % 16] for i, b in enumerate(data[:32]))
    return head + data[32:]


def main():
    kxprint, examples, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    work.mkdir(parents=True, exist_ok=True)
    layout_check.page_markup = blank
    source, output = work / "wm-in.xps", work / "wm-out.xps"
    layout_check.make_xps(source, [A4] * 3)
    subprocess.run([kxprint, str(source), "-o", str(output), "--ticket",
                    str(examples / "watermark-confidential.xml")], check=True)

    with zipfile.ZipFile(output) as z:
        names = z.namelist()
        fonts = [n for n in names if n.endswith(".odttf")]
        assert len(fonts) == 1, f"one font part for all pages: {fonts}"
        guid = pathlib.PurePosixPath(fonts[0]).stem
        assert re.fullmatch(r"[0-9A-F]{8}-([0-9A-F]{4}-){3}[0-9A-F]{12}", guid), guid
        stored = z.read(fonts[0])
        assert stored[:4] != b"\x00\x01\x00\x00", "the font part is stored obfuscated"
        font = restore_font(guid, stored)
        assert font[:4] == b"\x00\x01\x00\x00", "the restored bytes are a TrueType font"
        assert b"obfuscated-opentype" in z.read("[Content_Types].xml")
        pages = [n for n in names if n.endswith(".fpage")]
        assert len(pages) == 3
        for page in pages:
            markup = z.read(page).decode("utf-8")
            assert 'UnicodeString="CONFIDENTIAL"' in markup, page
            assert f'FontUri="/{guid}.odttf"' in markup, page

    for old in work.glob("wm-page-*.png"):
        old.unlink()
    subprocess.run(["xpstopng", "-r", str(DPI), str(output), str(work / "wm-page")],
                   check=True, capture_output=True)
    width, height, rows = layout_check.read_png(sorted(work.glob("wm-page-*.png"))[0])
    red = [(x, y) for y in range(height) for x in range(width)
           if rows[y][x][0] > 150 and rows[y][x][1] < 100 and rows[y][x][2] < 100]
    assert len(red) > 50, "the watermark is drawn in its colour"
    scale = 96 / DPI
    cx = sum(x for x, _ in red) / len(red) * scale
    cy = sum(y for _, y in red) / len(red) * scale
    assert abs(cx - A4[0] / 2) < 40 and abs(cy - A4[1] / 2) < 40, (cx, cy)
    print(f"watermark: 3 pages, one font part {guid}, red centre at ({cx:.0f}, {cy:.0f})")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints blank A4 pages with the example bitmap watermark and checks the result as a reader of
the output would: one PNG image part serves every page, each page's markup fills a rectangle
with it, and the rendered logo's blue sits around the requested centre.

usage: bitmap_watermark_check.py KXPRINT REPO_DIR WORK_DIR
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
PAGES = 3
# The example: position (0, 40), scaling 200 of a 160 x 80 picture at 96 dpi.
CENTRE = (A4[0] / 2, (100 - 40) * A4[1] / 200)
SIZE = (320, 160)


def blank(index, size):
    w, h = size
    return f'<FixedPage Width="{w}" Height="{h}" xmlns="{layout_check.XPS}" xml:lang="en-US"/>'


def main():
    kxprint, repo, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    work.mkdir(parents=True, exist_ok=True)
    layout_check.page_markup = blank
    source, output = work / "bm-in.xps", work / "bm-out.xps"
    layout_check.make_xps(source, [A4] * PAGES)
    # The ticket names the picture relative to the repository's top directory.
    subprocess.run([kxprint, str(source), "-o", str(output), "--ticket",
                    str(repo / "driver" / "examples" / "watermark-bitmap.xml")],
                   check=True, cwd=repo)

    with zipfile.ZipFile(output) as z:
        names = z.namelist()
        images = [n for n in names if re.fullmatch(r"/?WM_watermark-logo\.png_[0-9]+\.png", n)]
        assert len(images) == 1, f"one image part for all pages: {names}"
        assert z.read(images[0])[:8] == b"\x89PNG\r\n\x1a\n", "the part is a PNG"
        uri = "/" + images[0].lstrip("/")
        pages = [n for n in names if n.endswith(".fpage")]
        assert len(pages) == PAGES
        for page in pages:
            markup = z.read(page).decode("utf-8")
            assert markup.count(f'ImageSource="{uri}"') == 1, page
            assert 'Opacity="0.50"' in markup, page
            # 3780 pixels per metre is 96.012 dpi: a hair under 160 x 80 page units.
            box = re.search(r'Viewbox="0,0,([0-9.]+),([0-9.]+)"', markup)
            assert box and abs(float(box[1]) - 160) < 0.1 and abs(float(box[2]) - 80) < 0.1, page
        rels = [n for n in names if n.endswith(".fpage.rels")]
        assert len(rels) == PAGES and all(uri in z.read(r).decode() for r in rels), rels

    for old in work.glob("bm-page-*.png"):
        old.unlink()
    subprocess.run(["xpstopng", "-r", str(DPI), str(output), str(work / "bm-page")],
                   check=True, capture_output=True)
    pngs = sorted(work.glob("bm-page-*.png"))
    assert len(pngs) == PAGES, pngs
    for png in pngs:
        width, height, rows = layout_check.read_png(png)
        # Half-transparent blue over white: clearly bluer than it is red.
        blue = [(x, y) for y in range(height) for x in range(width)
                if rows[y][x][2] > 150 and rows[y][x][2] - rows[y][x][0] > 40]
        assert len(blue) > 100, f"{png.name}: the logo is drawn"
        scale = 96 / DPI
        xs = [x * scale for x, _ in blue]
        ys = [y * scale for _, y in blue]
        cx, cy = sum(xs) / len(xs), sum(ys) / len(ys)
        assert abs(cx - CENTRE[0]) < 30 and abs(cy - CENTRE[1]) < 30, (png.name, cx, cy)
        w, h = max(xs) - min(xs), max(ys) - min(ys)
        assert abs(w - SIZE[0]) < 30 and abs(h - SIZE[1]) < 30, (png.name, w, h)
    print(f"bitmap watermark: {PAGES} pages, one image part {uri}, "
          f"logo centre at ({cx:.0f}, {cy:.0f}), {w:.0f} x {h:.0f}")


if __name__ == "__main__":
    main()

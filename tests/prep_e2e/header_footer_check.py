#!/usr/bin/env python3
"""Prints blank A4 pages with the example watermark-and-footer ticket and with the example
header, and reads the pages back as a reader of the output would: through xpstopdf and
pdftotext, the watermark and the footer text are on every page, the footer centred at the
bottom of the imageable area and the header at its top left; one obfuscated font part, which
reads back as the font, serves both.

usage: header_footer_check.py KXPRINT EXAMPLES_DIR WORK_DIR
"""
import datetime
import os
import pathlib
import pwd
import re
import subprocess
import sys
import xml.etree.ElementTree as ElementTree
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "layout_e2e"))
sys.path.insert(0, str(HERE))
import layout_check  # noqa: E402  (the document maker)
import watermark_check  # noqa: E402  (blank pages, the font obfuscation undone)

A4_POINTS = (595.3, 841.9)
MARGIN = 3 * 72 / 25.4  # the device's margins of A4, in points
BOTTOM_MARGIN = 5 * 72 / 25.4
PAGES = 3


def print_pages(kxprint, ticket, work, name):
    source, output = work / f"{name}-in.xps", work / f"{name}-out.xps"
    layout_check.page_markup = watermark_check.blank
    layout_check.make_xps(source, [watermark_check.A4] * PAGES)
    # English names, whatever the machine's language.
    env = dict(os.environ, LC_ALL="C.UTF-8")
    subprocess.run([kxprint, str(source), "-o", str(output), "--ticket", str(ticket)],
                   check=True, env=env)
    pdf = work / f"{name}.pdf"
    subprocess.run(["xpstopdf", str(output), str(pdf)], check=True, capture_output=True)
    return output, pdf


def page_lines(pdf):
    """Per page, the text lines as (text, left, top, right, bottom) in points."""
    bbox = subprocess.run(["pdftotext", "-bbox", str(pdf), "-"], check=True,
                          capture_output=True, text=True).stdout
    pages = []
    for page in re.findall(r"<page .*?</page>", bbox, re.S):
        words = [(ElementTree.fromstring(w)) for w in re.findall(r"<word .*?</word>", page)]
        lines = {}
        for word in words:
            key = round(float(word.get("yMax")))
            lines.setdefault(key, []).append(word)
        pages.append([(" ".join(w.text for w in ws),
                       min(float(w.get("xMin")) for w in ws),
                       min(float(w.get("yMin")) for w in ws),
                       max(float(w.get("xMax")) for w in ws),
                       max(float(w.get("yMax")) for w in ws)) for ws in lines.values()])
    return pages


def raw_page_text(pdf, number):
    """The page's text in drawing order without white space: turned text comes out whole."""
    raw = subprocess.run(["pdftotext", "-raw", "-f", str(number), "-l", str(number), str(pdf),
                          "-"], check=True, capture_output=True, text=True).stdout
    return re.sub(r"\s+", "", raw)


def check_font_part(output):
    with zipfile.ZipFile(output) as z:
        fonts = [n for n in z.namelist() if n.endswith(".odttf")]
        assert len(fonts) == 1, f"watermark and footer share one font part: {fonts}"
        guid = pathlib.PurePosixPath(fonts[0]).stem
        stored = z.read(fonts[0])
        assert stored[:4] != b"\x00\x01\x00\x00", "the font part is stored obfuscated"
        assert watermark_check.restore_font(guid, stored)[:4] == b"\x00\x01\x00\x00"
        return guid


def main():
    kxprint, examples, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    work.mkdir(parents=True, exist_ok=True)
    user = pwd.getpwuid(os.geteuid()).pw_name

    before = datetime.datetime.now()
    output, pdf = print_pages(kxprint, examples / "watermark-footer.xml", work, "footer")
    guid = check_font_part(output)
    after = datetime.datetime.now()
    # The job's time lies between the two; the example's templates on the 12-hour clock.
    expected = {f"{t:%A}, {t:%B} {t.day}, {t.year} {(t.hour + 11) % 12 + 1}:{t.minute:02d} "
                f"{'AM' if t.hour < 12 else 'PM'} {user}" for t in (before, after)}
    pages = page_lines(pdf)
    assert len(pages) == PAGES, len(pages)
    for number, lines in enumerate(pages, 1):
        texts = [line[0] for line in lines]
        assert "CONFIDENTIAL" in raw_page_text(pdf, number), number
        footers = [line for line in lines if line[0] in expected]
        assert len(footers) == 1, (number, [line[0] for line in lines], expected)
        text, left, _, right, bottom = footers[0]
        assert abs((left + right) / 2 - A4_POINTS[0] / 2) < 2, ("centred", left, right)
        assert abs(bottom - (A4_POINTS[1] - BOTTOM_MARGIN)) < 3, ("on the bottom edge", bottom)

    output, pdf = print_pages(kxprint, examples / "header-custom-text.xml", work, "header")
    check_font_part(output)
    for number, lines in enumerate(page_lines(pdf), 1):
        headers = [line for line in lines if line[0] == "Kexley internal draft"]
        assert len(headers) == 1, (number, [line[0] for line in lines])
        _, left, top, _, _ = headers[0]
        assert abs(left - MARGIN) < 2 and abs(top - MARGIN) < 3, ("top left", left, top)
    print(f"header/footer: {PAGES} pages each, footer '{text}', one font part {guid}")


if __name__ == "__main__":
    main()

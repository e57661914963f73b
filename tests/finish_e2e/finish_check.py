#!/usr/bin/env python3
"""Runs kxprint with the example finisher tickets on a marked document and checks the rendered
sheets as a person would: which corner the page's marker lands in once mirrored, reversed or
fed transversely, the size of a transversely fed sheet, and the cut-out marks of a poster's
tiles at the corners and edge middles of each sheet's printable area.

usage: finish_check.py KXPRINT EXAMPLES_DIR WORK_DIR [FIXTURES_DIR]

The pages are those of the layout check (layout_check.py beside ../layout_e2e): each filled
with its own colour, with a black square near its top left corner. With FIXTURES_DIR, real
documents are mirrored, reversed and fed transversely instead, and each of their pages must
render as the original's picture flipped or turned; exit status 77 (skipped) when that
directory is absent.
"""
import pathlib
import re
import subprocess
import sys
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "layout_e2e"))
import layout_check as lc  # noqa: E402

# A4 as the device prints it: 3 mm margins at the sides and top, 5 mm at the bottom.
A4 = (210.0, 297.0)
MARGINS = (3.0, 3.0, 3.0, 5.0)  # left, right, top, bottom
UNITS_PER_MM = 1000 / 264.58
MARK_DPI = 600  # the marks are 0.32 units wide: two pixels here
INSET = 0.64


def with_features(examples, work, name, base, *features):
    """A ticket made of an example ticket with the given feature elements added."""
    text = (examples / base).read_text()
    text = text.replace("</psf:PrintTicket>", "".join(features) + "\n</psf:PrintTicket>")
    path = work / f"{name}.xml"
    path.write_text(text)
    return path


MIRROR_WIDTH = ('<psf:Feature name="psk:PageMirrorImage"><psf:Option name="psk:MirrorImageWidth"/>'
                '</psf:Feature>')
MIRROR_HEIGHT = ('<psf:Feature name="psk:PageMirrorImage"><psf:Option '
                 'name="psk:MirrorImageHeight"/></psf:Feature>')
REVERSE = '<psf:Feature name="kx:PageReverseImage"><psf:Option name="kx:On"/></psf:Feature>'


def print_job(kxprint, work, name, ticket):
    source, output = work / f"{name}-in.xps", work / f"{name}-out.xps"
    lc.make_xps(source, [lc.PORTRAIT])
    subprocess.run([kxprint, str(source), "-o", str(output), "--ticket", str(ticket)], check=True)
    return output


def render(output, prefix, resolution, page=None, crop=None):
    """The rendered pages (or one page, cropped to x, y, w, h pixels) as lc.Sheet objects."""
    for old in prefix.parent.glob(f"{prefix.name}-*.png"):
        old.unlink()
    command = ["xpstopng", "-r", str(resolution)]
    if page:
        command += ["-f", str(page), "-l", str(page)]
    if crop:
        command += ["-x", str(crop[0]), "-y", str(crop[1]), "-w", str(crop[2]), "-h", str(crop[3])]
    subprocess.run(command + [str(output), str(prefix)], check=True, capture_output=True)
    pngs = sorted(prefix.parent.glob(f"{prefix.name}-*.png"),
                  key=lambda p: int(p.stem.rsplit("-", 1)[1]))
    return [lc.Sheet(p) for p in pngs]


def dark_runs(flags, scale, offset):
    """The runs of true flags as (start, end) in page units."""
    runs, start = [], None
    for i, flag in enumerate(flags + [False]):
        if flag and start is None:
            start = i
        elif not flag and start is not None:
            runs.append(((start + offset) / scale, (i + offset) / scale))
            start = None
    return runs


def marks_along(output, prefix, page, edge, area):
    """The black runs in a thin strip along one edge of the printable area, in page units
    along that edge."""
    x0, y0, w, h = area
    scale = MARK_DPI / 96
    at = {"top": y0, "bottom": y0 + h, "left": x0, "right": x0 + w}[edge]
    across = int((at - 2) * scale), int(4 * scale)
    horizontal = edge in ("top", "bottom")
    size = A4[0 if horizontal else 1] * UNITS_PER_MM * scale
    crop = (0, across[0], int(size), across[1]) if horizontal else (across[0], 0, across[1],
                                                                     int(size))
    strip = render(output, prefix, MARK_DPI, page, crop)[0]
    if horizontal:
        flags = [any(lc.page_of(strip.rows[y][x]) == "black" for y in range(strip.height))
                 for x in range(strip.width)]
    else:
        flags = [any(lc.page_of(px) == "black" for px in row) for row in strip.rows]
    return dark_runs(flags, scale, 0)


def expected_marks(area, edge):
    """Where the strokes along an edge lie: at both ends and centred, each a fifteenth of it."""
    x0, y0, w, h = area
    horizontal = edge in ("top", "bottom")
    start, length = (x0, w) if horizontal else (y0, h)
    stroke = length / 15
    return [(start, start + stroke), (start + length / 2 - stroke / 2,
                                      start + length / 2 + stroke / 2),
            (start + length - stroke, start + length)]


def close(got, want, tolerance):
    return len(got) == len(want) and all(abs(a - c) <= tolerance and abs(b - d) <= tolerance
                                         for (a, b), (c, d) in zip(got, want))


# Real documents of several producers (page sizes, resources, UTF-16 markup, OpenXPS).
FIXTURES = ["mxdc-win81-report-1p.xps", "office-word-cjk-3p.xps", "office-powerpoint-slides-3p.xps",
            "mxdc-oxps-remote-dict-1p.oxps"]
# How the original's picture is changed, per ticket: (row, column) of the source pixel.
TURNS = {
    "mirror-width.xml": lambda rows, w, h, x, y: rows[y][w - 1 - x],
    "reverse.xml": lambda rows, w, h, x, y: rows[h - 1 - y][w - 1 - x],
    # A quarter clockwise: the new picture is h wide and w high.
    "transverse-a4.xml": lambda rows, w, h, x, y: rows[h - 1 - x][y],
}


def documents_of(package):
    return sum(1 for name in zipfile.ZipFile(package).namelist() if name.lower().endswith(".fdoc"))


def render_all(package, prefix):
    """Every page of every document of the package, in order."""
    sheets = []
    for document in range(1, documents_of(package) + 1):
        for old in prefix.parent.glob(f"{prefix.name}-*.png"):
            old.unlink()
        subprocess.run(["xpstopng", "-d", str(document), "-r", str(lc.DPI), str(package),
                        str(prefix)], check=True, capture_output=True)
        sheets += [lc.Sheet(p) for p in sorted(prefix.parent.glob(f"{prefix.name}-*.png"),
                                               key=lambda p: int(p.stem.rsplit("-", 1)[1]))]
    return sheets


def differing(turned, original, turn):
    """The share of pixels of turned that differ clearly from the original's changed picture."""
    w, h = original.width, original.height
    count = 0
    for y in range(turned.height):
        for x in range(turned.width):
            want = turn(original.rows, w, h, x, y)
            if max(abs(a - b) for a, b in zip(turned.rows[y][x], want)) > 96:
                count += 1
    return count / (turned.width * turned.height)


def check_fixtures(kxprint, examples, work, fixtures):
    failures = []
    for name in FIXTURES:
        source = fixtures / name
        originals = render_all(source, work / "original")
        for ticket, turn in TURNS.items():
            output = work / f"{source.stem}-{ticket[:-4]}.xps"
            subprocess.run([kxprint, str(source), "-o", str(output), "--ticket",
                            str(examples / ticket)], check=True)
            turned = render_all(output, work / "turned")
            if len(turned) != len(originals):
                failures.append(f"{name} {ticket}: {len(turned)} pages, expected {len(originals)}")
                continue
            for number, (page, original) in enumerate(zip(turned, originals), 1):
                across = ticket.startswith("transverse")
                size = (original.height, original.width) if across else (original.width,
                                                                         original.height)
                if abs(page.width - size[0]) > 1 or abs(page.height - size[1]) > 1:
                    failures.append(f"{name} {ticket} page {number}: {page.width} x "
                                    f"{page.height}, expected {size[0]} x {size[1]}")
                    continue
                page.width, page.height = min(page.width, size[0]), min(page.height, size[1])
                share = differing(page, original, turn)
                # Turned exactly, the pictures match but for a stray pixel; the page left as
                # it was, or turned the wrong way, differs in a few percent of them.
                if share > 0.001:
                    failures.append(f"{name} {ticket} page {number}: {share:.1%} of the picture "
                                    "differs from the original's, changed as asked")
    return failures


def main():
    kxprint, examples, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    work.mkdir(parents=True, exist_ok=True)
    if len(sys.argv) > 4:
        fixtures = pathlib.Path(sys.argv[4])
        if not fixtures.is_dir():
            print(f"skipped: the real documents are not at {fixtures} (../shared absent)")
            return 77
        failures = check_fixtures(kxprint, examples, work, fixtures)
        for failure in failures:
            print(failure)
        return 1 if failures else 0
    failures = []

    def check_turn(name, ticket, corner, across=False):
        """One portrait page: its square lands in corner; across: the sheet is A4 across."""
        sheets = render(print_job(kxprint, work, name, ticket), work / f"{name}-sheet", lc.DPI)
        if len(sheets) != 1:
            failures.append(f"{name}: {len(sheets)} sheets")
            return
        sheet = sheets[0]
        cells = sheet.cells(1, 1)
        if cells != [(1, corner)]:
            failures.append(f"{name}: expected the page with its square {corner}, got {cells}")
        ratio = sheet.width / sheet.height
        want = A4[1] / A4[0] if across else A4[0] / A4[1]
        if abs(ratio - want) > 0.02:
            failures.append(f"{name}: sheet {sheet.width} x {sheet.height}, expected "
                            f"{'A4 across' if across else 'A4 upright'}")

    check_turn("mirror-width", examples / "mirror-width.xml", "TR")
    check_turn("mirror-height", examples / "mirror-height.xml", "BL")
    check_turn("reverse", examples / "reverse.xml", "BR")
    check_turn("mirror-width-reverse",
               with_features(examples, work, "mirror-width-reverse", "mirror-width.xml", REVERSE),
               "BL")
    # Fed transversely the sheet is A4 across; the page is turned a quarter clockwise onto it.
    check_turn("transverse", examples / "transverse-a4.xml", "TR", across=True)
    for name, features, corner in (("transverse-mirror-width", [MIRROR_WIDTH], "BR"),
                                   ("transverse-mirror-height", [MIRROR_HEIGHT], "TL"),
                                   ("transverse-reverse", [REVERSE], "BL")):
        ticket = with_features(examples, work, name, "transverse-a4.xml", *features)
        check_turn(name, ticket, corner, across=True)

    # Poster over four sheets with cut-out marks: on every tile, strokes at the corners and the
    # middle of each edge of the printable area (inset a little), and nowhere else on the edges.
    output = print_job(kxprint, work, "poster-cutout", examples / "poster-4-cutout.xml")
    tiles = render(output, work / "poster-cutout-sheet", lc.DPI)
    if len(tiles) != 4:
        failures.append(f"poster-cutout: {len(tiles)} sheets, expected 4")
    left, right, top, bottom = (m * UNITS_PER_MM for m in MARGINS)
    width, height = (s * UNITS_PER_MM for s in A4)
    area = (left + INSET, top + INSET, width - left - right - 2 * INSET,
            height - top - bottom - 2 * INSET)
    for tile in range(1, len(tiles) + 1):
        for edge in ("top", "bottom", "left", "right"):
            got = marks_along(output, work / "poster-cutout-strip", tile, edge, area)
            want = expected_marks(area, edge)
            if not close(got, want, 0.5):
                failures.append(f"poster-cutout tile {tile} {edge}: marks at "
                                f"{[(round(a, 1), round(b, 1)) for a, b in got]}, expected "
                                f"{[(round(a, 1), round(b, 1)) for a, b in want]}")

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

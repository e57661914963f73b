#!/usr/bin/env python3
"""Prints marked documents as booklets with kxprint and checks the rendered sheet sides as a
person folding them would: which page lies on which half of which side.

usage: booklet_check.py KXPRINT EXAMPLES_DIR WORK_DIR
       booklet_check.py --fixtures FIXTURE_DIR KXPRINT EXAMPLES_DIR WORK_DIR

The documents come from Ghostscript's xpswrite device, as an application's XPS would: each page
filled with its own colour, with a black square near its top left corner (the marks that
layout_check.py reads). With --fixtures, real documents of the shared fixtures are printed as
booklets instead; without that directory the check is skipped (exit status 77).
"""
import pathlib
import posixpath
import re
import subprocess
import sys
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "layout_e2e"))
import layout_check  # noqa: E402  (the marks and the way sheets are read)

SKIPPED = 77

# A4 portrait pages, each its own colour with the black square 40 units from its top left.
MARKED_PAGES_PS = """%!PS
/colours [{colours}] def
0 1 pages 1 sub {{
  /i exch def
  << /PageSize [595.3 841.9] >> setpagedevice
  colours i get dup -16 bitshift 255 div exch dup -8 bitshift 255 and 255 div exch
  255 and 255 div setrgbcolor
  0 0 595.3 841.9 rectfill
  0 setgray 30 661.9 150 150 rectfill
  showpage
}} for
"""


def marked_document(work, pages):
    """An XPS document of that many marked pages, written by Ghostscript."""
    source, document = work / "marked.ps", work / f"marked-{pages}.xps"
    colours = " ".join("16#" + colour[1:] for colour in layout_check.COLOURS)
    source.write_text(MARKED_PAGES_PS.format(colours=colours))
    subprocess.run(["gs", "-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", f"-dpages={pages}",
                    "-sDEVICE=xpswrite", f"-sOutputFile={document}", str(source)], check=True)
    return document


def print_sheets(kxprint, work, name, document, ticket):
    """The sheet sides of document printed with ticket, rendered."""
    output = work / f"{name}-out.xps"
    subprocess.run([kxprint, str(document), "-o", str(output), "--ticket", str(ticket)],
                   check=True)
    for old in work.glob(f"{name}-side-*.png"):
        old.unlink()
    subprocess.run(["xpstopng", "-r", str(layout_check.DPI), str(output),
                    str(work / f"{name}-side")], check=True, capture_output=True)
    pngs = sorted(work.glob(f"{name}-side-*.png"), key=lambda p: int(p.stem.rsplit("-", 1)[1]))
    return [layout_check.Sheet(png) for png in pngs]


def sets_of(examples, work, sheets):
    """The sets example ticket with another number of sheets per set."""
    text = (examples / "booklet-sets-2.xml").read_text()
    marker = 'JobBindBookletDivideSheets"><psf:Value xsi:type="xsd:integer">2<'
    assert marker in text
    ticket = work / f"booklet-sets-{sheets}.xml"
    ticket.write_text(text.replace(marker, marker.replace(">2<", f">{sheets}<")))
    return ticket


def check_marked(kxprint, examples, work):
    failures = []

    def check(name, pages, ticket, sides):
        """sides: per sheet side, the page on its left and right half (None: a blank pad)."""
        got = [[page for page, _ in sheet.cells(2, 1)]
               for sheet in print_sheets(kxprint, work, name, marked_document(work, pages),
                                         ticket)]
        if got != sides:
            failures.append(f"{name}: expected sides {sides}, got {got}")

    check("booklet-8", 8, examples / "booklet-all-pages.xml",
          [[8, 1], [2, 7], [6, 3], [4, 5]])
    check("booklet-6", 6, examples / "booklet-all-pages.xml",
          [[None, 1], [2, None], [6, 3], [4, 5]])
    check("reverse-flip-8", 8, examples / "booklet-reverse-flip.xml",
          [[1, 8], [7, 2], [3, 6], [5, 4]])
    check("sets-of-1", 8, sets_of(examples, work, 1),
          [[4, 1], [2, 3], [8, 5], [6, 7]])
    check("sets-of-2", 10, examples / "booklet-sets-2.xml",
          [[8, 1], [2, 7], [6, 3], [4, 5], [None, 9], [10, None]])
    return failures


def inked(sheet, left):
    """Whether the half of the side holds anything but white."""
    half = range(0, sheet.width // 2) if left else range(sheet.width // 2, sheet.width)
    return any(min(sheet.rows[y][x]) < 200 for y in range(0, sheet.height, 2)
               for x in half[2:-2:2])


def booklet_order(count, reverse_flip):
    """Index of the page sent at each position of a booklet of count (a multiple of 4) pages."""
    order = []
    for k in range(count // 2):
        lo, hi = k, count - 1 - k
        order += [hi, lo] if (k % 2 == 0) != reverse_flip else [lo, hi]
    return order


def page_names(package):
    """The pages of an XPS package in reading order, as part names."""
    def resolve(base, source):
        base_dir = posixpath.dirname("/" + base.lstrip("/"))
        return posixpath.normpath(posixpath.join(base_dir, source)).lstrip("/")

    with zipfile.ZipFile(package) as z:
        names = {n.lower(): n for n in z.namelist()}

        def text(part):
            """A part's markup, joined from its pieces when it is interleaved."""
            name = part.lower()
            if name in names:
                data = z.read(names[name])
            else:
                pieces = sorted((n for n in names if n.startswith(name + "/[")),
                                key=lambda n: int(n.rsplit("[", 1)[1].split("]")[0]))
                data = b"".join(z.read(names[n]) for n in pieces)
            return data.decode("utf-16" if data[:2] in (b"\xff\xfe", b"\xfe\xff")
                               else "utf-8-sig")

        def targets(part, attribute):
            return [resolve(part, m) for m in re.findall(attribute + r'="([^"]+)"', text(part))]

        root = re.search(r'<Relationship[^>]*fixedrepresentation[^>]*>', text("_rels/.rels"))
        sequence = resolve("", re.search(r'Target="([^"]+)"', root.group(0)).group(1))
        pages = []
        for document in targets(sequence, "Source"):
            pages += targets(document, "Source")
        return pages


def check_fixtures(fixtures, kxprint, examples, work):
    """Real documents, as the order filter sends them: every page once, in booklet order, with
    blank pads; and one of them rendered: the pad halves blank."""
    failures = []
    for document in sorted(fixtures.glob("*.*xps")):
        for ticket, reverse_flip in (("booklet-all-pages.xml", False),
                                     ("booklet-reverse-flip.xml", True)):
            output = work / f"{document.stem}-{ticket}.xps"
            subprocess.run([kxprint, str(document), "-o", str(output), "--ticket",
                            str(examples / ticket), "--stop-after", "kxorder"], check=True)
            pages = page_names(document)
            padded = len(pages) + (-len(pages)) % 4
            want = [pages[i] if i < len(pages) else "pad" for i in booklet_order(padded,
                                                                                  reverse_flip)]
            got = ["pad" if "Pad_page_" in name else name for name in page_names(output)]
            if got != want:
                failures.append(f"{document.name} with {ticket}: sent {got}, expected {want}")

    name = "ghostscript-xpswrite-text-2p.xps"
    sides = print_sheets(kxprint, work, "fixture-2p", fixtures / name,
                         examples / "booklet-all-pages.xml")
    # Two pages and two pads: pad | 1, then 2 | pad.
    got = [[inked(side, True), inked(side, False)] for side in sides]
    if got != [[False, True], [True, False]]:
        failures.append(f"{name}: inked halves {got}, expected pad|1 then 2|pad")
    return failures


def main():
    args = sys.argv[1:]
    fixtures = None
    if args and args[0] == "--fixtures":
        fixtures = pathlib.Path(args[1])
        args = args[2:]
        if not fixtures.is_dir():
            print(f"booklet_check: no fixtures in {fixtures}; fixture booklets skipped")
            return SKIPPED
    kxprint, examples, work = args[0], pathlib.Path(args[1]), pathlib.Path(args[2])
    work.mkdir(parents=True, exist_ok=True)
    failures = (check_fixtures(fixtures, kxprint, examples, work) if fixtures
                else check_marked(kxprint, examples, work))
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

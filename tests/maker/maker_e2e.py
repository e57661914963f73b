#!/usr/bin/env python3
"""End to end: documents made by xps_documents.py (vector content only, so that every
renderer draws all of it) and the real documents of the shared fixtures (text and images)
printed to PWG Raster through the maker's libraries by kxmakerprint, read back with libcups
(kxpwgcheck) and compared page by page with mutool draw and xpstopng at the same resolution.

usage: maker_e2e.py KXMAKERPRINT KXPWGCHECK WORK_DIR

mutool is the reference for every page. libgxps (xpstopng) is held to the pages it draws as
written: it has no elliptical arcs, takes sc# colours as sRGB, uses RadiusY alone for radial
gradients, resolves no StaticResource in RenderTransform and ignores caps on dashed strokes
(each checked by hand against the markup; the pages are listed in the README).
"""
import pathlib
import re
import shutil
import subprocess
import sys

HERE = pathlib.Path(__file__).resolve().parent
DPI = "96"
MUTOOL_LIMIT = 0.5  # percent of pixels differing beyond anti-aliasing
GXPS_PAGES = {5}    # features pages libgxps draws as written
GXPS_LIMIT = 1.0
TEXT_LIMIT = 1.0    # text pages: glyph edges anti-aliased a little differently by each renderer

failures = []


def check(condition, message):
    print(("ok   " if condition else "FAIL ") + message)
    if not condition:
        failures.append(message)


def run(*args, **kwargs):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True, **kwargs)


def compare(check_tool, pwg, references):
    out = run(check_tool, "compare", pwg, *references).stdout
    return [(int(m[0]), m[1], m[2], float(m[3])) for m in
            re.findall(r"page (\d+): size (\d+x\d+) reference (\d+x\d+) differing ([\d.]+)%", out)]


def mutool_pngs(document, out_dir, *options):
    out_dir.mkdir(parents=True, exist_ok=True)
    run("mutool", "draw", "-r", DPI, *options, "-o", out_dir / "p%d.png", document, check=True)
    return sorted(out_dir.glob("p*.png"), key=lambda p: int(p.stem[1:]))


# name, page cap (None: every page), {reference: percent of pixels that may differ}.
# xpstopng makes pages a pixel larger than mutool (it rounds sizes up); each is compared with
# a print on media of its size. Where a reference is missing, it cannot read the document or
# draws it wrongly, as noted.
FIXTURES = (
    # xpstopng fills the landscape page with the red of its last rectangle.
    ("ghostscript-xpswrite-image-mixed-orientation.xps", None, {"mutool": 0.5}),
    ("ghostscript-xpswrite-text-2p.xps", None, {"mutool": 0.5, "xpstopng": 0.5}),
    ("asposepage-blank-page-duplex-printticket.xps", None, {"mutool": 0.5, "xpstopng": 0.5}),
    ("mxdc-oxps-namespace-in-xps-ext.xps", None, {"mutool": 0.5, "xpstopng": 0.5}),
    ("mxdc-oxps-remote-dict-1p.oxps", None, {"mutool": 0.5, "xpstopng": 0.5}),
    # Glyphs with embedded fonts, obfuscated ones among them.
    ("mxdc-oxps-win10-10p.oxps", None, {"mutool": TEXT_LIMIT, "xpstopng": TEXT_LIMIT}),
    ("mxdc-win81-report-1p.oxps", None, {"mutool": TEXT_LIMIT, "xpstopng": TEXT_LIMIT}),
    ("mxdc-win81-report-1p.xps", None, {"mutool": TEXT_LIMIT, "xpstopng": TEXT_LIMIT}),
    # Cluster maps over surrogate pairs.
    ("office-glyphs-clustermap-surrogates-2p.xps", None,
     {"mutool": TEXT_LIMIT, "xpstopng": TEXT_LIMIT}),
    # Slides of gradients, masks and images: their edges and gradient steps differ a little
    # more from renderer to renderer.
    ("office-powerpoint-gradients-opacitymask-3p.xps", None, {"mutool": 1.5, "xpstopng": 2.5}),
    ("office-powerpoint-slides-3p.xps", None, {"mutool": TEXT_LIMIT, "xpstopng": TEXT_LIMIT}),
    ("office-word-33p-mixed-orientation.xps", 4, {"mutool": TEXT_LIMIT, "xpstopng": TEXT_LIMIT}),
    # CJK text: xpstopng places some of the wider glyphs a pixel apart.
    ("office-word-cjk-3p.xps", None, {"mutool": TEXT_LIMIT, "xpstopng": 2.0}),
    # xpstopng reads no ZIP64 package, nor one in interleaved pieces.
    ("office2024-word-zip64-datadesc.xps", None, {"mutool": TEXT_LIMIT}),
    ("wpf-interleaved-pieces-imagebrush.xps", None, {"mutool": 0.5}),
    # Small images on form fields: xpstopng smooths them differently.
    ("wpf-form-linktargets-3p.xps", None, {"mutool": 0.5, "xpstopng": 2.5}),
    # xpstopng sets the text of page 3 in a face of its own, not the document's font.
    ("wpf-sequence-4docs-13p.xps", 4, {"mutool": 0.5}),
    ("xpsom-oxps-a4-3p.oxps", None, {"mutool": TEXT_LIMIT, "xpstopng": TEXT_LIMIT}),
    # The A3 document with the shared remote dictionary is compared above.
)


def png_size(path):
    with open(path, "rb") as f:
        header = f.read(24)
    return int.from_bytes(header[16:20], "big"), int.from_bytes(header[20:24], "big")


def reference_pngs(ref, document, out_dir, pages):
    out_dir.mkdir(parents=True, exist_ok=True)
    if ref == "mutool":
        run("mutool", "draw", "-r", DPI, "-o", out_dir / "p%d.png", document,
            f"1-{pages}" if pages else "1-N")
        return sorted(out_dir.glob("p*.png"), key=lambda p: int(p.stem[1:]))
    run("xpstopng", "-r", DPI, *(("-l", pages) if pages else ()), document, out_dir / "p")
    return sorted(out_dir.glob("p-*.png"), key=lambda p: int(p.stem[2:]))


def fixture_differences(printer, check_tool, document, pngs, pages, out_dir):
    """The percentage of differing pixels of each reference page against the document printed
    on media of that page's size (100 for a page not printed at that size)."""
    out_dir.mkdir(parents=True, exist_ok=True)
    best = {}
    for width, height in sorted({png_size(p) for p in pngs}):
        # Half a pixel more than the picture, so that the raster has its size exactly.
        media = f"{round((width + 0.5) * 25400 / int(DPI))},{round((height + 0.5) * 25400 / int(DPI))}"
        pwg = out_dir / f"{width}x{height}.pwg"
        result = run(printer, "-r", DPI, *(("--pages", pages) if pages else ()), "--media", media,
                     document, pwg)
        check(result.returncode == 0, f"{document.name} on {media}: printed "
                                      f"({result.stderr.strip()})")
        for page, size, ref_size, differing in compare(check_tool, pwg, pngs):
            if size == ref_size:
                best[page] = differing
    return [best.get(page, 100.0) for page in range(1, len(pngs) + 1)]


def main():
    printer, check_tool, work = sys.argv[1], sys.argv[2], pathlib.Path(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    make = [sys.executable, HERE / "xps_documents.py"]
    for kind in ("features", "landscape", "malformed"):
        run(*make, kind, work / f"{kind}.xps", check=True)

    # Colour against both references.
    features = work / "features.xps"
    run(printer, "-r", DPI, features, work / "features.pwg", check=True)
    mutool = mutool_pngs(features, work / "mu")
    gxps_dir = work / "gxps"
    gxps_dir.mkdir()
    run("xpstopng", "-r", DPI, features, gxps_dir / "p", check=True)
    gxps = sorted(gxps_dir.glob("p-*.png"), key=lambda p: int(p.stem.split("-")[1]))
    against_mutool = compare(check_tool, work / "features.pwg", mutool)
    check(len(against_mutool) == len(mutool) == len(gxps) == 6, "features: 6 pages in all three")
    for page, size, ref_size, differing in against_mutool:
        check(size == ref_size, f"features page {page}: size {size} as mutool's {ref_size}")
        check(differing < MUTOOL_LIMIT, f"features page {page}: {differing}% differ from mutool")
    for page, size, ref_size, differing in compare(check_tool, work / "features.pwg", gxps):
        if page in GXPS_PAGES:
            check(differing < GXPS_LIMIT, f"features page {page}: {differing}% differ from xpstopng")
        else:
            print(f"     features page {page}: {differing}% differ from xpstopng (its known gaps)")

    # Gray and CMYK: the colour space in the header, the picture as mutool's (in gray for gray).
    mutool_gray = mutool_pngs(features, work / "mu-gray", "-c", "gray")
    for planes, space, references in (("1", "18", mutool_gray), ("4", "6", mutool)):
        pwg = work / f"features-{planes}.pwg"
        run(printer, "-r", DPI, "--planes", planes, features, pwg, check=True)
        info = run(check_tool, "info", pwg).stdout
        check(info.count(f"colorspace {space} colors {planes} ") == 6,
              f"planes {planes}: colour space {space} on every page")
        worst = max(d for _, _, _, d in compare(check_tool, pwg, references))
        check(worst < 2 * MUTOOL_LIMIT, f"planes {planes}: at most {worst}% differ from mutool")

    # A landscape page with the landscape rotation: turned onto the portrait sheet, as
    # mutool draws it turned three quarters clockwise.
    landscape = work / "landscape.xps"
    run(printer, "-r", DPI, "--rotation", "5", landscape, work / "landscape.pwg", check=True)
    info = run(check_tool, "info", work / "landscape.pwg").stdout
    check("size 793x1122 " in info and "orientation 1 " in info,
          "landscape: portrait A4 raster, landscape orientation")
    turned = mutool_pngs(landscape, work / "mu-landscape", "-R", "270")
    worst = max(d for _, _, _, d in compare(check_tool, work / "landscape.pwg", turned))
    check(worst < MUTOOL_LIMIT, f"landscape: {worst}% differ from mutool's turned page")

    # A malformed page fails the job with one line and leaves no output.
    bad = run(printer, "-r", DPI, work / "malformed.xps", work / "malformed.pwg")
    check(bad.returncode == 1 and len(bad.stderr.strip().splitlines()) == 1,
          f"malformed: exit 1 with one line ({bad.stderr.strip()})")
    check(not (work / "malformed.pwg").exists() and not (work / "malformed.pwg.part").exists(),
          "malformed: no output left")

    fixtures = (HERE.parents[1] / ".." / "shared" / "fixtures" / "xps").resolve()
    if not fixtures.is_dir():
        print(f"     {fixtures} not here: the real documents are skipped")
    # A real document whose text is drawn as paths through a shared remote dictionary, printed
    # on its own media (A3): every page as both references draw it.
    a3 = fixtures / "mxdc-win7-a3-4p-shared-remote-dict.xps"
    if a3.exists():
        pwg = work / "a3.pwg"
        run(printer, "-r", "48", "--media", "297000,420000", a3, pwg, check=True)
        refs = {"mutool": mutool_pngs(a3, work / "mu-a3", "-r", "48")}
        (work / "gx-a3").mkdir()
        run("xpstopng", "-r", "48", a3, work / "gx-a3" / "p", check=True)
        refs["xpstopng"] = sorted((work / "gx-a3").glob("p-*.png"), key=lambda p: int(p.stem[2:]))
        for name, pngs in refs.items():
            result = compare(check_tool, pwg, pngs)
            worst = max((d for _, _, _, d in result), default=100.0)
            check(len(result) == 4 and worst < MUTOOL_LIMIT,
                  f"{a3.name}: 4 pages, at most {worst}% differ from {name}")

    # Every real document, text and images, against the references that read it, each page on
    # media of its own size (a document of mixed orientation is printed once a size). Long
    # documents are held to their first pages.
    for name, pages, limits in FIXTURES:
        document = fixtures / name
        if not document.exists():
            print(f"     {name}: not here, skipped")
            continue
        for ref, limit in limits.items():
            pngs = reference_pngs(ref, document, work / f"{ref}-{name}", pages)
            differing = fixture_differences(printer, check_tool, document, pngs, pages,
                                            work / f"out-{name}")
            worst = max(differing, default=100.0)
            check(len(pngs) > 0 and worst < limit,
                  f"{name}: {len(pngs)} pages, at most {worst}% differ from {ref}")

    # Long real documents whole, at low resolution: as many pages as mutool finds, each the A4
    # raster.
    for name in ("mxdc-oxps-remote-dict-1p.oxps", "office-word-33p-mixed-orientation.xps",
                 "wpf-sequence-4docs-13p.xps"):
        document = (fixtures / name).resolve()
        if not document.exists():
            print(f"     {name}: not here, skipped")
            continue
        pwg = work / (name + ".pwg")
        result = run(printer, "-r", "24", document, pwg)
        check(result.returncode == 0, f"{name}: printed ({result.stderr.strip()})")
        info = run(check_tool, "info", pwg).stdout
        pages = len(mutool_pngs(document, work / ("mu-" + name), "-r", "4"))
        check(info.count("size 198x280 ") == pages > 0, f"{name}: {pages} A4 pages as mutool")

    # Visual brushes under enlarging, turning and shrinking transforms, nested ones, canvases
    # masked with relative viewports: against mutool's picture of the twin document, whose
    # viewports are written out in absolute units (mutool takes every viewport as absolute).
    run(sys.executable, HERE / "brush_documents.py", work / "brushes.xps", work / "twin.xps",
        check=True)
    run(printer, "-r", DPI, work / "brushes.xps", work / "brushes.pwg", check=True)
    result = compare(check_tool, work / "brushes.pwg", mutool_pngs(work / "twin.xps", work / "mu-b"))
    worst = max((d for _, _, _, d in result), default=100.0)
    check(len(result) == 1 and worst < MUTOOL_LIMIT, f"brushes: {worst}% differ from mutool")
    # Small pages of each markup feature but text and tile brushes, against mutool where it
    # draws them as meant.
    from xps_conformance import check_against_mutool
    check_against_mutool(printer, check_tool, work / "conformance", check)

    print(f"{len(failures) == 0 and 'passed' or 'failed'}: {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

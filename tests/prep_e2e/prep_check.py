#!/usr/bin/env python3
"""Runs kxprint with the example scaling tickets on A4 documents and checks the rendered pages
as a person would: the paper they come out on, where the content lands, and that its
proportions are kept.

usage: prep_check.py KXPRINT EXAMPLES_DIR WORK_DIR

Each page draws one coloured rectangle (the content) with a black square in its top left
corner; the rendered picture is measured for the content's bounding box.
"""
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "layout_e2e"))
import layout_check  # noqa: E402  (the document maker and the PNG reader)

DPI = 48
MM = 96 / 25.4
A4 = (210 * MM, 297 * MM)
LETTER = (8.5 * 96, 11 * 96)
# The driver's margins on every sheet: 3 mm left, right and top, 5 mm at the bottom.
MARGINS = (3 * MM, 3 * MM, 3 * MM, 5 * MM)


def imageable(paper):
    left, right, top, bottom = MARGINS
    return (left, top, paper[0] - right, paper[1] - bottom)


def content_markup(box):
    x0, y0, x1, y1 = box

    def markup(index, size):
        w, h = size
        return (f'<FixedPage Width="{w}" Height="{h}" xmlns="{layout_check.XPS}" '
                f'xml:lang="en-US"><Path Data="M {x0},{y0} L {x1},{y0} L {x1},{y1} L {x0},{y1} Z" '
                f'Fill="{layout_check.COLOURS[index]}"/><Path Data="M {x0},{y0} L {x0 + 60},{y0} '
                f'L {x0 + 60},{y0 + 60} L {x0},{y0 + 60} Z" Fill="#000000"/></FixedPage>')
    return markup


def render(kxprint, examples, work, name, ticket, box, pages=2):
    """The rendered pages of an A4 document whose pages draw box, printed with ticket."""
    layout_check.page_markup = content_markup(box)
    source, output = work / f"{name}-in.xps", work / f"{name}-out.xps"
    layout_check.make_xps(source, [A4] * pages)
    subprocess.run([kxprint, str(source), "-o", str(output), "--ticket", str(examples / ticket)],
                   check=True)
    for old in work.glob(f"{name}-page-*.png"):
        old.unlink()
    subprocess.run(["xpstopng", "-r", str(DPI), str(output), str(work / f"{name}-page")],
                   check=True, capture_output=True)
    pngs = sorted(work.glob(f"{name}-page-*.png"), key=lambda p: int(p.stem.rsplit("-", 1)[1]))
    return [layout_check.read_png(p) for p in pngs]


def content_box(png):
    """(x0, y0, x1, y1) in page units of what is not white, and whether its top left is black."""
    width, height, rows = png
    xs, ys = [], []
    for y in range(height):
        for x in range(width):
            if min(rows[y][x]) < 200:
                xs.append(x)
                ys.append(y)
    scale = 96 / DPI
    box = (min(xs) * scale, min(ys) * scale, (max(xs) + 1) * scale, (max(ys) + 1) * scale)
    corner = rows[min(ys) + 2][min(xs) + 2]
    return box, max(corner) < 60


def main():
    kxprint, examples, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    work.mkdir(parents=True, exist_ok=True)
    failures = []
    slack = 2 * 96 / DPI  # two pixels

    def check(name, ticket, box, paper, inside, expected=None):
        """Every page on paper, its content inside `inside`, its proportions those of box, and
        (when given) its bounding box the expected one."""
        for number, png in enumerate(render(kxprint, examples, work, name, ticket, box), 1):
            width, height = png[0] * 96 / DPI, png[1] * 96 / DPI
            if abs(width - paper[0]) > slack or abs(height - paper[1]) > slack:
                failures.append(f"{name} page {number}: {width:.0f} x {height:.0f}, "
                                f"expected {paper[0]:.0f} x {paper[1]:.0f}")
                continue
            got, marked = content_box(png)
            if not marked:
                failures.append(f"{name} page {number}: the content's top left is not its own")
            if (got[0] < inside[0] - slack or got[1] < inside[1] - slack or
                    got[2] > inside[2] + slack or got[3] > inside[3] + slack):
                failures.append(f"{name} page {number}: content {got} outside {inside}")
            ratio = (got[2] - got[0]) / (got[3] - got[1])
            want = (box[2] - box[0]) / (box[3] - box[1])
            if abs(ratio - want) > 0.01:
                failures.append(f"{name} page {number}: proportions {ratio:.3f}, expected "
                                f"{want:.3f}")
            if expected and any(abs(g - e) > slack for g, e in zip(got, expected)):
                failures.append(f"{name} page {number}: content {got}, expected {expected}")

    # What the application drew inside A4's imageable area lands inside Letter's.
    check("fit-to-letter", "scale-fit-to-letter.xml", imageable(A4), LETTER, imageable(LETTER))
    # Half size from the imageable origin: the content keeps to the top left quarter.
    half = imageable(A4)
    check("scale-50", "scale-50-topleft.xml", half, A4, (0, 0, A4[0] / 2, A4[1] / 2),
          (half[0], half[1], half[0] + (half[2] - half[0]) / 2,
           half[1] + (half[3] - half[1]) / 2))
    # Content drawn to the page's edges fitted into the imageable area, centred.
    check("fit-content", "scale-fit-content-to-imageable.xml", (0, 0, A4[0], A4[1]), A4,
          imageable(A4))

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

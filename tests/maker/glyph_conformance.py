#!/usr/bin/env python3
"""Small XPS pages of Glyphs, one subject each (Indices fields and cluster maps, escapes, right to
left and sideways runs, simulations, em sizes, transforms, clips, opacity, brushes, font
fragments of a collection, obfuscated and CFF fonts, missing glyphs), with fonts embedded from
the system, to print with the converter and compare with reference renderers.

usage: glyph_conformance.py make OUT.xps [NAME...]     the pages (only the named cases)
       glyph_conformance.py names                      the cases, one a line
       glyph_conformance.py compare KXMAKERPRINT KXPWGCHECK WORK_DIR [DPI]
                                                       each page printed and compared with
                                                       mutool and xpstopng: percent differing
"""
import io
import pathlib
import struct
import subprocess
import sys
import zipfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import xps_conformance  # noqa: E402
from xps_conformance import page  # noqa: E402
from xps_documents import package, png  # noqa: E402

FONT_FILES = {
    "sans": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "serif": "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
    "cff": "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf",
}
GUID = "0B9A1C2D-3E4F-5061-7283-94A5B6C7D8E9"
ODTTF = f"/Resources/{GUID}.odttf"
TTC = "/Resources/pair.ttc"


def available():
    return {k: f for k, f in FONT_FILES.items() if pathlib.Path(f).exists()}


def collection(*fonts):
    """A font collection of whole TrueType/OpenType files, each table directory moved along."""
    head = 12 + 4 * len(fonts)
    offsets, body = [], b""
    for data in fonts:
        at = head + len(body)
        num = struct.unpack(">H", data[4:6])[0]
        font = bytearray(data)
        for i in range(num):
            entry = 12 + 16 * i
            (table_offset,) = struct.unpack(">I", font[entry + 8:entry + 12])
            font[entry + 8:entry + 12] = struct.pack(">I", table_offset + at)
        offsets.append(at)
        body += bytes(font) + b"\0" * (-len(font) % 4)
    return (b"ttcf" + struct.pack(">II", 1 << 16, len(fonts))
            + b"".join(struct.pack(">I", o) for o in offsets) + body)


def obfuscate(data, guid):
    key = bytes.fromhex(guid.replace("-", ""))[::-1]
    head = bytes(b ^ key[i % 16] for i, b in enumerate(data[:32]))
    return head + data[32:]


def font_parts():
    files = available()
    parts = {f"Resources/{k}{pathlib.Path(f).suffix}": pathlib.Path(f).read_bytes()
             for k, f in files.items()}
    sans = parts["Resources/sans.ttf"]
    parts[ODTTF[1:]] = obfuscate(sans, GUID)
    parts[TTC[1:]] = collection(parts["Resources/serif.ttf"], sans)
    parts["Resources/tile.png"] = png(16, 16, 7)
    return parts


def uri(face):
    return f"/Resources/{face}{pathlib.Path(FONT_FILES[face]).suffix}" if face in FONT_FILES else face


def glyphs(x, y, text=None, face="sans", size=24, fill="#FF000000", **attrs):
    more = "".join(f' {k}="{v}"' for k, v in attrs.items())
    fill_attr = f' Fill="{fill}"' if fill else ""
    text_attr = f' UnicodeString="{text}"' if text is not None else ""
    return (f'<Glyphs FontUri="{uri(face)}" FontRenderingEmSize="{size}" OriginX="{x}" '
            f'OriginY="{y}"{fill_attr}{text_attr}{more}/>')


CASES = {}
# Pages whole pixels wide and high at 96, 150 and 300 dpi, so every renderer makes the same size.

CASES["text-faces"] = page(
    glyphs(10, 40, "Hamburgefonts")
    + glyphs(10, 80, "Hamburgefonts", face="serif")
    + glyphs(10, 120, "Hamburgefonts", face="cff")
    + glyphs(10, 160, "Qualität 1/2 €", face="serif", size=20)
    + glyphs(10, 190, "{}{braces}", size=20), width=256, height=208)

CASES["indices-fields"] = page(
    # Glyph ids, advances, u/v offsets, empty fields, entries past the text and fewer entries.
    glyphs(10, 40, "ABCDE", Indices="36;37,80;38,,20;39,,,-30;40,60,10,10")
    + glyphs(10, 80, "ABCDE", Indices=";;,120;,,-10,20")
    + glyphs(10, 120, "AB", Indices=";;40;41")
    + glyphs(10, 160, Indices="43;44;45,30;46")
    + glyphs(10, 190, "abc", Indices="  68 , 70 ;; ,  , 50  ; "), width=256, height=208)

CASES["indices-clusters"] = page(
    # fi as one glyph for two characters; one character as two glyphs; a surrogate pair.
    glyphs(10, 40, "fixe", Indices="(2:1);;72", face="sans")
    + glyphs(10, 80, "éa", Indices="(1:2)72;,0,5,-20;68")
    + glyphs(10, 120, "a\U0001D400b", face="cff")
    + glyphs(10, 160, "x\U0001D56Bz", Indices="91;(2:1);93")
    + glyphs(10, 190, "abcd", Indices="(1:3);;;(3:1)69"), width=256, height=208)

CASES["bidi-sideways"] = page(
    glyphs(190, 40, "שלום abc", BidiLevel="1")
    + glyphs(190, 80, "ABC", BidiLevel="1", Indices=";,80;,,20,10")
    + glyphs(20, 100, "Side", IsSideways="true")
    + glyphs(60, 100, "Side", IsSideways="true", Indices=";,60;,,10,10")
    + glyphs(110, 180, "Up", IsSideways="true", BidiLevel="1"), width=256, height=208)

CASES["simulations"] = page(
    glyphs(10, 40, "Regular")
    + glyphs(10, 80, "Bold", StyleSimulations="BoldSimulation")
    + glyphs(10, 120, "Italic", StyleSimulations="ItalicSimulation")
    + glyphs(10, 160, "BoldItalic", StyleSimulations="BoldItalicSimulation")
    + glyphs(10, 190, "Unknown", StyleSimulations="Wobbly", face="serif", size=20), width=256, height=208)

CASES["em-sizes"] = page(
    glyphs(10, 20, "tiny text at 4 units", size=4)
    + glyphs(10, 30, "smaller still", size=1.5)
    + glyphs(10, 60, "mid", size=24)
    + glyphs(10, 190, "Big", size=150)
    + glyphs(150, 190, "H", size=400, fill="#FF0000C0")
    + glyphs(10, 40, "zero", size=0) + glyphs(10, 40, "neg", size=-5), width=256, height=208)

CASES["transforms"] = page(
    glyphs(0, 0, "Rotated", RenderTransform="0.7071,0.7071,-0.7071,0.7071,30,20")
    + glyphs(0, 0, "Skewed", RenderTransform="1,0,-0.5,1,140,60")
    + glyphs(0, 0, "Mirror", RenderTransform="-1,0,0,1,250,110")
    + glyphs(0, 0, "Flip", RenderTransform="1,0,0,-1,140,140")
    + '<Canvas RenderTransform="0,1,-1,0,230,130"><Canvas RenderTransform="0.5,0,0,0.5,0,0">'
    + glyphs(0, 40, "Nested", size=40) + '</Canvas></Canvas>'
    + glyphs(10, 190, "Prop", face="serif")[:-2] + '><Glyphs.RenderTransform>'
    '<MatrixTransform Matrix="2,0,0,1,0,0"/></Glyphs.RenderTransform></Glyphs>', width=256, height=208)

CASES["clip-opacity"] = page(
    glyphs(10, 40, "Clipped", size=36, Clip="M 10,10 h 80 v 20 h -80 z")
    + glyphs(10, 80, "Half", size=36, Opacity="0.5")
    + '<Canvas Opacity="0.5">' + glyphs(120, 80, "Canvas", size=28, fill="#FF0000FF") + '</Canvas>'
    + glyphs(10, 120, "Translucent", size=28, fill="#800000FF")
    + glyphs(10, 160, "Masked", size=36, fill="#FFC00000")[:-2] + '><Glyphs.OpacityMask>'
    '<LinearGradientBrush MappingMode="Absolute" StartPoint="10,0" EndPoint="130,0">'
    '<LinearGradientBrush.GradientStops><GradientStop Color="#FF000000" Offset="0"/>'
    '<GradientStop Color="#00000000" Offset="1"/></LinearGradientBrush.GradientStops>'
    '</LinearGradientBrush></Glyphs.OpacityMask></Glyphs>'
    + glyphs(10, 195, "Rotated clip", size=24, Clip="M 0,175 h 60 v 25 h -60 z",
             RenderTransform="1,0,0,1,20,0"), width=256, height=208)

CASES["brushes"] = page(
    glyphs(10, 50, "Gradient", size=44, fill=None)[:-2] + '><Glyphs.Fill>'
    '<LinearGradientBrush MappingMode="Absolute" StartPoint="10,10" EndPoint="200,50">'
    '<LinearGradientBrush.GradientStops><GradientStop Color="#FFFF0000" Offset="0"/>'
    '<GradientStop Color="#FF0000FF" Offset="1"/></LinearGradientBrush.GradientStops>'
    '</LinearGradientBrush></Glyphs.Fill></Glyphs>'
    + glyphs(10, 110, "Image", size=56, fill=None)[:-2] + '><Glyphs.Fill>'
    '<ImageBrush ImageSource="/Resources/tile.png" TileMode="Tile" Viewbox="0,0,16,16" '
    'ViewboxUnits="Absolute" Viewport="0,0,12,12" ViewportUnits="Absolute"/></Glyphs.Fill></Glyphs>'
    + glyphs(10, 170, "Visual", size=56, fill=None)[:-2] + '><Glyphs.Fill>'
    '<VisualBrush Viewbox="0,0,20,20" ViewboxUnits="Absolute" Viewport="0,0,20,20" '
    'ViewportUnits="Absolute" TileMode="Tile"><VisualBrush.Visual><Canvas>'
    '<Path Data="M 0,0 h 10 v 10 h -10 z" Fill="#FF00A000"/>'
    '<Path Data="M 10,10 h 10 v 10 h -10 z" Fill="#FF800080"/></Canvas>'
    '</VisualBrush.Visual></VisualBrush></Glyphs.Fill></Glyphs>'
    + '<Path Data="M 180,120 h 70 v 70 h -70 z"><Path.Fill>'
    '<VisualBrush Viewbox="0,0,40,40" ViewboxUnits="Absolute" Viewport="180,120,35,35" '
    'ViewportUnits="Absolute" TileMode="Tile"><VisualBrush.Visual>'
    + glyphs(2, 30, "Ab", size=24, fill="#FF0000C0")
    + '</VisualBrush.Visual></VisualBrush></Path.Fill></Path>', width=256, height=208)

CASES["fonts"] = page(
    # Faces of a collection by fragment, an obfuscated font, a CFF font, no fragment.
    glyphs(10, 40, "Collection #0", face=TTC + "#0")
    + glyphs(10, 80, "Collection #1", face=TTC + "#1")
    + glyphs(10, 120, "Obfuscated", face=ODTTF)
    + glyphs(10, 160, "CFF outlines", face="cff")
    + glyphs(10, 190, "Collection", face=TTC, size=20), width=256, height=208)

CASES["missing-glyphs"] = page(
    # Characters the font lacks draw its missing glyph; ids past the font draw nothing.
    glyphs(10, 40, "a\u4E2Db")
    + glyphs(10, 80, "ab", Indices="68;60000")
    + glyphs(10, 120, Indices="99999;36;4294967295;37")
    + glyphs(10, 160, "c\u4E2Dd", face="cff")
    + glyphs(10, 190, "\uE000\u0301x", face="serif"), width=256, height=208)

CASES["malformed"] = page(
    # Broken attributes drop their element, not the page.
    glyphs(10, 30, "bad size", size="abc")
    + glyphs("x1", 30, "bad origin")
    + '<Glyphs FontUri="/Resources/none.ttf" FontRenderingEmSize="20" OriginX="10" OriginY="60" '
      'UnicodeString="no font" Fill="#FF000000"/>'
    + glyphs(10, 90, "bad indices", Indices="((;:,,;;(9999999999:0)x,y;;;,,,,,,;)")
    + glyphs(10, 120, "bad bidi", BidiLevel="x")
    + glyphs(10, 150, "bad sideways", IsSideways="maybe")
    + glyphs(10, 180, "still drawn", fill="#FF0000C0"), width=256, height=208)


CONTENT_TYPES = {
    "ttf": "application/vnd.ms-opentype",
    "otf": "application/vnd.ms-opentype",
    "ttc": "application/vnd.ms-opentype",
    "odttf": "application/vnd.ms-package.obfuscated-opentype",
}


def make(out, names=None):
    chosen = [n for n in CASES if not names or n in names]
    buffer = io.BytesIO()
    package(buffer, [CASES[n] for n in chosen], font_parts())
    # The package's content types, with those of the fonts added.
    with zipfile.ZipFile(buffer) as src, zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as dst:
        for item in src.infolist():
            data = src.read(item)
            if item.filename == "[Content_Types].xml":
                extra = "".join(f'<Default Extension="{e}" ContentType="{t}"/>'
                                for e, t in CONTENT_TYPES.items())
                data = data.replace(b"</Types>", extra.encode() + b"</Types>")
            dst.writestr(item, data)
    return chosen


# Where mutool draws a case otherwise than the converter, and why the converter keeps its way.
MUTOOL_DIFFERS = {
    "indices-fields": "it spins on blanks within Indices",
    "malformed": "it spins on blanks within Indices",
    "indices-clusters": "it draws a cluster's last character, and no glyph of a surrogate pair",
    "fonts": "it takes the first face of a collection whatever the fragment",
}


def run(*args):
    # mutool spins on blanks within Indices: it draws one page at a time, each with a limit.
    if args[:2] == ("mutool", "draw"):
        with zipfile.ZipFile(args[-1]) as z:
            pages = sum(n.endswith(".fpage") for n in z.namelist())
        for number in range(1, pages + 1):
            run_limited(*args, number)
        return subprocess.CompletedProcess(args, 0, "", "")
    return run_limited(*args)


def run_limited(*args, timeout=60):
    try:
        return subprocess.run([str(a) for a in args], capture_output=True, text=True,
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        return subprocess.CompletedProcess(args, -1, "", "timed out")


def main():
    # The conformance pages' driver, on these pages.
    xps_conformance.run = run
    xps_conformance.CASES = CASES
    xps_conformance.MUTOOL_DIFFERS = MUTOOL_DIFFERS
    xps_conformance.make = make
    xps_conformance.__doc__ = __doc__
    xps_conformance.main()


if __name__ == "__main__":
    main()

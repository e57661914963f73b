#!/usr/bin/env python3
"""XPS documents made for the maker's libraries' tests and benchmark: pages of vector content
only (shapes, colour blocks, gradients, strokes, text drawn as paths), so that every reference
renderer draws all of them.

usage: xps_documents.py bench PAGES OUT.xps     the benchmark document (A4 pages)
       xps_documents.py images PAGES OUT.xps    A4 pages with a photo-like PNG image each
       xps_documents.py features OUT.xps        one page per feature the converter draws
       xps_documents.py landscape OUT.xps       a landscape page
       xps_documents.py malformed OUT.xps       a page whose markup is broken
"""
import math
import random
import struct
import sys
import zipfile
import zlib

NS = "http://schemas.microsoft.com/xps/2005/06"
A4 = (793.76, 1122.56)  # 210 x 297 mm in 1/96 inch


def package(path, pages, extra_parts=None):
    """Writes an XPS package with the given page markups (and extra parts by name)."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml",
                   '<?xml version="1.0" encoding="utf-8"?>'
                   '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                   '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                   '<Default Extension="fdseq" ContentType="application/vnd.ms-package.xps-fixeddocumentsequence+xml"/>'
                   '<Default Extension="fdoc" ContentType="application/vnd.ms-package.xps-fixeddocument+xml"/>'
                   '<Default Extension="fpage" ContentType="application/vnd.ms-package.xps-fixedpage+xml"/>'
                   '<Default Extension="dict" ContentType="application/vnd.ms-package.xps-resourcedictionary+xml"/>'
                   '<Default Extension="png" ContentType="image/png"/>'
                   '</Types>')
        z.writestr("_rels/.rels",
                   '<?xml version="1.0" encoding="utf-8"?>'
                   '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                   '<Relationship Id="R0" Type="http://schemas.microsoft.com/xps/2005/06/fixedrepresentation" Target="/FixedDocSeq.fdseq"/>'
                   '</Relationships>')
        z.writestr("FixedDocSeq.fdseq",
                   f'<FixedDocumentSequence xmlns="{NS}"><DocumentReference Source="/Documents/1/FixedDoc.fdoc"/></FixedDocumentSequence>')
        refs = "".join(f'<PageContent Source="Pages/{i + 1}.fpage"/>' for i in range(len(pages)))
        z.writestr("Documents/1/FixedDoc.fdoc", f'<FixedDocument xmlns="{NS}">{refs}</FixedDocument>')
        for i, markup in enumerate(pages):
            z.writestr(f"Documents/1/Pages/{i + 1}.fpage", markup)
        for name, data in (extra_parts or {}).items():
            z.writestr(name, data)


def page(body, width=A4[0], height=A4[1], resources=""):
    res = f"<FixedPage.Resources>{resources}</FixedPage.Resources>" if resources else ""
    return (f'<FixedPage xmlns="{NS}" xmlns:x="http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key" '
            f'Width="{width}" Height="{height}" xml:lang="en-US">{res}{body}</FixedPage>')


def glyph_outline(x, y, size, code):
    """A letter-like outline (curves and straight stems) at baseline (x, y)."""
    s = size
    kind = code % 4
    if kind == 0:  # a bowl
        return (f"M {x + s * 0.3:.2f},{y - s * 0.5:.2f} C {x:.2f},{y - s * 0.5:.2f} {x:.2f},{y:.2f} "
                f"{x + s * 0.3:.2f},{y:.2f} C {x + s * 0.6:.2f},{y:.2f} {x + s * 0.6:.2f},{y - s * 0.5:.2f} "
                f"{x + s * 0.3:.2f},{y - s * 0.5:.2f} Z M {x + s * 0.3:.2f},{y - s * 0.4:.2f} "
                f"C {x + s * 0.12:.2f},{y - s * 0.4:.2f} {x + s * 0.12:.2f},{y - s * 0.1:.2f} "
                f"{x + s * 0.3:.2f},{y - s * 0.1:.2f} C {x + s * 0.48:.2f},{y - s * 0.1:.2f} "
                f"{x + s * 0.48:.2f},{y - s * 0.4:.2f} {x + s * 0.3:.2f},{y - s * 0.4:.2f} Z ")
    if kind == 1:  # a stem
        return f"M {x + s * 0.1:.2f},{y:.2f} L {x + s * 0.1:.2f},{y - s * 0.72:.2f} L {x + s * 0.22:.2f},{y - s * 0.72:.2f} L {x + s * 0.22:.2f},{y:.2f} Z "
    if kind == 2:  # an arch
        return (f"M {x + s * 0.05:.2f},{y:.2f} L {x + s * 0.05:.2f},{y - s * 0.5:.2f} L {x + s * 0.15:.2f},{y - s * 0.5:.2f} "
                f"Q {x + s * 0.3:.2f},{y - s * 0.62:.2f} {x + s * 0.5:.2f},{y - s * 0.45:.2f} L {x + s * 0.5:.2f},{y:.2f} "
                f"L {x + s * 0.4:.2f},{y:.2f} L {x + s * 0.4:.2f},{y - s * 0.38:.2f} Q {x + s * 0.27:.2f},{y - s * 0.5:.2f} "
                f"{x + s * 0.15:.2f},{y - s * 0.38:.2f} L {x + s * 0.15:.2f},{y:.2f} Z ")
    return (f"M {x + s * 0.05:.2f},{y:.2f} L {x + s * 0.25:.2f},{y - s * 0.5:.2f} L {x + s * 0.45:.2f},{y:.2f} "
            f"L {x + s * 0.35:.2f},{y:.2f} L {x + s * 0.25:.2f},{y - s * 0.3:.2f} L {x + s * 0.15:.2f},{y:.2f} Z ")


def text_lines(rng, x0, y0, lines, width, size=12):
    """Lines of 'text' as filled paths, one Path per word."""
    out = []
    for line in range(lines):
        y = y0 + line * size * 1.5
        x = x0
        while x < x0 + width - size * 4:
            letters = rng.randint(2, 8)
            data = "".join(glyph_outline(x + i * size * 0.55, y, size, rng.randint(0, 3)) for i in range(letters))
            out.append(f'<Path Data="F1 {data}" Fill="#FF202020"/>')
            x += letters * size * 0.55 + size * 0.4
    return "".join(out)


def bench_page(number):
    """Shapes, colour blocks and a dozen paragraphs of path text on one A4 page."""
    rng = random.Random(number)
    body = []
    # A colour block header and a gradient band.
    body.append(f'<Path Data="M 48,40 L 746,40 L 746,120 L 48,120 Z" Fill="#FF{rng.randint(0, 0xFFFFFF):06X}"/>')
    body.append('<Path Data="M 48,130 L 746,130 L 746,150 L 48,150 Z"><Path.Fill>'
                '<LinearGradientBrush MappingMode="Absolute" StartPoint="48,0" EndPoint="746,0">'
                '<LinearGradientBrush.GradientStops><GradientStop Color="#FF1F4E79" Offset="0"/>'
                '<GradientStop Color="#FFBDD7EE" Offset="1"/></LinearGradientBrush.GradientStops>'
                '</LinearGradientBrush></Path.Fill></Path>')
    body.append(text_lines(rng, 60, 190, 22, 680))
    # Shapes: circles, a stroked polygon, a rounded box.
    for i in range(6):
        cx, cy, r = 100 + i * 115, 620, 40
        body.append(f'<Path Data="M {cx - r},{cy} A {r},{r} 0 1 1 {cx + r},{cy} A {r},{r} 0 1 1 {cx - r},{cy} Z" '
                    f'Fill="#80{rng.randint(0, 0xFFFFFF):06X}" Stroke="#FF000000" StrokeThickness="2"/>')
    body.append('<Path Data="M 60,700 L 380,700 L 300,820 L 140,820 Z" Stroke="#FFC00000" '
                'StrokeThickness="4" StrokeDashArray="3 1" StrokeLineJoin="Round"/>')
    body.append('<Canvas RenderTransform="1,0,0,1,420,700" Opacity="0.8"><Path Data="M 0,0 L 320,0 L 320,120 L 0,120 Z" '
                'Fill="#FF70AD47"/><Path Data="M 20,20 L 300,100" Stroke="#FFFFFFFF" StrokeThickness="6"/></Canvas>')
    body.append(text_lines(rng, 60, 870, 10, 680))
    return page("".join(body))


FEATURES = [
    # Solid fills in each colour syntax, fill rules, a nested transform.
    '<Path Data="M 40,40 L 240,40 L 240,140 L 40,140 Z" Fill="#FFFF0000"/>'
    '<Path Data="M 260,40 L 460,40 L 460,140 L 260,140 Z" Fill="#8000FF00"/>'
    '<Path Data="M 480,40 L 680,40 L 680,140 L 480,140 Z" Fill="sc#1,0.2,0.2,1"/>'
    '<Path Data="F1 M 100,200 L 300,200 L 300,400 L 100,400 Z M 150,250 L 250,250 L 250,350 L 150,350 Z" Fill="#FF0000FF"/>'
    '<Path Data="M 400,200 L 600,200 L 600,400 L 400,400 Z M 450,250 L 550,250 L 550,350 L 450,350 Z" Fill="#FF0000FF"/>'
    '<Canvas RenderTransform="0.7071,0.7071,-0.7071,0.7071,380,450"><Canvas RenderTransform="2,0,0,1,0,0">'
    '<Path Data="M 0,0 L 100,0 L 100,100 L 0,100 Z" Fill="#FFFF8000"/></Canvas></Canvas>',
    # Geometry: arcs, curves (absolute, relative, smooth, quadratic), PathGeometry markup.
    '<Path Data="M 100,100 A 80,50 30 1 1 300,150 L 300,200 Z" Fill="#FF4472C4" Stroke="#FF000000" StrokeThickness="3"/>'
    '<Path Data="M 400,100 c 50,-80 100,80 150,0 s 100,80 150,0 q 0,100 -150,100 Z" Fill="#FFED7D31"/>'
    '<Path Fill="#FF70AD47" Stroke="#FF000000" StrokeThickness="2"><Path.Data><PathGeometry FillRule="NonZero">'
    '<PathFigure StartPoint="100,400" IsClosed="true"><PolyLineSegment Points="300,400 300,600"/>'
    '<ArcSegment Point="100,600" Size="100,60" RotationAngle="0" IsLargeArc="false" SweepDirection="Clockwise"/>'
    '</PathFigure><PathFigure StartPoint="400,400" IsClosed="true">'
    '<PolyBezierSegment Points="450,300 550,500 600,400"/><PolyQuadraticBezierSegment Points="650,550 400,600"/>'
    '</PathFigure></PathGeometry></Path.Data></Path>'
    '<Path Data="M 100,700 h 200 v 100 h -200 z m 300,0 H 700 V 800 H 400 Z" Fill="#FF7030A0"/>',
    # Strokes: thickness, dashes, caps, joins, miter limit.
    '<Path Data="M 60,80 L 700,80" Stroke="#FF000000" StrokeThickness="10" StrokeDashArray="2 1" StrokeDashCap="Round"/>'
    '<Path Data="M 60,140 L 700,140" Stroke="#FFC00000" StrokeThickness="8" StrokeDashArray="4 2 1 2" StrokeDashOffset="1"/>'
    '<Path Data="M 60,200 L 700,200" Stroke="#FF0070C0" StrokeThickness="16" StrokeStartLineCap="Round" StrokeEndLineCap="Round"/>'
    '<Path Data="M 60,260 L 700,260" Stroke="#FF00B050" StrokeThickness="16" StrokeStartLineCap="Square" StrokeEndLineCap="Square"/>'
    '<Path Data="M 60,460 L 300,460" Stroke="#FF7030A0" StrokeThickness="24" StrokeStartLineCap="Round" StrokeEndLineCap="Triangle"/>'
    '<Path Data="M 400,460 L 700,460" Stroke="#FF7030A0" StrokeThickness="24" StrokeStartLineCap="Triangle" StrokeEndLineCap="Square"/>'
    '<Path Data="M 80,420 L 200,320 L 320,420" Stroke="#FF000000" StrokeThickness="20" StrokeLineJoin="Miter"/>'
    '<Path Data="M 360,420 L 480,320 L 600,420" Stroke="#FF000000" StrokeThickness="20" StrokeLineJoin="Round"/>'
    '<Path Data="M 80,620 L 200,520 L 320,620" Stroke="#FF000000" StrokeThickness="20" StrokeLineJoin="Bevel"/>'
    '<Path Data="M 360,620 L 600,560 L 360,500" Stroke="#FF000000" StrokeThickness="12" StrokeMiterLimit="2"/>',
    # Gradients: linear pad/reflect/repeat, radial with an offset origin, transforms, stops out of range.
    '<Path Data="M 40,40 L 360,40 L 360,200 L 40,200 Z"><Path.Fill><LinearGradientBrush MappingMode="Absolute" '
    'StartPoint="40,40" EndPoint="360,200"><LinearGradientBrush.GradientStops>'
    '<GradientStop Color="#FFFF0000" Offset="0"/><GradientStop Color="#FF0000FF" Offset="1"/>'
    '</LinearGradientBrush.GradientStops></LinearGradientBrush></Path.Fill></Path>'
    '<Path Data="M 400,40 L 720,40 L 720,200 L 400,200 Z"><Path.Fill><LinearGradientBrush MappingMode="Absolute" '
    'StartPoint="400,0" EndPoint="480,0" SpreadMethod="Reflect"><LinearGradientBrush.GradientStops>'
    '<GradientStop Color="#FFFFFF00" Offset="0"/><GradientStop Color="#FF008000" Offset="1"/>'
    '</LinearGradientBrush.GradientStops></LinearGradientBrush></Path.Fill></Path>'
    '<Path Data="M 40,240 L 360,240 L 360,400 L 40,400 Z"><Path.Fill><LinearGradientBrush MappingMode="Absolute" '
    'StartPoint="40,0" EndPoint="120,0" SpreadMethod="Repeat"><LinearGradientBrush.GradientStops>'
    '<GradientStop Color="#FF000000" Offset="0"/><GradientStop Color="#FFFFFFFF" Offset="1"/>'
    '</LinearGradientBrush.GradientStops></LinearGradientBrush></Path.Fill></Path>'
    '<Path Data="M 400,240 L 720,240 L 720,560 L 400,560 Z"><Path.Fill><RadialGradientBrush MappingMode="Absolute" '
    'Center="560,400" GradientOrigin="520,360" RadiusX="160" RadiusY="120"><RadialGradientBrush.GradientStops>'
    '<GradientStop Color="#FFFFFFFF" Offset="0"/><GradientStop Color="#FFC00000" Offset="0.6"/>'
    '<GradientStop Color="#FF400000" Offset="1"/></RadialGradientBrush.GradientStops></RadialGradientBrush></Path.Fill></Path>'
    '<Path Data="M 40,440 L 360,440 L 360,600 L 40,600 Z"><Path.Fill><LinearGradientBrush MappingMode="Absolute" '
    'StartPoint="0,0" EndPoint="1,0" Transform="320,0,0,1,40,0"><LinearGradientBrush.GradientStops>'
    '<GradientStop Color="#FF00B0F0" Offset="-0.5"/><GradientStop Color="#FF7030A0" Offset="1.5"/>'
    '</LinearGradientBrush.GradientStops></LinearGradientBrush></Path.Fill></Path>',
    # Canvases: clip, opacity, opacity mask; Path clip and opacity.
    '<Canvas Clip="M 100,100 L 400,100 L 400,400 L 100,400 Z"><Path Data="M 50,50 L 450,50 L 450,450 L 50,450 Z" Fill="#FF00B050"/></Canvas>'
    '<Canvas Opacity="0.5"><Path Data="M 450,100 L 650,100 L 650,300 L 450,300 Z" Fill="#FF0000FF"/>'
    '<Path Data="M 550,200 L 750,200 L 750,400 L 550,400 Z" Fill="#FF0000FF"/></Canvas>'
    '<Path Data="M 100,450 L 400,450 L 400,700 L 100,700 Z" Fill="#FFFF0000" Opacity="0.4" '
    'Clip="M 100,450 L 400,700 L 100,700 Z"/>'
    '<Canvas><Canvas.OpacityMask><LinearGradientBrush MappingMode="Absolute" StartPoint="450,0" EndPoint="750,0">'
    '<LinearGradientBrush.GradientStops><GradientStop Color="#FF000000" Offset="0"/><GradientStop Color="#00000000" Offset="1"/>'
    '</LinearGradientBrush.GradientStops></LinearGradientBrush></Canvas.OpacityMask>'
    '<Path Data="M 450,450 L 750,450 L 750,700 L 450,700 Z" Fill="#FF7030A0"/></Canvas>'
    '<Path Data="M 100,750 L 700,750 L 700,1000 L 100,1000 Z" Fill="#FFFFC000" Stroke="#FF000000" StrokeThickness="30" Opacity="0.5"/>',
    # Resources: local and remote dictionaries, property elements, StaticResource everywhere.
    '<Canvas><Canvas.Resources><ResourceDictionary>'
    '<SolidColorBrush x:Key="green" Color="#FF00B050"/>'
    '<PathGeometry x:Key="tri" Figures="M 0,0 L 200,0 L 100,150 Z"/>'
    '<MatrixTransform x:Key="shift" Matrix="1,0,0,1,400,0"/>'
    '</ResourceDictionary></Canvas.Resources>'
    '<Path Data="{StaticResource tri}" Fill="{StaticResource green}" RenderTransform="1,0,0,1,100,100"/>'
    '<Path Data="{StaticResource tri}" Fill="{StaticResource remoteBlue}" RenderTransform="{StaticResource shift}"/>'
    '<Path Fill="{StaticResource remoteGradient}"><Path.Data><PathGeometry Figures="M 100,400 L 700,400 L 700,600 L 100,600 Z"/></Path.Data></Path>'
    '</Canvas>',
]

REMOTE_DICTIONARY = (f'<ResourceDictionary xmlns="{NS}" xmlns:x="http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key">'
                     '<SolidColorBrush x:Key="remoteBlue" Color="#FF0070C0"/>'
                     '<LinearGradientBrush x:Key="remoteGradient" MappingMode="Absolute" StartPoint="100,0" EndPoint="700,0">'
                     '<LinearGradientBrush.GradientStops><GradientStop Color="#FFFFFF00" Offset="0"/>'
                     '<GradientStop Color="#FFFF0000" Offset="1"/></LinearGradientBrush.GradientStops>'
                     '</LinearGradientBrush></ResourceDictionary>')


def features(path):
    pages = [page(body) for body in FEATURES[:-1]]
    pages.append(page(FEATURES[-1], resources='<ResourceDictionary Source="/Resources/remote.dict"/>'))
    package(path, pages, {"Resources/remote.dict": REMOTE_DICTIONARY})


def landscape(path):
    body = ('<Path Data="M 0,0 L 1122,0 L 1122,100 L 0,100 Z" Fill="#FFC00000"/>'
            '<Path Data="M 0,693 L 300,693 L 300,793 L 0,793 Z" Fill="#FF0070C0"/>'
            '<Path Data="M 500,300 L 700,300 L 600,500 Z" Fill="#FF00B050"/>')
    package(path, [page(body, width=A4[1], height=A4[0])])


def malformed(path):
    good = page('<Path Data="M 0,0 L 100,0 L 100,100 Z" Fill="#FF000000"/>')
    package(path, [good, f'<FixedPage xmlns="{NS}" Height="100"><Path Data="M 0,0 L 1,1"/></FixedPage>'])


def png(width, height, seed):
    """An RGB PNG at 150 dpi of smooth colour fields with fine grain, as photographs have."""
    rng = random.Random(seed)
    grain = bytes(rng.randrange(4) for _ in range(width * 3 + 64))
    rows = []
    for y in range(height):
        g = 64 + 128 * y // height
        row = bytearray(width * 3)
        row[0::3] = bytes((40 + 180 * x // width) for x in range(width))
        row[1::3] = bytes([g]) * width
        row[2::3] = bytes((220 - 160 * x // width) for x in range(width))
        shift = rng.randrange(64)
        row = bytes(a ^ b for a, b in zip(row, grain[shift:shift + width * 3]))
        rows.append(b"\0" + row)
    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    per_metre = round(150 / 0.0254)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"pHYs", struct.pack(">IIB", per_metre, per_metre, 1)) +
            chunk(b"IDAT", zlib.compress(b"".join(rows), 6)) + chunk(b"IEND", b""))


def images(path, pages):
    """A4 pages, each with a 1200 x 900 pixel image of its own part (8 x 6 inches) under a
    title bar."""
    picture = png(1200, 900, 1)
    markups, parts = [], {}
    for i in range(pages):
        name = f"/Resources/Images/{i + 1}.png"
        parts[name[1:]] = picture
        markups.append(page(
            f'<Path Data="M 48,40 L 746,40 L 746,100 L 48,100 Z" Fill="#FF1F4E79"/>'
            f'<Path Data="M 12,140 L 780,140 L 780,716 L 12,716 Z"><Path.Fill>'
            f'<ImageBrush ImageSource="{name}" Viewbox="0,0,768,576" ViewboxUnits="Absolute"'
            f' Viewport="12,140,768,576" ViewportUnits="Absolute" TileMode="None"/>'
            f'</Path.Fill></Path>'))
    package(path, markups, parts)


def main():
    kind = sys.argv[1] if len(sys.argv) > 1 else ""
    if kind == "bench" and len(sys.argv) == 4:
        package(sys.argv[3], [bench_page(i) for i in range(int(sys.argv[2]))])
    elif kind == "images" and len(sys.argv) == 4:
        images(sys.argv[3], int(sys.argv[2]))
    elif kind in ("features", "landscape", "malformed") and len(sys.argv) == 3:
        globals()[kind](sys.argv[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

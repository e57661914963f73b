#!/usr/bin/env python3
"""Small XPS pages, one case of page markup each (geometry syntax, figures, arcs, fill rules,
clips, strokes, colours, gradients, opacity and masks, transforms, resources, page boxes,
markup compatibility), to print with the converter and compare with reference renderers.

usage: xps_conformance.py make OUT.xps [NAME...]     the pages (only the named cases)
       xps_conformance.py names                      the cases, one a line
       xps_conformance.py compare KXMAKERPRINT KXPWGCHECK WORK_DIR [DPI]
                                                     each page printed and compared with
                                                     mutool and xpstopng: percent differing
"""
import pathlib
import re
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from xps_documents import NS, package  # noqa: E402

SIZE = 200
MC = "http://schemas.openxmlformats.org/markup-compatibility/2006"


def page(body, width=SIZE, height=SIZE, extra="", resources=""):
    res = f"<FixedPage.Resources>{resources}</FixedPage.Resources>" if resources else ""
    return (f'<FixedPage xmlns="{NS}" xmlns:x="http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key" '
            f'xmlns:mc="{MC}" Width="{width}" Height="{height}" xml:lang="en-US"{extra}>{res}{body}</FixedPage>')


def path(data, fill="#FF0000FF", **attrs):
    more = "".join(f' {k}="{v}"' for k, v in attrs.items())
    fill_attr = f' Fill="{fill}"' if fill else ""
    return f'<Path Data="{data}"{fill_attr}{more}/>'


def stroke(data, color="#FF000000", thickness=8, **attrs):
    return path(data, fill=None, Stroke=color, StrokeThickness=thickness, **attrs)


def stops(*pairs):
    return "".join(f'<GradientStop Color="{c}" Offset="{o}"/>' for o, c in pairs)


def gradient_box(x, y, w, h, brush):
    return (f'<Path Data="M {x},{y} h {w} v {h} h -{w} Z"><Path.Fill>{brush}</Path.Fill></Path>')


def linear(start, end, spread="Pad", extra="", stop_list=None):
    body = stop_list or stops((0, "#FFFF0000"), (1, "#FF0000FF"))
    return (f'<LinearGradientBrush MappingMode="Absolute" StartPoint="{start}" EndPoint="{end}" '
            f'SpreadMethod="{spread}"{extra}><LinearGradientBrush.GradientStops>{body}'
            f'</LinearGradientBrush.GradientStops></LinearGradientBrush>')


def radial(center, origin, rx, ry, spread="Pad", extra="", stop_list=None):
    body = stop_list or stops((0, "#FFFFFF00"), (0.5, "#FFFF0000"), (1, "#FF000080"))
    return (f'<RadialGradientBrush MappingMode="Absolute" Center="{center}" GradientOrigin="{origin}" '
            f'RadiusX="{rx}" RadiusY="{ry}" SpreadMethod="{spread}"{extra}>'
            f'<RadialGradientBrush.GradientStops>{body}</RadialGradientBrush.GradientStops>'
            f'</RadialGradientBrush>')


# name -> page markup. Grouped by subject; each page shows several related cases side by side.
CASES = {}

# Abbreviated geometry: every command, absolute and relative, and the number forms.
CASES["syntax-commands"] = page(
    path("M 10,10 L 60,10 L 60,40 H 90 V 60 L 10,60 Z")
    + path("m 110,10 l 50,0 l 0,30 h 30 v 20 l -80,0 z", fill="#FF00A000")
    + path("M 10,80 C 10,140 90,140 90,80 S 170,20 170,80 Q 130,120 90,120 Z", fill="#FFC00000")
    + path("M 10,150 c 0,40 40,40 40,0 s 40,-40 40,0 q 20,40 -20,40 z", fill="#FF800080")
    + path("M 110,140 A 30,20 0 0 1 170,140 a 30,20 0 0 1 -60,0", fill="#FFFF8000"))

CASES["syntax-numbers"] = page(
    # Exponents, leading dots, signs running into each other, no blanks at all.
    path("M1e1,1E1L6e1,10 60,.4e2 10,4.0e+1Z")
    + path("M110,10l50-0 0+30-50-0z", fill="#FF00A000")
    + path("M 10 , 60\tL\n60 ,60 L 60,90\r\nL 10,90 Z", fill="#FFC00000")
    + path("M110,60h.5e2v30h-.5e2z", fill="#FF800080")
    + path("M10,110 l40,0,0,40,-40,0z", fill="#FF008080")
    + path("M 110,110 L 160,110 L 160,150 L 110,150 Z F1", fill="#FF808000")
    # The fill rule with a blank, as Office writes it.
    + path("F 1 M 10,160 h 80 v 30 h -80 z M 20,165 h 20 v 20 h -20 z", fill="#FF404040"))

CASES["syntax-repeats"] = page(
    # A number where a command is due repeats the command; extra pairs after a move draw lines.
    path("M 10,10 60,10 60,40 10,40 Z")
    + path("M 110,10 L 160,10 160,40 110,40 Z", fill="#FF00A000")
    + path("M 10,60 H 40 60 V 90 70", fill=None, Stroke="#FF000000", StrokeThickness="3")
    + path("M 110,60 C 110,80 130,80 130,60 150,40 170,40 170,60 Z", fill="#FFC00000")
    + path("M 10,120 Q 30,100 50,120 70,140 90,120 Z", fill="#FF800080")
    + path("M 110,120 A 20,20 0 0 1 150,120 20,20 0 0 1 190,120 Z", fill="#FFFF8000"))

CASES["syntax-relative-after-close"] = page(
    # After Z the current point is the figure's start; relative moves and lines count from it.
    path("M 20,20 l 40,0 l 0,40 z l -10,-10 l 0,-5 l -5,0 z", fill=None, Stroke="#FF000000",
         StrokeThickness="3")
    + path("M 100,20 h 40 v 40 z m 50,0 h 30 v 30 h -30 z", fill="#FF00A000")
    + path("m 20,100 40,0 0,40 -40,0 z m 80,0 40,0 0,40 z", fill="#FFC00000"))

CASES["arcs-flags"] = page(
    # The four large/sweep combinations between the same two points, and a rotated ellipse.
    path("M 20,50 A 30,20 0 0 0 70,50 Z", fill="#FFFF0000")
    + path("M 120,50 A 30,20 0 0 1 170,50 Z", fill="#FF00A000")
    + path("M 20,120 A 30,20 0 1 0 70,120 Z", fill="#FF0000FF")
    + path("M 120,120 A 30,20 0 1 1 170,120 Z", fill="#FF800080")
    + path("M 30,170 A 40,15 30 1 1 90,180 Z", fill="#FFFF8000")
    + path("M 120,170 A 40,15 -45 0 1 180,190", fill=None, Stroke="#FF000000", StrokeThickness="3"))

CASES["arcs-degenerate"] = page(
    # Radii too small are scaled up; zero radii draw a line; an arc to its own start draws
    # nothing; negative radii count as positive.
    path("M 20,40 A 5,5 0 0 1 80,40 Z", fill="#FFFF0000")
    + path("M 110,40 A 0,20 0 0 1 180,40 L 145,80 Z", fill="#FF00A000")
    + path("M 20,120 A 20,20 0 0 1 20,120 L 80,120 L 50,160 Z", fill="#FF0000FF")
    + path("M 110,110 A -30,-30 0 0 1 170,110 Z", fill="#FF800080")
    + path("M 110,170 A 1e-9,1e-9 0 0 1 180,190", fill=None, Stroke="#FF000000", StrokeThickness="3"))

CASES["fill-rules"] = page(
    # A star and two nested squares wound the same way: EvenOdd leaves holes, NonZero fills.
    path("M 50,5 L 80,90 L 5,35 L 95,35 L 20,90 Z")
    + path("F 1 M 150,5 L 180,90 L 105,35 L 195,35 L 120,90 Z")
    + path("F0 M 10,110 h 80 v 80 h -80 z M 30,130 h 40 v 40 h -40 z", fill="#FF00A000")
    + path("F1 M 110,110 h 80 v 80 h -80 z M 130,130 h 40 v 40 h -40 z", fill="#FF00A000"))

CASES["figures-segments"] = page(
    '<Path Fill="#FF4472C4" Stroke="#FF000000" StrokeThickness="3"><Path.Data><PathGeometry>'
    '<PathFigure StartPoint="10,10" IsClosed="true">'
    '<PolyLineSegment Points="90,10 90,40"/>'
    '<PolyBezierSegment Points="70,60 30,20 10,40"/></PathFigure>'
    '<PathFigure StartPoint="110,10" IsClosed="false">'
    '<PolyQuadraticBezierSegment Points="190,10 190,50 110,90 150,90"/></PathFigure>'
    '<PathFigure StartPoint="10,110"><ArcSegment Point="90,110" Size="40,30" RotationAngle="0" '
    'IsLargeArc="true" SweepDirection="Clockwise"/>'
    '<ArcSegment Point="10,110" Size="40,30" RotationAngle="0" IsLargeArc="false" '
    'SweepDirection="Counterclockwise"/></PathFigure>'
    '<PathFigure StartPoint="110,110" IsClosed="true">'
    '<ArcSegment Point="190,190" Size="60,40" RotationAngle="45" IsLargeArc="false" '
    'SweepDirection="Clockwise"/></PathFigure>'
    '</PathGeometry></Path.Data></Path>')

CASES["figures-flags"] = page(
    # IsFilled false leaves a figure out of the fill (still stroked); IsStroked false leaves a
    # segment out of the stroke; NonZero on the PathGeometry.
    '<Path Fill="#FF4472C4" Stroke="#FF000000" StrokeThickness="4"><Path.Data>'
    '<PathGeometry FillRule="NonZero">'
    '<PathFigure StartPoint="10,10" IsClosed="true"><PolyLineSegment Points="90,10 90,90 10,90"/></PathFigure>'
    '<PathFigure StartPoint="30,30" IsClosed="true"><PolyLineSegment Points="70,30 70,70 30,70"/></PathFigure>'
    '<PathFigure StartPoint="110,10" IsFilled="false" IsClosed="true"><PolyLineSegment Points="190,10 190,90 110,90"/></PathFigure>'
    '<PathFigure StartPoint="10,110" IsClosed="true"><PolyLineSegment Points="90,110"/>'
    '<PolyLineSegment Points="90,190" IsStroked="false"/><PolyLineSegment Points="10,190"/></PathFigure>'
    '<PathFigure StartPoint="110,110" IsClosed="false"><PolyLineSegment Points="190,110 190,190" IsStroked="false"/>'
    '<PolyLineSegment Points="110,190"/></PathFigure>'
    '</PathGeometry></Path.Data></Path>')

CASES["figures-attribute-transform"] = page(
    # Figures as abbreviated text (the F prefix there too), with the geometry's own transform
    # as attribute and as property element; the stroke is not scaled with it.
    '<Path Fill="#FF00A000" Stroke="#FF000000" StrokeThickness="2"><Path.Data>'
    '<PathGeometry Figures="M 0,0 L 40,0 L 40,40 Z" Transform="2,0,0,1,10,10"/></Path.Data></Path>'
    '<Path Fill="#FFC00000"><Path.Data><PathGeometry Figures="M 0,0 h 40 v 40 h -40 z M 10,10 h 20 v 20 h -20 z">'
    '<PathGeometry.Transform><MatrixTransform Matrix="1,0,0.5,1,110,10"/></PathGeometry.Transform>'
    '</PathGeometry></Path.Data></Path>'
    '<Path Fill="#FF0000FF"><Path.Data><PathGeometry FillRule="NonZero" '
    'Figures="M 10,110 h 80 v 80 h -80 z M 30,130 h 40 v 40 h -40 z"/></Path.Data></Path>'
    '<Path Fill="#FF800080"><Path.Data><PathGeometry '
    'Figures="F1 M 110,110 h 80 v 80 h -80 z M 130,130 h 40 v 40 h -40 z"/></Path.Data></Path>')

CASES["clips"] = page(
    # Clip on a path, on a canvas, nested clips intersect, clip fill rule, clip under a
    # transform, clip as property element.
    path("M 0,0 h 100 v 100 h -100 z", fill="#FFFF0000", Clip="M 50,10 A 40,40 0 1 1 49.9,10 Z")
    + '<Canvas Clip="M 110,10 h 80 v 80 h -80 z"><Canvas Clip="M 100,0 L 200,100 L 100,100 Z">'
    + path("M 100,0 h 100 v 100 h -100 z", fill="#FF00A000") + '</Canvas></Canvas>'
    + path("M 0,100 h 100 v 100 h -100 z", fill="#FF0000FF",
           Clip="M 10,110 h 80 v 80 h -80 z M 30,130 h 40 v 40 h -40 z")
    + '<Canvas RenderTransform="0.5,0,0,0.5,100,100"><Path Fill="#FF800080" Data="M 0,0 h 200 v 200 h -200 z">'
    + '<Path.Clip><PathGeometry FillRule="NonZero" Figures="M 20,20 h 160 v 160 h -160 z M 60,60 h 80 v 80 h -80 z"/>'
    + '</Path.Clip></Path></Canvas>')

CASES["stroke-caps"] = page(
    "".join(stroke(f"M 30,{y} L 90,{y}", thickness=14, StrokeStartLineCap=s, StrokeEndLineCap=e)
            for y, s, e in ((20, "Flat", "Flat"), (50, "Square", "Square"), (80, "Round", "Round"),
                            (110, "Triangle", "Triangle"), (140, "Flat", "Round"),
                            (170, "Square", "Triangle")))
    + "".join(stroke(f"M 120,{y} L 160,{y + 20} L 180,{y}", thickness=8, StrokeStartLineCap=s,
                     StrokeEndLineCap=e, StrokeLineJoin="Round")
              for y, s, e in ((20, "Round", "Square"), (70, "Triangle", "Flat"),
                              (120, "Square", "Round")))
    + stroke("M 120,180 L 180,180", thickness=10, StrokeStartLineCap="Round",
             StrokeEndLineCap="Round", color="#FF0000FF"))

CASES["stroke-joins"] = page(
    stroke("M 20,60 L 50,20 L 80,60", thickness=14, StrokeLineJoin="Miter")
    + stroke("M 120,60 L 150,20 L 180,60", thickness=14, StrokeLineJoin="Bevel")
    + stroke("M 20,120 L 50,80 L 80,120", thickness=14, StrokeLineJoin="Round")
    # A sharp corner: the default limit (10) keeps its miter, limit 1 and 2 cut it.
    + stroke("M 110,100 L 190,110 L 110,120", thickness=6)
    + stroke("M 110,140 L 190,150 L 110,160", thickness=6, StrokeMiterLimit="2")
    + stroke("M 20,140 h 60 v 40 h -60 z", thickness=10, StrokeLineJoin="Miter", StrokeMiterLimit="1")
    + stroke("M 110,175 L 190,185 L 110,195", thickness=4, StrokeMiterLimit="0.5"))

CASES["stroke-dashes"] = page(
    # Dashes are multiples of the thickness; offsets shift them; caps on every dash.
    stroke("M 10,10 L 190,10", thickness=6, StrokeDashArray="2 1")
    + stroke("M 10,30 L 190,30", thickness=6, StrokeDashArray="2 1", StrokeDashOffset="1")
    + stroke("M 10,50 L 190,50", thickness=6, StrokeDashArray="2 1", StrokeDashOffset="-0.5")
    + stroke("M 10,70 L 190,70", thickness=6, StrokeDashArray="1 2", StrokeDashCap="Round")
    + stroke("M 10,90 L 190,90", thickness=6, StrokeDashArray="1 2", StrokeDashCap="Square")
    + stroke("M 10,110 L 190,110", thickness=6, StrokeDashArray="3 1 1 1")
    + stroke("M 10,130 L 190,130", thickness=6, StrokeDashArray="2")
    + stroke("M 10,150 L 190,150", thickness=6, StrokeDashArray="0 0")
    + stroke("M 10,170 h 60 v 20 h -60 z", thickness=4, StrokeDashArray="2 2")
    + stroke("M 110,170 h 60 v 20 h -60 z", thickness=4, StrokeDashArray="0 3", StrokeDashCap="Round"))

CASES["stroke-dash-caps"] = page(
    # The first dash starts with the start cap, the last ends with the end cap (wherever the
    # pattern puts it), every other dash end takes the dash cap.
    stroke("M 20,20 L 180,20", thickness=10, StrokeDashArray="2 1", StrokeDashCap="Round")
    + stroke("M 20,50 L 180,50", thickness=10, StrokeDashArray="2 1", StrokeDashCap="Round",
             StrokeStartLineCap="Square", StrokeEndLineCap="Triangle")
    + stroke("M 20,80 L 180,80", thickness=10, StrokeDashArray="2 1", StrokeDashCap="Flat",
             StrokeStartLineCap="Round", StrokeEndLineCap="Round")
    + stroke("M 20,110 L 100,110 L 180,140", thickness=10, StrokeDashArray="3 1",
             StrokeDashCap="Triangle")
    + stroke("M 20,170 h 60 v 20 h -60 z", thickness=6, StrokeDashArray="2 1", StrokeDashCap="Round")
    + stroke("M 120,170 L 170,170", thickness=10, StrokeDashArray="0 2", StrokeDashCap="Round",
             StrokeStartLineCap="Round", StrokeEndLineCap="Round"))

CASES["stroke-zero"] = page(
    # Zero-length figures: open ones with round caps give dots, closed ones nothing (they have
    # no caps). Thickness 0 (mutool draws a faint hairline) and a stroke without thickness (1 by
    # default).
    stroke("M 30,30 L 30,30", thickness=20, StrokeStartLineCap="Round", StrokeEndLineCap="Round")
    + stroke("M 80,30 Z", thickness=20, StrokeStartLineCap="Round", StrokeEndLineCap="Round")
    + stroke("M 130,30 L 130,30", thickness=20, StrokeStartLineCap="Square",
             StrokeEndLineCap="Square")
    + stroke("M 170,30 L 170,30", thickness=20)
    + stroke("M 20,80 L 180,80", thickness=0)
    + path("M 20,100 L 180,100", fill=None, Stroke="#FF000000")
    + stroke("M 20,130 L 180,130", thickness=-6)
    + path("M 20,150 h 160 v 30 h -160 z", fill="#FFFFC000", Stroke="#FF000000", StrokeThickness="0"))

CASES["stroke-transformed"] = page(
    # A stroke under a stretching transform is stretched with it; a flat transform draws nothing.
    '<Canvas RenderTransform="3,0,0,1,0,0">'
    + stroke("M 10,20 L 50,20 L 50,80", thickness=6) + '</Canvas>'
    + '<Canvas RenderTransform="1,0.5,-0.5,1,120,100">'
    + stroke("M 0,0 L 60,0", thickness=10, StrokeStartLineCap="Round", StrokeEndLineCap="Triangle")
    + '</Canvas>'
    + '<Canvas RenderTransform="0,0,0,0,0,0">' + path("M 0,0 h 200 v 200 h -200 z") + '</Canvas>'
    + path("M 10,140 h 60 v 40 h -60 z", fill="#FF00A000", RenderTransform="1,0,0,1,0,0"))

CASES["colours"] = page(
    "".join(path(f"M {10 + 60 * (i % 3)},{10 + 45 * (i // 3)} h 50 v 35 h -50 z", fill=c)
            for i, c in enumerate((
                "#FF0000", "#8000FF00", "#800000FF",
                "sc#1,0.5,0.2,0", "sc#0.5,0,0,1", "sc# 1, 0.2, 0.2, 0.2",
                "sc#2,-1,0.5", " #FFC0C000 ", "#ff808080",
                "#fF00fF",
            ))))

CASES["colours-context"] = page(
    # ContextColor whose profile is not in the package: the channel count decides.
    "".join(path(f"M {10 + 60 * (i % 3)},{10 + 60 * (i // 3)} h 50 v 50 h -50 z", fill=c)
            for i, c in enumerate((
                "ContextColor /Missing.icc 1,1,0,0,0",
                "ContextColor /Missing.icc 1,0,1,0,0",
                "ContextColor /Missing.icc 0.5,0,0,1,0",
                "ContextColor /Missing.icc 1,0.2,0.4,0.6",
                "ContextColor /Missing.icc 1,0,0,0,1",
            ))))

CASES["solid-brush"] = page(
    # SolidColorBrush with its own Opacity, times the colour's alpha, times the path's opacity.
    '<Path Data="M 10,10 h 80 v 80 h -80 z"><Path.Fill><SolidColorBrush Color="#FF0000FF" Opacity="0.5"/></Path.Fill></Path>'
    '<Path Data="M 110,10 h 80 v 80 h -80 z" Opacity="0.5"><Path.Fill><SolidColorBrush Color="#800000FF" Opacity="0.5"/></Path.Fill></Path>'
    '<Path Data="M 10,110 h 80 v 80 h -80 z" Opacity="1.5" Fill="#FF00A000"/>'
    '<Path Data="M 110,110 h 80 v 80 h -80 z" Opacity="-1" Fill="#FF00A000"/>')

CASES["linear-spread"] = page(
    gradient_box(10, 10, 180, 40, linear("60,0", "100,0"))
    + gradient_box(10, 60, 180, 40, linear("60,0", "100,0", "Reflect"))
    + gradient_box(10, 110, 180, 40, linear("60,0", "100,0", "Repeat"))
    + gradient_box(10, 160, 180, 30, linear("10,160", "40,190", "Repeat")))

CASES["linear-stops"] = page(
    # Unsorted stops, equal offsets (a hard edge, in document order), offsets out of 0..1,
    # one stop, none, transparent stops.
    gradient_box(10, 10, 180, 30, linear("10,0", "190,0", stop_list=stops(
        (1, "#FF0000FF"), (0, "#FFFF0000"), (0.5, "#FF00FF00"))))
    + gradient_box(10, 45, 180, 30, linear("10,0", "190,0", stop_list=stops(
        (0, "#FFFF0000"), (0.5, "#FFFF0000"), (0.5, "#FF0000FF"), (1, "#FF0000FF"))))
    + gradient_box(10, 80, 180, 30, linear("10,0", "190,0", stop_list=stops(
        (-1, "#FFFF0000"), (2, "#FF0000FF"))))
    + gradient_box(10, 115, 180, 30, linear("10,0", "190,0", stop_list=stops(
        (0.3, "#FFFF0000"), (0.7, "#FF0000FF"))))
    + gradient_box(10, 150, 55, 40, linear("10,0", "190,0", stop_list=stops((0.5, "#FF00A000"))))
    + gradient_box(75, 150, 55, 40, linear("10,0", "190,0", stop_list=" "))
    + gradient_box(140, 150, 50, 40, linear("140,0", "190,0", stop_list=stops(
        (0, "#00FF0000"), (1, "#FF0000FF")))))

CASES["linear-options"] = page(
    # Brush transform, brush opacity, linear-light interpolation, degenerate vectors.
    gradient_box(10, 10, 180, 30, linear("0,0", "1,0", extra=' Transform="180,0,0,1,10,0"'))
    + gradient_box(10, 45, 180, 30, linear("10,0", "190,0", extra=' Opacity="0.5"'))
    + gradient_box(10, 80, 180, 30, linear("10,0", "190,0", extra=' ColorInterpolationMode="ScRgbLinearInterpolation"'))
    + gradient_box(10, 115, 180, 30, linear("10,0", "190,0", extra=' ColorInterpolationMode="SRgbLinearInterpolation"'))
    + gradient_box(10, 150, 85, 40, linear("50,170", "50,170"))
    + gradient_box(105, 150, 85, 40, linear("150,170", "150.01,170", "Repeat")))

CASES["linear-relative"] = page(
    # RelativeToBoundingBox (not in XPS; read as the attribute says, or as Absolute).
    '<Path Data="M 10,10 h 180 v 80 h -180 z"><Path.Fill><LinearGradientBrush MappingMode="RelativeToBoundingBox" '
    'StartPoint="0,0" EndPoint="1,0"><LinearGradientBrush.GradientStops>'
    + stops((0, "#FFFF0000"), (1, "#FF0000FF")) +
    '</LinearGradientBrush.GradientStops></LinearGradientBrush></Path.Fill></Path>')

CASES["radial"] = page(
    gradient_box(0, 0, 100, 100, radial("50,50", "50,50", 40, 40))
    + gradient_box(100, 0, 100, 100, radial("150,50", "130,30", 45, 25))
    + gradient_box(0, 100, 100, 100, radial("50,150", "50,150", 20, 20, "Reflect"))
    + gradient_box(100, 100, 100, 100, radial("150,150", "150,150", 20, 30, "Repeat")))

CASES["radial-edge"] = page(
    # Origin on and outside the ellipse; zero radius; a transformed radial with opacity.
    gradient_box(0, 0, 100, 100, radial("50,50", "90,50", 40, 40))
    + gradient_box(100, 0, 100, 100, radial("150,50", "195,50", 30, 30))
    + gradient_box(0, 100, 100, 100, radial("50,150", "50,150", 0, 30))
    + gradient_box(100, 100, 100, 100, radial("0,0", "0,0", 1, 1,
                                              extra=' Transform="40,0,0,30,150,150" Opacity="0.6"')))

CASES["gradient-stroke"] = page(
    # A gradient stroke; a gradient under the element's transform.
    '<Path Data="M 20,30 L 180,30" StrokeThickness="20"><Path.Stroke>' + linear("20,0", "180,0")
    + '</Path.Stroke></Path>'
    + '<Canvas RenderTransform="0,1,-1,0,200,60">'
    + gradient_box(0, 20, 130, 160, linear("0,0", "130,0", "Reflect", stop_list=stops(
        (0, "#FF00A000"), (0.5, "#FFFFFF00"), (1, "#FFC00000"))))
    + '</Canvas>')

CASES["opacity-groups"] = page(
    # A translucent path: its fill does not show through its stroke. A translucent canvas: its
    # overlapping children do not blend with each other. Nested opacities multiply.
    path("M 20,20 h 60 v 60 h -60 z", fill="#FFFF0000", Stroke="#FF0000FF", StrokeThickness="16",
         Opacity="0.5")
    + '<Canvas Opacity="0.5">' + path("M 110,10 h 50 v 50 h -50 z", fill="#FF0000FF")
    + path("M 140,40 h 50 v 50 h -50 z", fill="#FF0000FF") + '</Canvas>'
    + '<Canvas Opacity="0.5"><Canvas Opacity="0.5">' + path("M 10,110 h 80 v 80 h -80 z", fill="#FF000000")
    + '</Canvas></Canvas>'
    + '<Canvas Opacity="0.5">' + path("M 110,110 h 80 v 80 h -80 z", fill="#FF00A000", Opacity="0.5")
    + '</Canvas>')

CASES["opacity-masks"] = page(
    # OpacityMask takes the brush's alpha only: a gradient mask on a path and a canvas, a solid
    # mask, a mask with opacity, a mask under a transform.
    '<Path Data="M 10,10 h 80 v 80 h -80 z" Fill="#FFC00000"><Path.OpacityMask>'
    + linear("10,0", "90,0", stop_list=stops((0, "#FF000000"), (1, "#00000000")))
    + '</Path.OpacityMask></Path>'
    + '<Canvas><Canvas.OpacityMask>'
    + radial("150,50", "150,50", 40, 40, stop_list=stops((0, "#FFFFFFFF"), (1, "#00FFFFFF")))
    + '</Canvas.OpacityMask>' + path("M 110,10 h 80 v 80 h -80 z", fill="#FF0000FF")
    + path("M 100,40 h 100 v 20 h -100 z", fill="#FF000000") + '</Canvas>'
    + path("M 10,110 h 80 v 80 h -80 z", fill="#FF00A000", OpacityMask="#80000000")
    + '<Canvas RenderTransform="1,0,0,1,100,100"><Path Data="M 10,10 h 80 v 80 h -80 z" Fill="#FF800080">'
    '<Path.OpacityMask><LinearGradientBrush MappingMode="Absolute" StartPoint="0,10" EndPoint="0,90" Opacity="0.5">'
    '<LinearGradientBrush.GradientStops>' + stops((0, "#FF000000"), (1, "#10000000"))
    + '</LinearGradientBrush.GradientStops></LinearGradientBrush></Path.OpacityMask></Path></Canvas>')

CASES["transforms"] = page(
    # Nested canvases compose child-first; attribute and property-element forms; a path's own
    # RenderTransform; a transform that mirrors.
    '<Canvas RenderTransform="1,0,0,1,20,20"><Canvas RenderTransform="0.7071,0.7071,-0.7071,0.7071,30,0">'
    + path("M 0,0 h 40 v 20 h -40 z") + '</Canvas></Canvas>'
    + '<Canvas><Canvas.RenderTransform><MatrixTransform Matrix="2,0,0,1,100,10"/></Canvas.RenderTransform>'
    + path("M 0,0 h 40 v 40 h -20 z", fill="#FF00A000") + '</Canvas>'
    + path("M 0,0 h 60 v 30 h -60 z", fill="#FFC00000", RenderTransform="1,0,0.5,1,20,120")
    + '<Canvas RenderTransform="-1,0,0,1,200,0">' + path("M 10,120 L 70,120 L 10,190 Z", fill="#FF800080")
    + '</Canvas>')

CASES["resources"] = page(
    # Page and canvas dictionaries, a canvas key shadowing the page's, references in every
    # complex property, the canvas's own dictionary for its own attributes.
    '<Canvas Clip="{StaticResource clipBox}"><Canvas.Resources><ResourceDictionary>'
    '<SolidColorBrush x:Key="fill" Color="#FF00A000"/>'
    '<PathGeometry x:Key="clipBox" Figures="M 0,0 h 200 v 190 h -200 z"/>'
    '</ResourceDictionary></Canvas.Resources>'
    '<Path Data="{StaticResource tri}" Fill="{StaticResource fill}" RenderTransform="{StaticResource right}"/>'
    '</Canvas>'
    '<Path Data="{StaticResource tri}" Fill="{StaticResource fill}"/>'
    '<Path Data="M 10,110 h 80 v 80 h -80 z" Fill="{StaticResource grad}" OpacityMask="{StaticResource half}"/>'
    '<Path Data="M 110,110 h 80 v 80 h -80 z" Stroke="{StaticResource grad}" StrokeThickness="10"/>'
    '<Path Data="M 140,140 h 20 v 20 h -20 z" Fill="{StaticResource missing}"/>',
    resources='<ResourceDictionary>'
              '<SolidColorBrush x:Key="fill" Color="#FFC00000"/>'
              '<SolidColorBrush x:Key="half" Color="#80000000"/>'
              '<PathGeometry x:Key="tri" Figures="M 10,10 L 90,10 L 50,90 Z"/>'
              '<MatrixTransform x:Key="right" Matrix="1,0,0,1,100,0"/>'
              + '<LinearGradientBrush x:Key="grad" MappingMode="Absolute" StartPoint="0,0" EndPoint="200,0">'
              '<LinearGradientBrush.GradientStops>' + stops((0, "#FFFF0000"), (1, "#FF0000FF"))
              + '</LinearGradientBrush.GradientStops></LinearGradientBrush>'
              '</ResourceDictionary>')

CASES["resources-remote"] = page(
    path("M 10,10 h 80 v 80 h -80 z", fill="{StaticResource remoteFill}")
    + '<Path Data="{StaticResource remoteShape}" Fill="{StaticResource localFill}"/>',
    resources='<ResourceDictionary Source="/Resources/conformance.dict"/>'
              '<ResourceDictionary><SolidColorBrush x:Key="localFill" Color="#FF800080"/></ResourceDictionary>')

CASES["page-size-wide"] = page(
    path("M 0,0 h 300 v 100 h -300 z", fill="#FF4472C4")
    + path("M 250,50 h 100 v 100 h -100 z", fill="#FFC00000"), width=300, height=120)

CASES["page-boxes"] = page(
    # BleedBox and ContentBox steer fitting only: the drawing is the same. Content beyond the
    # page's edge is cut there.
    path("M -20,-20 h 120 v 120 h -120 z", fill="#FF4472C4")
    + path("M 150,150 h 100 v 100 h -100 z", fill="#FFC00000"),
    extra=' BleedBox="-10,-10,220,220" ContentBox="20,20,160,160"')

CASES["markup-compat"] = page(
    # Fallback drawn for an unknown requirement; an ignorable attribute and element skipped;
    # xml:space on elements.
    f'<mc:AlternateContent><mc:Choice Requires="v2" xmlns:v2="http://example.com/v2">'
    + path("M 10,10 h 80 v 80 h -80 z", fill="#FFFF0000") + '</mc:Choice><mc:Fallback>'
    + path("M 10,10 h 80 v 80 h -80 z", fill="#FF00A000") + '</mc:Fallback></mc:AlternateContent>'
    + '<Canvas xml:space="preserve"> '
    + path("M 110,10 h 80 v 80 h -80 z", fill="#FF0000FF") + ' </Canvas>'
    + '<Path xmlns:ig="http://example.com/ignored" mc:Ignorable="ig" ig:Colour="red" '
      'Data="M 10,110 h 80 v 80 h -80 z" Fill="#FF800080"/>',
    extra=' xmlns:ig2="http://example.com/ignored2" mc:Ignorable="ig2"')

CASES["edge-mode"] = page(
    '<Canvas RenderOptions.EdgeMode="Aliased">'
    + path("M 10.3,10.3 L 90.7,30.2 L 40.5,90.9 Z") + '</Canvas>'
    + path("M 110.3,10.3 L 190.7,30.2 L 140.5,90.9 Z"))

CASES["malformed-values"] = page(
    # Values that do not parse lose that value only: the rest of the page prints.
    path("M 10,10 h 40 v 40 h -40 z", fill="#GG0000")
    + path("M 60,10 h 40 v 40 h -40 z", fill="#FFC00000", RenderTransform="1,0,0")
    + path("M 110,10 h 40 v 40 h -40 z L x", fill="#FF00A000")
    + path("M 160,10 h 30 v 40 h -30 z", fill="#FF0000FF", Opacity="half")
    + stroke("M 10,80 L 190,80", thickness="thick")
    + stroke("M 10,100 L 190,100", thickness=4, StrokeDashArray="a b")
    + stroke("M 10,120 L 190,120", thickness=4, StrokeLineJoin="Pointy", StrokeStartLineCap="Huge")
    + gradient_box(10, 140, 80, 50, linear("x", "1,0"))
    + gradient_box(110, 140, 80, 50, radial("150,165", "150,165", "r", 20))
    + path("M 95,140 h 10 v 50 h -10 z", fill="#FF000000", Clip="M q"))

CASES["combined"] = page(
    # A canvas that moves, clips, fades and masks at once; a path clipped in its own moved
    # space; a brush transform as property element; a mask inside a faded canvas.
    '<Canvas RenderTransform="1,0,0,1,10,10" Clip="M 0,0 h 80 v 80 h -80 z" Opacity="0.7">'
    '<Canvas.OpacityMask>' + linear("0,0", "80,80", stop_list=stops((0, "#FF000000"), (1, "#20000000")))
    + '</Canvas.OpacityMask>' + path("M -10,-10 h 100 v 100 h -100 z", fill="#FFC00000")
    + path("M 40,40 h 60 v 60 h -60 z", fill="#FF0000FF") + '</Canvas>'
    + path("M 0,0 h 80 v 80 h -80 z", fill="#FF00A000", RenderTransform="1,0,0,1,110,10",
           Clip="M 40,0 L 80,40 L 40,80 L 0,40 Z")
    + '<Path Data="M 10,110 h 80 v 80 h -80 z"><Path.Fill><LinearGradientBrush MappingMode="Absolute" '
    'StartPoint="0,0" EndPoint="1,0" SpreadMethod="Reflect"><LinearGradientBrush.Transform>'
    '<MatrixTransform Matrix="20,20,-20,20,10,110"/></LinearGradientBrush.Transform>'
    '<LinearGradientBrush.GradientStops>' + stops((0, "#FFFFFF00"), (1, "#FF008000"))
    + '</LinearGradientBrush.GradientStops></LinearGradientBrush></Path.Fill></Path>'
    + '<Canvas Opacity="0.5"><Path Data="M 110,110 h 80 v 80 h -80 z" Fill="#FF800080"><Path.OpacityMask>'
    + radial("150,150", "150,150", 40, 40, stop_list=stops((0, "#FF000000"), (1, "#00000000")))
    + '</Path.OpacityMask></Path></Canvas>')

CASES["segments-more"] = page(
    # Unstroked arcs and curves, odd point counts (the trailing points unused), a figure of a
    # start point alone, curves in relative text after an arc.
    '<Path Fill="#FFFFC000" Stroke="#FF000000" StrokeThickness="3"><Path.Data><PathGeometry>'
    '<PathFigure StartPoint="10,50" IsClosed="true"><ArcSegment Point="90,50" Size="40,40" '
    'SweepDirection="Clockwise" IsLargeArc="false" RotationAngle="0" IsStroked="false"/>'
    '<PolyBezierSegment Points="70,90 30,90 10,50 5,5" IsStroked="true"/></PathFigure>'
    '<PathFigure StartPoint="110,10"><PolyLineSegment Points="190,10 190,90 150"/></PathFigure>'
    '<PathFigure StartPoint="150,50"/>'
    '</PathGeometry></Path.Data></Path>'
    + path("M 10,150 a 20,20 0 0 1 40,0 c 0,20 40,20 40,0 s 40,-20 40,0 q 20,30 40,0",
           fill=None, Stroke="#FF0000FF", StrokeThickness="4"))

REMOTE = (f'<ResourceDictionary xmlns="{NS}" xmlns:x="http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key">'
          '<SolidColorBrush x:Key="remoteFill" Color="#FF0070C0"/>'
          '<PathGeometry x:Key="remoteShape" Figures="M 110,10 h 80 v 80 Z"/>'
          '</ResourceDictionary>')


def make(out, names=None):
    chosen = [n for n in CASES if not names or n in names]
    package(out, [CASES[n] for n in chosen], {"Resources/conformance.dict": REMOTE})
    return chosen


def run(*args):
    return subprocess.run([str(a) for a in args], capture_output=True, text=True)


# Where mutool draws a case otherwise than the converter, and why the converter keeps its way.
MUTOOL_DIFFERS = {
    "syntax-numbers": "it reads no number signed with + right after another",
    "syntax-repeats": "it takes pairs after a move as more moves (WPF draws lines to them)",
    "syntax-relative-after-close": "pairs after a relative move, as above",
    "colours": "it paints a colour with blanks around it black, sc# beyond 0..1 unclamped",
    "linear-options": "it interpolates ScRgbLinearInterpolation in sRGB, leaves out a gradient "
                      "whose start is its end and stripes a vector too short to repeat",
    "radial-edge": "it leaves out a radial gradient's opacity",
    "resources": "it paints a fill whose resource is missing black",
    "resources-remote": "it ignores a dictionary after a remote one",
    "edge-mode": "it anti-aliases aliased canvases",
    "malformed-values": "it paints unreadable colours black and reads unreadable numbers as 0",
    "segments-more": "it reads a trailing lone coordinate of a point list",
}


def compare(printer, checker, work, dpi="96", names=None, references=("mutool", "xpstopng")):
    """The percentage of differing pixels of each case's page from each reference (None when
    the sizes differ), the pictures kept in WORK as kx-, mu- and gx-NAME.png."""
    work = pathlib.Path(work)
    work.mkdir(parents=True, exist_ok=True)
    names = names or list(CASES)
    results = {n: {} for n in names}
    # Pages of one size at a time, on media of that size.
    sizes = {}
    for name in names:
        m = re.search(r'Width="([\d.]+)" Height="([\d.]+)"', CASES[name])
        sizes.setdefault((m[1], m[2]), []).append(name)
    for (w, h), group in sizes.items():
        doc = work / f"c{w}x{h}.xps"
        make(doc, group)
        ref = work / f"ref{w}x{h}"
        ref.mkdir(exist_ok=True)
        if "mutool" in references:
            run("mutool", "draw", "-r", dpi, "-o", ref / "mu%d.png", doc)
        if "xpstopng" in references:
            run("xpstopng", "-r", dpi, doc, ref / "gx")
        px_w = int(float(w) * int(dpi) / 96)
        px_h = int(float(h) * int(dpi) / 96)
        media = f"{round((px_w + 0.5) * 25400 / int(dpi))},{round((px_h + 0.5) * 25400 / int(dpi))}"
        pwg = work / f"c{w}x{h}.pwg"
        printed = run(printer, "-r", dpi, "--media", media, doc, pwg)
        if printed.returncode:
            print(f"{w}x{h}: print failed: {printed.stderr.strip()}")
            continue
        run(checker, "png", pwg, work / f"kx{w}x{h}")
        for i, name in enumerate(group):  # each picture under its case's name, to look at
            for tag, file in (("kx", work / f"kx{w}x{h}-{i + 1}.png"), ("mu", ref / f"mu{i + 1}.png"),
                              ("gx", ref / f"gx-{i + 1:0{len(str(len(group)))}}.png")):
                if file.exists():
                    file.replace(work / f"{tag}-{name}.png")
        for tag, prefix in (("mutool", "mu"), ("xpstopng", "gx")):
            if tag not in references:
                continue
            pngs = [work / f"{prefix}-{n}.png" for n in group]
            out = run(checker, "compare", pwg, *pngs).stdout
            for m in re.finditer(r"page (\d+): size (\S+) reference (\S+) differing ([\d.]+)%", out):
                results[group[int(m[1]) - 1]][tag] = float(m[4]) if m[2] == m[3] else None
    return results


def check_against_mutool(printer, checker, work, check, limit=0.5):
    """Every case mutool draws as meant, within anti-aliasing of mutool's picture."""
    names = [n for n in CASES if n not in MUTOOL_DIFFERS]
    results = compare(printer, checker, work, names=names, references=("mutool",))
    for name in names:
        differing = results[name].get("mutool")
        check(differing is not None and differing < limit,
              f"conformance page {name}: {differing}% differ from mutool")


def main():
    args = sys.argv[1:]
    if len(args) >= 2 and args[0] == "make":
        make(args[1], set(args[2:]))
    elif args == ["names"]:
        print("\n".join(CASES))
    elif len(args) in (4, 5) and args[0] == "compare":
        for name, r in compare(*args[1:]).items():
            note = f"  (mutool: {MUTOOL_DIFFERS[name]})" if name in MUTOOL_DIFFERS else ""
            print(f"{name:30} mutool {r.get('mutool')!s:8} xpstopng {r.get('xpstopng')!s:8}{note}")
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()

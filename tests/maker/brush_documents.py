#!/usr/bin/env python3
"""XPS documents of visual brushes and opacity masks for comparison with reference renderers:
visuals drawn under enlarging, turning and shrinking transforms (their tiles must stay sharp),
nested visual brushes, and masks with relative viewports.

usage: brush_documents.py OUT.xps TWIN.xps

The reference renderers take every viewport as absolute: TWIN.xps is the same document with
each relative viewport written out in absolute units (the bounds of the element, or of a
canvas's content), which they draw as OUT.xps is meant to look.
"""
import sys

import xps_documents as X

# A visual with fine detail: thin bars, a diagonal and a curve in 40 x 40 units.
DETAIL = ('<Canvas><Path Data="M 0,0 H 40 V 40 H 0 Z" Fill="#FFFFF2CC"/>'
          '<Path Data="M 2,2 H 4 V 38 H 2 Z M 6,2 H 7 V 38 H 6 Z M 9,2 H 9.5 V 38 H 9 Z" Fill="#FF000000"/>'
          '<Path Data="M 12,38 L 38,12" Stroke="#FFC00000" StrokeThickness="1"/>'
          '<Path Data="M 12,12 C 20,2 30,22 38,8" Stroke="#FF0070C0" StrokeThickness="0.75"/></Canvas>')


def visual_brush(attributes, visual=DETAIL, viewbox="0,0,40,40"):
    return (f'<VisualBrush Viewbox="{viewbox}" ViewboxUnits="Absolute" {attributes}>'
            f'<VisualBrush.Visual>{visual}</VisualBrush.Visual></VisualBrush>')


def filled(data, brush, attributes=""):
    return f'<Path Data="{data}" {attributes}><Path.Fill>{brush}</Path.Fill></Path>'


FADE = ('<Path Data="M 0,0 H 1 V 1 H 0 Z"><Path.Fill><LinearGradientBrush MappingMode="Absolute" '
        'StartPoint="0,0" EndPoint="1,0"><LinearGradientBrush.GradientStops>'
        '<GradientStop Color="#00000000" Offset="0"/><GradientStop Color="#FF000000" Offset="1"/>'
        '</LinearGradientBrush.GradientStops></LinearGradientBrush></Path.Fill></Path>')


def fade_mask(viewport, units):
    return visual_brush(f'Viewport="{viewport}" ViewportUnits="{units}" TileMode="None"', FADE,
                        "0,0,1,1")


def body(relative):
    """The page; relative=False writes each relative viewport in absolute units."""
    def viewport(relative_box, absolute_box):
        return (f'Viewport="{relative_box}" ViewportUnits="RelativeToBoundingBox"' if relative
                else f'Viewport="{absolute_box}" ViewportUnits="Absolute"')
    square = "M 0,0 H 40 V 40 H 0 Z"
    parts = [
        # The element enlarged six times.
        filled(square, visual_brush('Viewport="0,0,40,40" ViewportUnits="Absolute"'),
               'RenderTransform="6,0,0,6,20,20"'),
        # Canvases above, the element turned a quarter, tiled.
        '<Canvas RenderTransform="2,0,0,2,300,20"><Canvas RenderTransform="0,1.5,-1.5,0,120,0">'
        + filled("M 0,0 H 80 V 80 H 0 Z",
                 visual_brush('Viewport="0,0,40,40" ViewportUnits="Absolute" TileMode="FlipXY"'))
        + '</Canvas></Canvas>',
        # The brush's own transform enlarging, the viewport shrinking.
        filled("M 20,300 H 260 V 540 H 20 Z",
               visual_brush('Viewport="0,0,10,10" ViewportUnits="Absolute" '
                            'Transform="24,0,0,24,20,300"')),
        # A visual brush inside a visual, the outer element enlarged.
        filled(square, visual_brush('Viewport="0,0,40,40" ViewportUnits="Absolute"',
                                    filled(square, visual_brush(
                                        'Viewport="0,0,40,40" ViewportUnits="Absolute"'))),
               'RenderTransform="5,0,0,5,300,300"'),
        # A large visual shrunk: a small picture.
        filled("M 540,300 H 700 V 460 H 540 Z",
               visual_brush('Viewport="540,300,160,160" ViewportUnits="Absolute"',
                            '<Canvas RenderTransform="100,0,0,100,0,0">' + DETAIL + '</Canvas>',
                            "0,0,4000,4000")),
        # A relative viewport on an enlarged element: its bounds, 0,0 to 40,40.
        filled(square, visual_brush(viewport("0,0,1,1", "0,0,40,40")),
               'RenderTransform="4,0,0,4,540,500"'),
        # One tile under the element's opacity, clip and stroke, faded with the stroke as one.
        filled("M 20,580 C 40,560 60,560 80,580 L 80,640 L 20,640 Z",
               visual_brush('Viewport="20,560,60,60" ViewportUnits="Absolute"'),
               'Opacity="0.6" Stroke="#FF000000" StrokeThickness="6" '
               'Clip="M 10,550 L 90,560 L 90,650 L 10,650 Z"'),
        # A canvas masked by a fade from the left of its content (100 to 400) to its right.
        '<Canvas><Canvas.OpacityMask>' + fade_mask(*(("0,0,1,1", "RelativeToBoundingBox")
                                                    if relative else ("100,600,300,200", "Absolute")))
        + '</Canvas.OpacityMask>'
        '<Path Data="M 100,600 H 300 V 720 H 100 Z" Fill="#FF0070C0"/>'
        '<Canvas RenderTransform="1,0,0,1,200,0"><Path Data="M 0,680 H 200 V 800 H 0 Z" '
        'Fill="#FFC00000"/></Canvas></Canvas>',
        # The same under a transform of its own: the content box is in the canvas's space.
        '<Canvas RenderTransform="0.5,0,0,1,380,0"><Canvas.OpacityMask>'
        + fade_mask(*(("0,0,1,1", "RelativeToBoundingBox") if relative
                      else ("100,850,600,150", "Absolute")))
        + '</Canvas.OpacityMask><Path Data="M 100,850 H 700 V 1000 H 100 Z" Fill="#FF70AD47"/>'
        '</Canvas>',
    ]
    return "".join(parts)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    for path, relative in ((sys.argv[1], True), (sys.argv[2], False)):
        X.package(path, [X.page(body(relative))])


if __name__ == "__main__":
    main()

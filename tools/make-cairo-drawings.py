#!/usr/bin/python3
"""Writes the SVG drawings of tests/data/library/cairo with cairo's SVG
surface, the way programs built on cairo save them: sizes in points, paths
with absolute coordinates, glyphs as symbols placed by `use`.

    /usr/bin/python3 tools/make-cairo-drawings.py tests/data/library/cairo
"""
import math
import os
import sys

import cairo

MM = 72.0 / 25.4  # points per millimetre


def plate(path):
    # A 180 x 80 mm plate with a round hole of 20 mm radius and a slot with
    # round ends, drawn in millimetres through a scale.
    s = cairo.SVGSurface(path, 200 * MM, 100 * MM)
    c = cairo.Context(s)
    c.scale(MM, MM)
    c.set_line_width(0.2)
    c.rectangle(10, 10, 180, 80)
    c.new_sub_path()
    c.arc(50, 50, 20, 0, 2 * math.pi)
    c.close_path()
    c.new_sub_path()
    c.arc(110, 50, 10, math.pi / 2, 3 * math.pi / 2)
    c.line_to(160, 40)
    c.arc(160, 50, 10, -math.pi / 2, math.pi / 2)
    c.close_path()
    c.stroke()
    s.finish()


def star(path):
    # A five-pointed star of 40 mm outer radius, rotated by a transform, and
    # a cubic wave beside it, open.
    s = cairo.SVGSurface(path, 150 * MM, 100 * MM)
    c = cairo.Context(s)
    c.scale(MM, MM)
    c.save()
    c.translate(50, 50)
    c.rotate(math.pi / 10)
    for k in range(10):
        r = 40 if k % 2 == 0 else 16
        a = k * math.pi / 5
        (c.move_to if k == 0 else c.line_to)(r * math.cos(a), r * math.sin(a))
    c.close_path()
    c.restore()
    c.fill()
    c.move_to(100, 50)
    c.curve_to(110, 20, 130, 80, 140, 50)
    c.set_line_width(0.5)
    c.stroke()
    s.finish()


def lettering(path):
    # "OB" in DejaVu Sans, 100 pt: cairo writes the glyph outlines as symbols.
    s = cairo.SVGSurface(path, 120 * MM, 60 * MM)
    c = cairo.Context(s)
    c.select_font_face("DejaVu Sans")
    c.set_font_size(100)
    c.move_to(10 * MM, 45 * MM)
    c.show_text("OB")
    s.finish()


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "tests/data/library/cairo"
    os.makedirs(folder, exist_ok=True)
    plate(os.path.join(folder, "plate.svg"))
    star(os.path.join(folder, "star.svg"))
    lettering(os.path.join(folder, "lettering.svg"))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Draws the pictures of the cut tab's option buttons (resources/icons): the
wire's entry and exit routes, the wire offset and the return routes, in the
line style of the other icons (24 x 24, stroke 2, round ends)."""
import math
import os

HEAD = ('<svg xmlns="http://www.w3.org/2000/svg" width="24" height="24" viewBox="0 0 24 24" fill="none" '
        'stroke-linecap="round" stroke-linejoin="round">\n')
BLOCK = '  <rect x="7" y="9" width="11" height="13" stroke="#9a9a9a" stroke-width="1.5"/>\n'
REST = '  <circle cx="2.5" cy="2.5" r="1.5" fill="currentColor" stroke="none"/>\n'


def route(points, colour="#1565c0"):
    d = " ".join("%s%.1f %.1f" % ("M" if k == 0 else "L", x, y) for k, (x, y) in enumerate(points))
    (x1, y1), (x2, y2) = points[-2], points[-1]
    a = math.atan2(y2 - y1, x2 - x1)
    head = [(x2 - 3.5 * math.cos(a - 0.5), y2 - 3.5 * math.sin(a - 0.5)), (x2, y2),
            (x2 - 3.5 * math.cos(a + 0.5), y2 - 3.5 * math.sin(a + 0.5))]
    h = " ".join("%s%.1f %.1f" % ("M" if k == 0 else "L", x, y) for k, (x, y) in enumerate(head))
    return '  <path d="%s" stroke="%s" stroke-width="2"/>\n  <path d="%s" stroke="%s" stroke-width="2"/>\n' % (
        d, colour, h, colour)


def start_mark(x, y):
    return '  <circle cx="%.1f" cy="%.1f" r="1.8" fill="#c62828" stroke="none"/>\n' % (x, y)


def write(name, body):
    with open(os.path.join("resources", "icons", name + ".svg"), "w", newline="\n") as f:
        f.write(HEAD + body + "</svg>\n")


P = (12.5, 16)
write("entry-left", BLOCK + REST + route([(2.5, 2.5), (2.5, 16), P]) + start_mark(*P))
write("entry-top", BLOCK + REST + route([(2.5, 2.5), (12.5, 2.5), P]) + start_mark(*P))
write("entry-right", BLOCK + REST + route([(2.5, 2.5), (21.5, 2.5), (21.5, 16), P]) + start_mark(*P))
write("exit-left", BLOCK + REST + start_mark(*P) + route([P, (2.5, 16), (2.5, 2.5)]))
write("exit-top", BLOCK + REST + start_mark(*P) + route([P, (12.5, 2.5), (2.5, 2.5)]))
write("exit-right", BLOCK + REST + start_mark(*P) + route([P, (21.5, 16), (21.5, 2.5), (2.5, 2.5)]))
STOP = (16, 17)
write("return-diagonal", BLOCK + REST + start_mark(*STOP) + route([STOP, (3.5, 3.5)]))
write("return-left", BLOCK + REST + start_mark(*STOP) + route([STOP, (2.5, 17), (2.5, 4)]))
write("return-top", BLOCK + REST + start_mark(*STOP) + route([STOP, (16, 2.5), (4, 2.5)]))
OUTLINE = '  <circle cx="12" cy="12" r="6.5" stroke="#9a9a9a" stroke-width="1.5"/>\n'
write("offset-inside", OUTLINE + '  <circle cx="12" cy="12" r="3.5" stroke="#1565c0" stroke-width="2"/>\n')
write("offset-none", OUTLINE + '  <circle cx="12" cy="12" r="6.5" stroke="#1565c0" stroke-width="2" '
      'stroke-dasharray="3 2"/>\n')
write("offset-outside", OUTLINE + '  <circle cx="12" cy="12" r="9.5" stroke="#1565c0" stroke-width="2"/>\n')

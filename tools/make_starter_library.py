#!/usr/bin/python3
"""Writes the shapes and airfoils of the starter library that the program's
developers drew themselves (resources/library). Run from the checkout's root;
the files taken from other projects are copied by hand and listed in
resources/library/SOURCES.md."""
import math
import os

import ezdxf

ROOT = os.path.join("resources", "library")
AIRFOILS = os.path.join(ROOT, "Profils")
SHAPES = os.path.join(ROOT, "Formes")


def naca4(code, n=60):
    """Upper and lower surfaces of a NACA 4-digit section, leading edge to
    trailing edge, chord 1, closed trailing edge, cosine spacing."""
    m = int(code[0]) / 100.0
    p = int(code[1]) / 10.0
    t = int(code[2:]) / 100.0
    upper, lower = [], []
    for i in range(n + 1):
        x = 0.5 * (1.0 - math.cos(math.pi * i / n))
        yt = 5 * t * (0.2969 * math.sqrt(x) - 0.1260 * x - 0.3516 * x**2 + 0.2843 * x**3 - 0.1036 * x**4)
        if m > 0 and x < p:
            yc = m / p**2 * (2 * p * x - x * x)
            dyc = 2 * m / p**2 * (p - x)
        elif m > 0:
            yc = m / (1 - p) ** 2 * ((1 - 2 * p) + 2 * p * x - x * x)
            dyc = 2 * m / (1 - p) ** 2 * (p - x)
        else:
            yc, dyc = 0.0, 0.0
        th = math.atan(dyc)
        upper.append((x - yt * math.sin(th), yc + yt * math.cos(th)))
        lower.append((x + yt * math.sin(th), yc - yt * math.cos(th)))
    upper[-1] = lower[-1] = (1.0, 0.0)
    return upper, lower


def write_selig(code):
    upper, lower = naca4(code)
    points = list(reversed(upper)) + lower[1:]
    with open(os.path.join(AIRFOILS, "naca%s.dat" % code), "w", newline="\n") as f:
        f.write("NACA %s\n" % code)
        for x, y in points:
            f.write(" %.6f  %.6f\n" % (x, y))


def write_lednicer(code):
    upper, lower = naca4(code, 40)
    with open(os.path.join(AIRFOILS, "naca%s_lednicer.dat" % code), "w", newline="\n") as f:
        f.write("NACA %s (Lednicer)\n" % code)
        f.write("  %d.  %d.\n\n" % (len(upper), len(lower)))
        for x, y in upper:
            f.write(" %.6f  %.6f\n" % (x, y))
        f.write("\n")
        for x, y in lower:
            f.write(" %.6f  %.6f\n" % (x, y))


def polygon(points):
    return list(points) + [points[0]]


def star(cx, cy, r_out, r_in, tips):
    return polygon([(cx + (r_out if k % 2 == 0 else r_in) * math.sin(math.pi * k / tips),
                     cy + (r_out if k % 2 == 0 else r_in) * math.cos(math.pi * k / tips)) for k in range(2 * tips)])


def heart(cx, cy, size, n=120):
    pts = []
    for k in range(n):
        t = 2 * math.pi * k / n
        x = 16 * math.sin(t) ** 3
        y = 13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t)
        pts.append((cx + x * size / 32, cy + y * size / 32))
    return polygon(pts)


def gear(cx, cy, r, teeth, depth):
    pts = []
    for k in range(teeth * 4):
        a = 2 * math.pi * k / (teeth * 4)
        rr = r if (k % 4) in (0, 1) else r - depth
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    return polygon(pts)


def dxf_outline(name, outline):
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4  # millimetres
    msp = doc.modelspace()
    for points in outline:
        msp.add_lwpolyline(points)
    doc.saveas(os.path.join(SHAPES, name))


def write_dxf_shapes():
    dxf_outline("etoile.dxf", [star(60, 60, 55, 24, 5)])
    dxf_outline("coeur.dxf", [heart(60, 55, 110)])
    dxf_outline("engrenage.dxf", [gear(60, 60, 55, 16, 8)])
    dxf_outline("fleche.dxf", [polygon([(0, 20), (70, 20), (70, 0), (110, 35), (70, 70), (70, 50), (0, 50)])])
    dxf_outline("maison.dxf", [polygon([(0, 0), (80, 0), (80, 55), (40, 90), (0, 55)])])
    # A crescent: two arcs as a LWPOLYLINE with bulges.
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    msp = doc.modelspace()
    msp.add_lwpolyline([(50, 0, 0, 0, 1.0), (50, 100, 0, 0, -0.45)], format="xyseb", close=True)
    doc.saveas(os.path.join(SHAPES, "croissant.dxf"))
    # Letters of a sign: block capitals "FOAM" made of straight strokes.
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    msp = doc.modelspace()
    letters = [
        polygon([(0, 0), (12, 0), (12, 32), (35, 32), (35, 44), (12, 44), (12, 58), (40, 58), (40, 70), (0, 70)]),
        polygon([(50, 0), (90, 0), (90, 70), (50, 70)]),
        polygon([(62, 12), (78, 12), (78, 58), (62, 58)]),
        polygon([(100, 0), (112, 0), (116, 20), (134, 20), (138, 0), (150, 0), (131, 70), (119, 70)]),
        polygon([(119, 32), (131, 32), (125, 56)]),
        polygon([(160, 0), (172, 0), (172, 45), (185, 20), (198, 45), (198, 0), (210, 0), (210, 70), (198, 70),
                 (185, 45), (172, 70), (160, 70)]),
    ]
    for points in letters:
        msp.add_lwpolyline(points)
    doc.saveas(os.path.join(SHAPES, "lettres_FOAM.dxf"))
    # Circle and ellipse as the CAD programs write them.
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    msp = doc.modelspace()
    msp.add_circle((50, 50), 45)
    doc.saveas(os.path.join(SHAPES, "cercle.dxf"))
    doc = ezdxf.new("R2000")
    doc.header["$INSUNITS"] = 4
    msp = doc.modelspace()
    msp.add_ellipse((60, 40), major_axis=(55, 0), ratio=0.6)
    doc.saveas(os.path.join(SHAPES, "ellipse.dxf"))


def write_hpgl(name, outlines, scale=40):
    """HP-GL in plotter units (40 per mm)."""
    with open(os.path.join(SHAPES, name), "w", newline="\n") as f:
        f.write("IN;SP1;\n")
        for points in outlines:
            x, y = points[0]
            f.write("PU%d,%d;\n" % (round(x * scale), round(y * scale)))
            f.write("PD" + ",".join("%d,%d" % (round(px * scale), round(py * scale)) for px, py in points[1:]) + ";\n")
        f.write("PU;SP0;\n")


def write_eps(name, outlines, size):
    with open(os.path.join(SHAPES, name), "w", newline="\n") as f:
        f.write("%!PS-Adobe-3.0 EPSF-3.0\n")
        f.write("%%%%BoundingBox: 0 0 %d %d\n" % (size, size))
        f.write("%%EndComments\n")
        for points in outlines:
            f.write("newpath\n%.3f %.3f moveto\n" % points[0])
            for x, y in points[1:]:
                f.write("%.3f %.3f lineto\n" % (x, y))
            f.write("closepath\nstroke\n")
        f.write("showpage\n%%EOF\n")


def main():
    os.makedirs(AIRFOILS, exist_ok=True)
    os.makedirs(SHAPES, exist_ok=True)
    for code in ["0009", "0012", "0015", "0018", "2412", "2415", "4412", "4415", "6409"]:
        write_selig(code)
    for code in ["0010", "2410"]:
        write_lednicer(code)
    write_dxf_shapes()
    write_hpgl("hexagone.plt", [polygon([(50 + 45 * math.cos(math.pi * k / 3), 50 + 45 * math.sin(math.pi * k / 3))
                                        for k in range(6)])])
    write_hpgl("nuage.plt", [polygon(cloud())])
    write_eps("etoile_6_branches.eps", [star(150, 150, 140, 80, 6)], 300)
    write_eps("coeur.eps", [heart(150, 140, 280)], 300)


def cloud():
    pts = []
    bumps = [(30, 30, 22), (60, 45, 28), (95, 38, 24), (115, 25, 18)]
    for cx, cy, r in bumps:
        for k in range(0, 19):
            a = math.pi - math.pi * k / 18
            pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    pts.append((133, 10))
    pts.append((10, 10))
    return pts


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws ZenqoCapture's pictures: the toolbar skin images (1x and _2x), the
capture cursors (.cur) and the two magnifier frames.

    /usr/bin/python3 screen_capture/tools/make_capture_images.py

Writes into screen_capture/skin/ and screen_capture/res/. The outputs are
committed; run this again only after changing a drawing.
"""
import os
import struct
import re

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SKIN = os.path.join(HERE, "..", "skin")
RES = os.path.join(HERE, "..", "res")

WHITE = (235, 235, 235, 255)
BLUE = (45, 151, 249, 255)
GREEN = (58, 200, 110, 255)
RED = (235, 80, 70, 255)


def canvas(w, h):
    return Image.new("RGBA", (w, h), (0, 0, 0, 0))


def save(img, name):
    img.save(os.path.join(SKIN, name), optimize=True)


# ---- toolbar button faces: 44 x 44 at 1x, icon drawn in a 20 x 20 box ------
def face(draw_fn, s):
    size = 44 * s
    img = canvas(size, size)
    d = ImageDraw.Draw(img)
    o = 12 * s  # icon box top-left
    draw_fn(d, o, 20 * s, s)
    return img


def icon_rectangle(d, o, n, s):
    d.rectangle([o + 1 * s, o + 3 * s, o + n - 2 * s, o + n - 4 * s], outline=WHITE, width=2 * s)


def icon_circle(d, o, n, s):
    d.ellipse([o + 1 * s, o + 2 * s, o + n - 2 * s, o + n - 3 * s], outline=WHITE, width=2 * s)


def icon_arrow(d, o, n, s):
    d.line([o + 2 * s, o + n - 3 * s, o + n - 5 * s, o + 4 * s], fill=WHITE, width=2 * s)
    tip = (o + n - 2 * s, o + 1 * s)
    d.polygon([tip, (tip[0] - 9 * s, tip[1] + 2 * s), (tip[0] - 2 * s, tip[1] + 9 * s)], fill=WHITE)


def icon_brush(d, o, n, s):
    d.line([o + n - 3 * s, o + 2 * s, o + 8 * s, o + 12 * s], fill=WHITE, width=3 * s)
    d.ellipse([o + 2 * s, o + 11 * s, o + 9 * s, o + 18 * s], fill=WHITE)


def icon_mosaic(d, o, n, s):
    c = 5 * s
    for r in range(4):
        for k in range(4):
            if (r + k) % 2 == 0:
                d.rectangle([o + k * c, o + r * c, o + k * c + c - 1, o + r * c + c - 1], fill=WHITE)
            else:
                d.rectangle([o + k * c, o + r * c, o + k * c + c - 1, o + r * c + c - 1],
                            fill=(150, 150, 150, 255))


def icon_text(d, o, n, s):
    d.line([o + 2 * s, o + 3 * s, o + n - 2 * s, o + 3 * s], fill=WHITE, width=3 * s)
    d.line([o + n // 2, o + 3 * s, o + n // 2, o + n - 2 * s], fill=WHITE, width=3 * s)


def icon_undo(d, o, n, s):
    d.arc([o + 3 * s, o + 4 * s, o + n - 1 * s, o + n - 2 * s], 200, 90, fill=WHITE, width=2 * s)
    d.polygon([(o + 1 * s, o + 7 * s), (o + 9 * s, o + 4 * s), (o + 5 * s, o + 13 * s)], fill=WHITE)


def icon_save(d, o, n, s):
    d.rectangle([o + 2 * s, o + 2 * s, o + n - 2 * s, o + n - 2 * s], outline=WHITE, width=2 * s)
    d.rectangle([o + 6 * s, o + 2 * s, o + n - 6 * s, o + 8 * s], fill=WHITE)
    d.rectangle([o + 6 * s, o + 12 * s, o + n - 6 * s, o + n - 2 * s], outline=WHITE, width=1 * s)


def icon_exit(d, o, n, s):
    d.line([o + 3 * s, o + 3 * s, o + n - 3 * s, o + n - 3 * s], fill=RED, width=3 * s)
    d.line([o + n - 3 * s, o + 3 * s, o + 3 * s, o + n - 3 * s], fill=RED, width=3 * s)


def icon_finish(d, o, n, s):
    d.line([o + 2 * s, o + 10 * s, o + 8 * s, o + 16 * s], fill=GREEN, width=3 * s)
    d.line([o + 8 * s, o + 16 * s, o + n - 1 * s, o + 4 * s], fill=GREEN, width=3 * s)


FACES = {
    "Rectangle": icon_rectangle, "Circle": icon_circle, "arrow": icon_arrow, "Brush": icon_brush,
    "Mosaic": icon_mosaic, "Text": icon_text, "Undo": icon_undo, "Save": icon_save,
    "Exit": icon_exit, "Finish": icon_finish,
}


def suffix(s):
    return "" if s == 1 else "_2x"


def draw_skin(s):
    sx = suffix(s)
    for name, fn in FACES.items():
        save(face(fn, s), f"{name}{sx}.png")
    # Hover and selected backgrounds of a 44 x 44 button.
    for name, colour in (("toolbar_btn_hover_bk", (255, 255, 255, 40)),
                         ("toolbar_btn_select_bk", (45, 151, 249, 110))):
        img = canvas(44 * s, 44 * s)
        ImageDraw.Draw(img).rounded_rectangle([2 * s, 2 * s, 42 * s - 1, 42 * s - 1], radius=4 * s,
                                              fill=colour)
        save(img, f"{name}{sx}.png")
    # Size dots, 24 x 24.
    for name, r in (("point_small", 2), ("point_middle", 4), ("point_big", 6)):
        img = canvas(24 * s, 24 * s)
        c = 12 * s
        ImageDraw.Draw(img).ellipse([c - r * s, c - r * s, c + r * s - 1, c + r * s - 1], fill=WHITE)
        save(img, f"{name}{sx}.png")
    # Combo drop-down faces, 70 x 24.
    for name, bg in (("dropdown_normal", (60, 60, 64, 255)), ("dropdown_hover", (80, 80, 86, 255))):
        img = canvas(70 * s, 24 * s)
        d = ImageDraw.Draw(img)
        d.rectangle([0, 0, 70 * s - 1, 24 * s - 1], fill=bg, outline=(110, 110, 116, 255))
        ax = 58 * s
        d.polygon([(ax - 4 * s, 10 * s), (ax + 4 * s, 10 * s), (ax, 15 * s)], fill=WHITE)
        save(img, f"{name}{sx}.png")
    # "Blur" label: a soft dot beside a sharp one, 40 x 24.
    img = canvas(40 * s, 24 * s)
    d = ImageDraw.Draw(img)
    for i, a in enumerate((60, 120, 255)):
        d.ellipse([(4 + i * 11) * s, 8 * s, (12 + i * 11) * s, 16 * s], fill=(235, 235, 235, a))
    save(img, f"Blur_text{sx}.png")
    # Slider track (210 x 6), its filled part and the thumb (12 x 12).
    img = canvas(210 * s, 6 * s)
    ImageDraw.Draw(img).rounded_rectangle([0, 0, 210 * s - 1, 6 * s - 1], radius=3 * s,
                                          fill=(90, 90, 96, 255))
    save(img, f"SliderBar{sx}.png")
    img = canvas(210 * s, 6 * s)
    ImageDraw.Draw(img).rounded_rectangle([0, 0, 210 * s - 1, 6 * s - 1], radius=3 * s, fill=BLUE)
    save(img, f"Slider_fore{sx}.png")
    img = canvas(12 * s, 12 * s)
    ImageDraw.Draw(img).ellipse([0, 0, 12 * s - 1, 12 * s - 1], fill=BLUE, outline=WHITE)
    save(img, f"Slider_blue{sx}.png")
    for name, colour in (("scrollbar_normal", (120, 120, 126, 255)), ("scrollbar_hot", (160, 160, 166, 255))):
        img = canvas(6 * s, 30 * s)
        ImageDraw.Draw(img).rounded_rectangle([0, 0, 6 * s - 1, 30 * s - 1], radius=3 * s, fill=colour)
        save(img, f"{name}{sx}.png")


# ---- magnifier frame --------------------------------------------------------
def magnifier(s):
    W, H = 118 * s, 148 * s
    img = canvas(W, H)
    d = ImageDraw.Draw(img)
    panel = (86, 87, 89, 255)
    # Dark body with corners cut on a curve; the zoom area is cut out below.
    d.rounded_rectangle([0, 0, W - 1, H - 1], radius=6 * s, fill=panel)
    zx, zy, zw, zh = 5 * s, 3 * s, W - 10 * s, H - 50 * s
    d.rectangle([zx, zy, zx + zw - 1, zy + zh - 1], fill=(0, 0, 0, 0))
    # Thin white border around the zoom.
    d.rectangle([zx - 1, zy - 1, zx + zw, zy + zh], outline=(255, 255, 255, 255), width=1)
    d.rectangle([zx, zy, zx + zw - 1, zy + zh - 1], fill=(0, 0, 0, 0))
    # Half-transparent blue cross-hair through the zoom's centre.
    cx, cy = zx + zw // 2, zy + zh // 2
    hair = (45, 151, 249, 128)
    lw = 2 * s
    d.rectangle([zx, cy - lw // 2, zx + zw - 1, cy - lw // 2 + lw - 1], fill=hair)
    d.rectangle([cx - lw // 2, zy, cx - lw // 2 + lw - 1, cy - lw // 2 - 1], fill=hair)
    d.rectangle([cx - lw // 2, cy - lw // 2 + lw, cx - lw // 2 + lw - 1, zy + zh - 1], fill=hair)
    img.save(os.path.join(RES, f"magnifier{suffix(s)}.png"), optimize=True)


# ---- cursors ----------------------------------------------------------------
def write_cur(img, hot, path):
    """One 32 x 32 32-bit image in a .cur file (DIB with an AND mask)."""
    w, h = img.size
    xor = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = img.getpixel((x, y))
            xor += bytes((b, g, r, a))
    row = ((w + 31) // 32) * 4
    andmask = bytearray()
    for y in range(h - 1, -1, -1):
        bits = bytearray(row)
        for x in range(w):
            if img.getpixel((x, y))[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        andmask += bits
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(xor) + len(andmask), 0, 0, 0, 0)
    data = header + bytes(xor) + bytes(andmask)
    out = struct.pack("<HHH", 0, 2, 1)
    out += struct.pack("<BBBBHHII", w, h, 0, 0, hot[0], hot[1], len(data), 6 + 16)
    with open(path, "wb") as f:
        f.write(out + data)


def outlined(draw_fn):
    """Draws a shape black, widened, then white on top: readable on any screen."""
    img = canvas(32, 32)
    d = ImageDraw.Draw(img)
    draw_fn(d, (0, 0, 0, 255), 3)
    draw_fn(d, (255, 255, 255, 255), 1)
    return img


def double_arrow(p, q):
    def fn(d, colour, width):
        d.line([p, q], fill=colour, width=width)
        for a, b in ((p, q), (q, p)):
            vx, vy = b[0] - a[0], b[1] - a[1]
            n = max(abs(vx), abs(vy))
            ux, uy = vx / n, vy / n
            # arrow head at a, pointing away from b
            px, py = -uy, ux
            tip = a
            base = (a[0] + ux * 5, a[1] + uy * 5)
            pts = [tip, (base[0] + px * 4, base[1] + py * 4), (base[0] - px * 4, base[1] - py * 4)]
            d.polygon(pts, fill=colour, outline=colour)
    return fn


def cursors():
    # 102: thin cross-hair 21 x 21, hot spot at its centre.
    img = canvas(32, 32)
    d = ImageDraw.Draw(img)
    d.line([(0, 10), (20, 10)], fill=(0, 0, 0, 255))
    d.line([(10, 0), (10, 20)], fill=(0, 0, 0, 255))
    d.point((10, 10), fill=(255, 255, 255, 255))
    write_cur(img, (10, 10), os.path.join(RES, "cross.cur"))
    # 132: multi-coloured arrow, hot spot at the tip.
    img = canvas(32, 32)
    d = ImageDraw.Draw(img)
    pts = [(0, 0), (0, 17), (4, 13), (7, 20), (10, 19), (7, 12), (12, 12)]
    d.polygon(pts, fill=(45, 151, 249, 255), outline=(0, 0, 0, 255))
    d.polygon([(2, 4), (2, 12), (6, 9)], fill=(255, 200, 40, 255))
    write_cur(img, (0, 0), os.path.join(RES, "arrow.cur"))
    # 133: four-way move arrow.
    img = outlined(lambda d, c, w: (double_arrow((15, 2), (15, 28))(d, c, w),
                                    double_arrow((2, 15), (28, 15))(d, c, w)))
    write_cur(img, (15, 15), os.path.join(RES, "move.cur"))
    # 134: top-right to bottom-left; 135: top-left to bottom-right.
    write_cur(outlined(double_arrow((25, 5), (5, 25))), (15, 15), os.path.join(RES, "size_nesw.cur"))
    write_cur(outlined(double_arrow((5, 5), (25, 25))), (15, 15), os.path.join(RES, "size_nwse.cur"))
    # 136: horizontal; 137: vertical.
    write_cur(outlined(double_arrow((2, 15), (28, 15))), (15, 15), os.path.join(RES, "size_we.cur"))
    write_cur(outlined(double_arrow((15, 2), (15, 28))), (15, 15), os.path.join(RES, "size_ns.cur"))
    # 151, 152, 153: mosaic circles about 31, 15 and 8 pixels across.
    for name, dia in (("mosaic_big", 31), ("mosaic_middle", 15), ("mosaic_small", 8)):
        img = canvas(32, 32)
        d = ImageDraw.Draw(img)
        c = 15
        r0 = dia // 2
        d.ellipse([c - r0, c - r0, c - r0 + dia - 1, c - r0 + dia - 1], outline=(0, 0, 0, 255))
        if dia > 4:
            d.ellipse([c - r0 + 1, c - r0 + 1, c - r0 + dia - 2, c - r0 + dia - 2],
                      outline=(255, 255, 255, 255))
        write_cur(img, (c, c), os.path.join(RES, f"{name}.cur"))


# ---- toolbar_2x.xml: every size of toolbar.xml doubled, "_2x" pictures ------
SIZE_ATTRS = ("size", "roundcorner", "width", "height", "inset", "padding", "childpadding",
              "textpadding", "thumbsize", "dropboxsize", "bordersize")


def double_layout():
    src = open(os.path.join(SKIN, "toolbar.xml"), encoding="utf-8").read()

    def numbers(m):
        return m.group(1) + '="' + re.sub(r"-?\d+", lambda n: str(int(n.group(0)) * 2), m.group(2)) + '"'

    out = re.sub(r'\b(' + "|".join(SIZE_ATTRS) + r')="([^"]*)"', numbers, src)
    out = re.sub(r"(\w+)\.png", r"\1_2x.png", out)
    # Default attribute lists hold their sizes escaped.
    out = re.sub(r"width=&quot;(\d+)&quot;", lambda m: "width=&quot;%d&quot;" % (int(m.group(1)) * 2), out)
    with open(os.path.join(SKIN, "toolbar_2x.xml"), "w", encoding="utf-8") as f:
        f.write(out)


def main():
    os.makedirs(SKIN, exist_ok=True)
    os.makedirs(RES, exist_ok=True)
    for s in (1, 2):
        draw_skin(s)
        magnifier(s)
    cursors()
    double_layout()


if __name__ == "__main__":
    main()

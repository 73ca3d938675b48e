#!/usr/bin/python3
"""Draws the viewer's skin images into ../skin (each at 1x and as name_2x at
double size) and the window icon into ../win/res.

Run with Debian's python3 and python3-pil:  /usr/bin/python3 make_skin_images.py
The outputs are committed; rerun after changing a drawing here.
"""
import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SKIN = os.path.join(HERE, "..", "skin")
RES = os.path.join(HERE, "..", "win", "res")

WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
NORMAL = (0xD8, 0xD8, 0xD8, 255)
HOT = (255, 255, 255, 255)
DISABLED = (0x66, 0x66, 0x66, 255)
BLUE = (0x2F, 0x9B, 0xFF, 255)
SS = 4  # supersampling for smooth edges


class Pen:
    """Draws in a w x h box at unit scale; k is the output scale (1 or 2)."""

    def __init__(self, w, h, k, bg=CLEAR):
        self.w, self.h, self.k = w, h, k
        self.f = SS * k
        self.img = Image.new("RGBA", (w * self.f, h * self.f), bg)
        self.d = ImageDraw.Draw(self.img)

    def p(self, *v):
        return [x * self.f for x in v]

    def line(self, pts, color, width=2):
        self.d.line(self.p(*pts), fill=color, width=int(width * self.f), joint="curve")

    def ellipse(self, box, color=None, outline=None, width=1):
        self.d.ellipse(self.p(*box), fill=color, outline=outline, width=int(width * self.f))

    def rect(self, box, color=None, outline=None, width=1, radius=0):
        self.d.rounded_rectangle(self.p(*box), radius=radius * self.f, fill=color, outline=outline,
                                 width=int(width * self.f))

    def poly(self, pts, color):
        self.d.polygon(self.p(*pts), fill=color)

    def arc(self, box, start, end, color, width=2):
        self.d.arc(self.p(*box), start, end, fill=color, width=int(width * self.f))

    def result(self):
        return self.img.resize((self.w * self.k, self.h * self.k), Image.LANCZOS)


# ---- toolbar and title icons (24 x 24 unless noted) -------------------------

def icon_preview(p, c):
    for y in (5, 13):
        for x in (3, 13):
            p.rect((x, y, x + 8, y + 6), outline=c, width=1.6, radius=1)


def icon_play(p, c):
    p.ellipse((2.5, 2.5, 21.5, 21.5), outline=c, width=1.8)
    p.poly((10, 7.5, 17, 12, 10, 16.5), c)


def icon_rotate(p, c, clockwise):
    if clockwise:
        p.arc((4, 5, 20, 21), 180, 360, c, 2)
        p.arc((4, 5, 20, 21), 20, 180, c, 2)
        p.poly((16, 2, 22, 8.5, 14.5, 10), c)
    else:
        p.arc((4, 5, 20, 21), 180, 360, c, 2)
        p.arc((4, 5, 20, 21), 0, 160, c, 2)
        p.poly((8, 2, 2, 8.5, 9.5, 10), c)


def icon_zoom(p, c, plus):
    p.ellipse((3, 3, 17, 17), outline=c, width=2)
    p.line((15, 15, 21, 21), c, 2.6)
    p.line((6.5, 10, 13.5, 10), c, 2)
    if plus:
        p.line((10, 6.5, 10, 13.5), c, 2)


def icon_download(p, c):
    p.line((12, 3, 12, 15), c, 2)
    p.line((7, 10, 12, 15, 17, 10), c, 2)
    p.line((4, 15, 4, 20, 20, 20, 20, 15), c, 2)


def icon_send(p, c):
    p.line((3, 11, 21, 3, 15, 21, 11, 13, 3, 11), c, 1.8)
    p.line((11, 13, 21, 3), c, 1.6)


def icon_origin(p, c):
    # "1:1" inside a frame: the picture at its own size.
    p.rect((2, 4, 36, 20), outline=c, width=1.6, radius=2)
    for x in (10, 26):
        p.line((x - 2, 9, x, 7.5, x, 16.5), c, 1.8)
    p.ellipse((17.2, 9.2, 18.8, 10.8), c)
    p.ellipse((17.2, 13.2, 18.8, 14.8), c)


def arrow(p, c, left, size):
    cx, cy = size / 2, size / 2
    d = size * 0.18
    if left:
        p.line((cx + d * 0.6, cy - 2 * d, cx - d * 0.9, cy, cx + d * 0.6, cy + 2 * d), c, size / 12)
    else:
        p.line((cx - d * 0.6, cy - 2 * d, cx + d * 0.9, cy, cx - d * 0.6, cy + 2 * d), c, size / 12)


def title_min(p, c):
    p.line((3, 8, 13, 8), c, 1.4)


def title_max(p, c):
    p.rect((3, 3, 13, 13), outline=c, width=1.4)


def title_restore(p, c):
    p.rect((3, 5.5, 10.5, 13), outline=c, width=1.3)
    p.line((5.5, 5.5, 5.5, 3, 13, 3, 13, 10.5, 10.5, 10.5), c, 1.3)


def title_close(p, c):
    p.line((3.5, 3.5, 12.5, 12.5), c, 1.5)
    p.line((12.5, 3.5, 3.5, 12.5), c, 1.5)


def title_pause(p, c):
    p.line((3, 3, 3, 13), c, 2)
    p.line((7, 3, 7, 13), c, 2)


def make(w, h, k, fn, color, *args):
    p = Pen(w, h, k)
    fn(p, color, *args)
    return p.result()


# ---- pictures ---------------------------------------------------------------

def tip_bk(k):
    p = Pen(150, 150, k)
    p.rect((0, 0, 150, 150), color=(0x20, 0x20, 0x20, 0xE6), radius=10)
    return p.result()


def tip_icon(k, kind):
    p = Pen(50, 50, k)
    color = {"ok": (0x2E, 0xC2, 0x6A, 255), "warn": (0xFF, 0xA7, 0x26, 255), "error": (0xF0, 0x4B, 0x4B, 255)}[kind]
    p.ellipse((3, 3, 47, 47), color)
    if kind == "ok":
        p.line((14, 25, 22, 33, 36, 17), WHITE, 4)
    elif kind == "warn":
        p.line((25, 12, 25, 29), WHITE, 4.5)
        p.ellipse((22.5, 33, 27.5, 38), WHITE)
    else:
        p.line((17, 17, 33, 33), WHITE, 4.5)
        p.line((33, 17, 17, 33), WHITE, 4.5)
    return p.result()


def error404(k):
    p = Pen(200, 150, k)
    grey = (0x77, 0x77, 0x77, 255)
    p.rect((40, 20, 160, 110), outline=grey, width=3, radius=6)
    p.poly((52, 98, 85, 60, 105, 82, 120, 68, 148, 98), grey)
    p.ellipse((120, 34, 136, 50), grey)
    # a crack through the frame: the picture did not load
    p.line((96, 18, 88, 50, 104, 70, 94, 112), (0, 0, 1, 255), 5)
    for i, x in enumerate((70, 92, 114)):  # "404" as three blocks of dots
        p.rect((x, 122, x + 16, 136), color=grey, radius=3)
    return p.result()


def loader_frames(k, n=12):
    frames = []
    for i in range(n):
        p = Pen(50, 50, k, bg=(0, 0, 1, 255))
        for j in range(n):
            a = 2 * math.pi * j / n - math.pi / 2
            fade = ((i - j) % n) / (n - 1)
            level = int(255 * (1.0 - 0.75 * fade))
            x, y = 25 + 17 * math.cos(a), 25 + 17 * math.sin(a)
            p.ellipse((x - 3, y - 3, x + 3, y + 3), (level, level, level, 255))
        frames.append(p.result().convert("RGB"))
    return frames


def save_gif(frames, path):
    pal = [f.convert("P", palette=Image.ADAPTIVE, colors=64) for f in frames]
    pal[0].save(path, save_all=True, append_images=pal[1:], duration=80, loop=0)


def menu_copy(p, c):
    p.rect((8, 4, 20, 17), outline=c, width=1.6, radius=1.5)
    p.rect((4, 8, 16, 21), color=WHITE, outline=c, width=1.6, radius=1.5)


def menu_face(p, c):
    p.ellipse((3, 3, 21, 21), outline=c, width=1.6)
    p.ellipse((8, 8.5, 10, 10.5), c)
    p.ellipse((14, 8.5, 16, 10.5), c)
    p.arc((7.5, 9, 16.5, 17.5), 20, 160, c, 1.6)


def menu_save(p, c):
    p.rect((4, 4, 20, 20), outline=c, width=1.6, radius=1.5)
    p.rect((8, 4, 16, 9), outline=c, width=1.4)
    p.rect((7, 13, 17, 20), outline=c, width=1.4)


def all_images(k):
    out = {}
    tool = {
        "tool_preview": (24, 24, icon_preview, ()),
        "tool_play": (24, 24, icon_play, ()),
        "tool_rotate_left": (24, 24, icon_rotate, (False,)),
        "tool_rotate_right": (24, 24, icon_rotate, (True,)),
        "tool_enlarge": (24, 24, icon_zoom, (True,)),
        "tool_makesmall": (24, 24, icon_zoom, (False,)),
        "tool_download": (24, 24, icon_download, ()),
        "tool_send": (24, 24, icon_send, ()),
        "tool_origin": (38, 24, icon_origin, ()),
    }
    for name, (w, h, fn, args) in tool.items():
        out[name + ".png"] = make(w, h, k, fn, NORMAL, *args)
        out[name + "_h.png"] = make(w, h, k, fn, HOT, *args)
        out[name + "_d.png"] = make(w, h, k, fn, DISABLED, *args)
    out["tool_preview_s.png"] = make(24, 24, k, icon_preview, BLUE)
    for name, fn in (("title_min", title_min), ("title_max", title_max), ("title_restore", title_restore),
                     ("title_close", title_close), ("title_pause", title_pause)):
        w = 10 if name == "title_pause" else 16
        out[name + ".png"] = make(w, 16, k, fn, NORMAL)
        out[name + "_h.png"] = make(w, 16, k, fn, HOT)
    out["side_prev.png"] = make(40, 40, k, arrow, NORMAL, True, 40)
    out["side_next.png"] = make(40, 40, k, arrow, NORMAL, False, 40)
    out["strip_prev.png"] = make(24, 24, k, arrow, NORMAL, True, 24)
    out["strip_next.png"] = make(24, 24, k, arrow, NORMAL, False, 24)
    out["strip_prev_h.png"] = make(24, 24, k, arrow, HOT, True, 24)
    out["strip_next_h.png"] = make(24, 24, k, arrow, HOT, False, 24)
    out["tip_bk.png"] = tip_bk(k)
    for kind in ("ok", "warn", "error"):
        out["tip_%s.png" % kind] = tip_icon(k, kind)
    out["error404.png"] = error404(k)
    menu_ink = (0x55, 0x55, 0x55, 255)
    out["copy.png"] = make(24, 24, k, menu_copy, menu_ink)
    out["face.png"] = make(24, 24, k, menu_face, menu_ink)
    out["save.png"] = make(24, 24, k, menu_save, menu_ink)
    return out


def window_icon():
    p = Pen(64, 64, 4)
    p.rect((2, 6, 62, 58), color=(0x2F, 0x9B, 0xFF, 255), radius=8)
    p.rect((8, 12, 56, 52), color=WHITE, radius=3)
    p.poly((12, 48, 28, 26, 38, 38, 44, 31, 52, 48), (0x2F, 0x9B, 0xFF, 255))
    p.ellipse((40, 16, 48, 24), (0xFF, 0xB3, 0x00, 255))
    return p.result()


def main():
    os.makedirs(SKIN, exist_ok=True)
    os.makedirs(RES, exist_ok=True)
    for k, suffix in ((1, ""), (2, "_2x")):
        for name, img in all_images(k).items():
            base, ext = os.path.splitext(name)
            img.save(os.path.join(SKIN, base + suffix + ext), optimize=True)
        save_gif(loader_frames(k), os.path.join(SKIN, "loader" + suffix + ".gif"))
    window_icon().save(os.path.join(RES, "pictoscope.ico"),
                       sizes=[(16, 16), (24, 24), (32, 32), (48, 48), (64, 64), (256, 256)])


if __name__ == "__main__":
    main()

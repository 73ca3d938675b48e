#!/usr/bin/python3
"""Draws the search dialog's images into ../skin/img (each also at double size).

Run with Debian's python3 and python3-pil:  /usr/bin/python3 make_skin_images.py
The outputs are committed; rerun after changing a drawing here.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
IMG = os.path.join(HERE, "..", "skin", "img")

CLEAR = (0, 0, 0, 0)
WHITE = (255, 255, 255, 255)
BOX = (0xF6, 0xF6, 0xF6, 255)
FRAME = (0xD8, 0xD8, 0xD8, 255)
GREY = (0x99, 0x99, 0x99, 255)
LIGHT = (0xC8, 0xC8, 0xC8, 255)
ORANGE = (0xFF, 0x8C, 0x00, 255)
BLUE = (0x2D, 0x8C, 0xF0, 255)
GREEN = (0x19, 0xBE, 0x6B, 255)
RED = (0xED, 0x40, 0x14, 255)
PURPLE = (0x8E, 0x5C, 0xD9, 255)
SS = 4  # supersampling for smooth edges

FONT_PATHS = ["/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
              "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"]


def font(px):
    for p in FONT_PATHS:
        if os.path.exists(p):
            return ImageFont.truetype(p, int(round(px)))
    return ImageFont.load_default()


class Pic:
    """A drawing in 100 % coordinates, rendered at a scale with supersampling."""

    def __init__(self, w, h, scale, fill=CLEAR):
        self.w, self.h, self.k = w, h, scale * SS
        self.img = Image.new("RGBA", (w * self.k, h * self.k), fill)
        self.d = ImageDraw.Draw(self.img)

    def p(self, *v):
        return [x * self.k for x in v]

    def rrect(self, x0, y0, x1, y1, r, fill=None, outline=None, width=1):
        self.d.rounded_rectangle(self.p(x0, y0, x1, y1), radius=r * self.k, fill=fill, outline=outline,
                                 width=max(1, int(width * self.k)))

    def ellipse(self, x0, y0, x1, y1, fill=None, outline=None, width=1):
        self.d.ellipse(self.p(x0, y0, x1, y1), fill=fill, outline=outline, width=max(1, int(width * self.k)))

    def line(self, pts, fill, width=1):
        self.d.line(self.p(*pts), fill=fill, width=max(1, int(width * self.k)), joint="curve")

    def text(self, x, y, s, px, fill):
        f = font(px * self.k)
        self.d.text((x * self.k, y * self.k), s, font=f, fill=fill, anchor="mm")

    def done(self):
        return self.img.resize((self.w * self.k // SS, self.h * self.k // SS), Image.LANCZOS)


def save(name, draw):
    """draw(scale) -> Image; writes name.png and name_2x.png."""
    path = os.path.join(IMG, name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    draw(1).save(path)
    draw(2).save(os.path.join(IMG, name + "_2x.png"))


def magnifier(pic, cx, cy, r, colour):
    pic.ellipse(cx - r, cy - r, cx + r, cy + r, outline=colour, width=2)
    a = r * 0.72
    pic.line((cx + a, cy + a, cx + a + r * 0.7, cy + a + r * 0.7), colour, 2.4)


def search_field(pic, top, bottom):
    # The rounded grey field with a magnifier, as both states show it; the
    # edit's text line sits at 26..51.
    pic.rrect(14, top, 513, bottom, 8, fill=BOX, outline=FRAME)
    magnifier(pic, 38, (top + bottom) / 2, 8, GREY)


def search_box(scale):
    pic = Pic(528, 78, scale, WHITE)
    search_field(pic, 12, 66)
    return pic.done()


def search_view(scale):
    pic = Pic(528, 448, scale, WHITE)
    search_field(pic, 14, 60)  # the category options start below, at 60
    pic.rrect(0, 0, 527, 447, 0, outline=FRAME)
    return pic.done()


def category(kind, state):
    colour = {"normal": GREY, "hot": (0x55, 0x55, 0x55, 255), "select": ORANGE}[state]

    def draw(scale):
        pic = Pic(32, 40, scale)
        if state == "select":
            pic.line((4, 38, 28, 38), ORANGE, 2)
        cx, cy = 16, 17
        if kind == "member":
            pic.ellipse(11, 7, 21, 17, outline=colour, width=2)
            pic.d.arc(pic.p(6, 18, 26, 36), 180, 360, fill=colour, width=2 * pic.k)
        elif kind == "task":
            pic.rrect(8, 8, 24, 27, 2, outline=colour, width=2)
            pic.line((11, 17, 15, 21, 21, 13), colour, 2)
        elif kind == "calendar":
            pic.rrect(7, 9, 25, 27, 2, outline=colour, width=2)
            pic.line((7, 14, 25, 14), colour, 2)
            pic.line((12, 6, 12, 11), colour, 2)
            pic.line((20, 6, 20, 11), colour, 2)
        elif kind == "note":
            pic.rrect(9, 7, 23, 27, 2, outline=colour, width=2)
            for y in (13, 18, 23):
                pic.line((12, y, 20, y), colour, 1.5)
        elif kind == "news":
            pic.rrect(7, 9, 25, 26, 2, outline=colour, width=2)
            pic.line((10, 14, 16, 14), colour, 2)
            pic.line((10, 19, 22, 19), colour, 1.5)
            pic.line((10, 23, 22, 23), colour, 1.5)
        elif kind == "file":
            pic.line((9, 8, 19, 8, 24, 13, 24, 27, 9, 27, 9, 8), colour, 2)
            pic.line((19, 8, 19, 13, 24, 13), colour, 1.5)
        _ = (cx, cy)
        return pic.done()
    return draw


def vscrollbar(scale):
    pic = Pic(4, 30, scale)
    pic.rrect(0, 0, 3.99, 29.99, 2, fill=LIGHT)
    return pic.done()


def searching(scale):
    pic = Pic(79, 79, scale)
    pic.ellipse(6, 6, 73, 73, fill=(0xF2, 0xF2, 0xF2, 255))
    magnifier(pic, 36, 36, 15, ORANGE)
    return pic.done()


def list_empty(scale):
    pic = Pic(80, 121, scale)
    pic.rrect(14, 10, 66, 72, 6, outline=LIGHT, width=2)
    pic.line((24, 28, 56, 28), LIGHT, 2)
    pic.line((24, 40, 56, 40), LIGHT, 2)
    pic.line((24, 52, 44, 52), LIGHT, 2)
    pic.text(40, 98, "无结果", 14, GREY)
    return pic.done()


def badge(colour, letter, size=18):
    def draw(scale):
        pic = Pic(size, size, scale)
        pic.rrect(0, 0, size - 0.01, size - 0.01, 3, fill=colour)
        pic.text(size / 2, size / 2, letter, size * 0.62, WHITE)
        return pic.done()
    return draw


def mask(colour):
    # A frame that rounds the 18 x 18 organisation avatar on the row's colour.
    def draw(scale):
        pic = Pic(18, 18, scale, colour)
        pic.rrect(0, 0, 17.99, 17.99, 4, fill=CLEAR)
        img = pic.done()
        return img
    return draw


STATUS = {
    "join": (BLUE, "+"), "toberead": (BLUE, "R"), "pending": (PURPLE, "?"), "doing": (GREEN, "D"),
    "doing_important": (ORANGE, "D"), "doing_urgent": (RED, "D"), "read": (GREY, "R"),
    "todo": (BLUE, "T"), "todo_important": (ORANGE, "T"), "todo_urgent": (RED, "T"),
    "reject": (RED, "x"), "timeout": (RED, "!"), "end": (GREY, "E"),
}


def status(colour, letter):
    def draw(scale):
        pic = Pic(24, 46, scale)
        pic.ellipse(1, 12, 23, 34, fill=colour)
        pic.text(12, 23, letter, 13, WHITE)
        return pic.done()
    return draw


FILE_TYPES = ["3gp", "4k", "7z", "1080p", "ai", "ape", "apk", "audio", "avi", "bat", "cad", "chm", "code",
              "css", "dmg", "doc", "docx", "document", "error", "exe", "fhd", "fla", "flv", "folder", "gif",
              "hd", "html", "img", "ipa", "iso", "jpeg", "jpg", "key", "log", "mkv", "mov", "mp3", "mp4",
              "msi", "mts", "multi_files", "music", "numbers", "origin", "pages", "pdf", "png", "ppt",
              "pptx", "psd", "rar", "raw", "rm", "rmvb", "sd", "srt", "ssa", "swf", "torrent", "txt",
              "unknown", "video", "wma", "wmv", "xls", "xlsx", "zip", "ass"]


def file_colour(name):
    groups = [({"doc", "docx", "document", "pages", "txt", "log", "chm"}, BLUE),
              ({"xls", "xlsx", "numbers"}, GREEN), ({"ppt", "pptx", "key"}, ORANGE),
              ({"pdf", "error"}, RED), ({"zip", "rar", "7z", "iso", "dmg", "multi_files"}, PURPLE),
              ({"jpeg", "jpg", "png", "gif", "img", "psd", "ai", "raw"}, (0x16, 0xA0, 0x85, 255))]
    for names, colour in groups:
        if name in names:
            return colour
    return (0x6C, 0x7A, 0x89, 255)


def file_type(name):
    def draw(scale):
        pic = Pic(26, 32, scale)
        if name == "folder":
            pic.rrect(1, 6, 25, 28, 2, fill=(0xF5, 0xB8, 0x2E, 255))
            pic.rrect(1, 3, 11, 9, 2, fill=(0xF5, 0xB8, 0x2E, 255))
            return pic.done()
        colour = file_colour(name)
        pic.d.polygon(pic.p(2, 1, 18, 1, 24, 7, 24, 31, 2, 31), fill=colour)
        pic.d.polygon(pic.p(18, 1, 24, 7, 18, 7), fill=(255, 255, 255, 110))
        label = name.upper()[:4]
        pic.text(13, 21, label, 7 if len(label) > 3 else 8, WHITE)
        return pic.done()
    return draw


def main():
    save("search_box", search_box)
    save("search_view", search_view)
    for kind in ("member", "task", "calendar", "note", "news", "file"):
        save(kind, category(kind, "normal"))
        save(kind + "_hot", category(kind, "hot"))
        save(kind + "_select", category(kind, "select"))
    save("vscrollbar", vscrollbar)
    save("search", searching)
    save("list_empty", list_empty)
    save("cross_company", badge(ORANGE, "外"))
    save("calendar_cross_company", badge(BLUE, "多"))
    save("mask_normal", mask(WHITE))
    save("mask_select", mask(ORANGE))
    for name, (colour, letter) in STATUS.items():
        save("status_" + name, status(colour, letter))
    for name in FILE_TYPES:
        save("file_type/" + name, file_type(name))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Draws the repair window's images into ../skin and its icon into ../win/res.

Run with Debian's python3 and python3-pil:  /usr/bin/python3 make_skin_images.py
The outputs are committed; rerun after changing a drawing here.
"""
import math
import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
SKIN = os.path.join(HERE, "..", "skin")
RES = os.path.join(HERE, "..", "win", "res")

GREEN = (0x00, 0xBB, 0x5D, 255)
GREEN_DARK = (0x0D, 0xA0, 0x55, 255)
ORANGE = (0xFF, 0x8C, 0x00, 255)
BLUE = (0x00, 0xAD, 0xFF, 255)
GREY = (0xB4, 0xB4, 0xB4, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)
SS = 4  # supersampling factor for smooth edges


def canvas(w, h):
    img = Image.new("RGBA", (w * SS, h * SS), CLEAR)
    return img, ImageDraw.Draw(img)


def done(img, w, h):
    return img.resize((w, h), Image.LANCZOS)


def s(*v):
    return [x * SS for x in v]


def background():
    w, h = 400, 515
    img = Image.new("RGBA", (w, h), WHITE)
    d = ImageDraw.Draw(img)
    # A soft green wash behind the title that fades into the white list area.
    for y in range(125):
        t = y / 124.0
        c = tuple(int(a + (b - a) * t) for a, b in zip((0xE6, 0xF8, 0xEE), (0xFF, 0xFF, 0xFF)))
        d.line([(0, y), (w, y)], fill=c + (255,))
    d.line([(24, 112), (w - 24, 112)], fill=(0xE8, 0xE8, 0xE8, 255))
    d.rectangle([0, 0, w - 1, h - 1], outline=(0xD6, 0xD6, 0xD6, 255))
    return img


def repair_icon(size=64, height=63):
    img, d = canvas(size, height)
    r = min(size, height) / 2 - 1
    cx, cy = size / 2, height / 2
    d.ellipse(s(cx - r, cy - r, cx + r, cy + r), fill=GREEN)
    # A spanner: a ring with a notch, and a handle across to the lower left.
    d.line(s(cx - 14, cy + 14, cx + 5, cy - 5), fill=WHITE, width=9 * SS)
    d.ellipse(s(cx - 1, cy - 19, cx + 19, cy + 1), fill=WHITE)
    d.ellipse(s(cx + 4, cy - 14, cx + 14, cy - 4), fill=GREEN)
    d.polygon(s(cx + 9, cy - 9, cx + 22, cy - 22, cx + 22, cy - 9), fill=GREEN)
    d.ellipse(s(cx - 18, cy + 10, cx - 10, cy + 18), fill=WHITE)
    return done(img, size, height)


def checkbox(kind):
    img, d = canvas(16, 16)
    if kind == "normal":
        d.rounded_rectangle(s(1, 1, 15, 15), radius=2 * SS, fill=WHITE, outline=GREY, width=SS)
    elif kind == "hot":
        d.rounded_rectangle(s(1, 1, 15, 15), radius=2 * SS, fill=WHITE, outline=GREEN, width=SS)
    else:
        d.rounded_rectangle(s(1, 1, 15, 15), radius=2 * SS, fill=GREEN)
        d.line(s(4, 8.5, 7, 11.5, 12, 5), fill=WHITE, width=2 * SS, joint="curve")
    return done(img, 16, 16)


def close_button(color):
    img, d = canvas(16, 16)
    d.line(s(3, 3, 13, 13), fill=color, width=2 * SS)
    d.line(s(13, 3, 3, 13), fill=color, width=2 * SS)
    return done(img, 16, 16)


def status_icon(fixed):
    img, d = canvas(14, 14)
    d.ellipse(s(0, 0, 14, 14), fill=(0x36, 0xC3, 0x6F, 255) if fixed else ORANGE)
    if fixed:
        d.line(s(3.5, 7, 6, 9.8, 10.5, 4.5), fill=WHITE, width=int(1.8 * SS), joint="curve")
    else:
        d.line(s(7, 3, 7, 8.5), fill=WHITE, width=2 * SS)
        d.ellipse(s(6, 9.8, 8, 11.8), fill=WHITE)
    return done(img, 14, 14)


def spinner_frames(n=8):
    frames = []
    for k in range(n):
        img, d = canvas(16, 16)
        for i in range(n):
            a = 2 * math.pi * i / n
            fade = ((i - k) % n) / (n - 1)
            alpha = int(255 * (1.0 - 0.8 * fade))
            x, y = 8 + 5.5 * math.cos(a), 8 + 5.5 * math.sin(a)
            d.ellipse(s(x - 1.6, y - 1.6, x + 1.6, y + 1.6), fill=BLUE[:3] + (alpha,))
        frames.append(done(img, 16, 16))
    return frames


def save_gif(frames, path):
    # GIF has one transparent index only: flatten onto white, keep white as
    # the transparent colour so the row background shows through.
    pal = []
    for f in frames:
        bg = Image.new("RGBA", f.size, WHITE)
        bg.alpha_composite(f)
        p = bg.convert("RGB").convert("P", palette=Image.ADAPTIVE, colors=255)
        pal.append(p)
    pal[0].save(path, save_all=True, append_images=pal[1:], duration=80, loop=0, disposal=2)


def bar(color):
    img = Image.new("RGBA", (260, 4), color)
    return img


def main():
    os.makedirs(SKIN, exist_ok=True)
    os.makedirs(RES, exist_ok=True)
    out = {
        "bg.png": background(),
        "icon_repair.png": repair_icon(),
        "checkbox_unchecked_normal.png": checkbox("normal"),
        "checkbox_unchecked_pressed.png": checkbox("hot"),
        "checkbox_checked_pressed.png": checkbox("checked"),
        "popup_button_close_normal.png": close_button((0x99, 0x99, 0x99, 255)),
        "popup_button_close_hover.png": close_button((0x55, 0x55, 0x55, 255)),
        "popup_button_close_pressed.png": close_button((0x22, 0x22, 0x22, 255)),
        "icon_no_fixed.png": status_icon(False),
        "icon_fixed.png": status_icon(True),
        "empty_bg.png": bar((0xE5, 0xE5, 0xE5, 255)),
        "full_bg.png": bar(GREEN),
    }
    for name, img in out.items():
        img.save(os.path.join(SKIN, name), optimize=True)
    save_gif(spinner_frames(), os.path.join(SKIN, "repairing.gif"))
    icon = repair_icon(256, 256)
    icon.save(os.path.join(RES, "fixbrowser.ico"), sizes=[(16, 16), (24, 24), (32, 32), (48, 48), (64, 64), (256, 256)])


if __name__ == "__main__":
    main()

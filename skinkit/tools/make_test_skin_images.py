#!/usr/bin/python3
"""Draws the images of the skin kit's test skin at 100 % and 200 % ("_2x").

Run with Debian's python3 (python3-pil):
    /usr/bin/python3 skinkit/tools/make_test_skin_images.py skinkit/tests/skin
The images are committed; run again after changing a drawing.
"""
import os
import sys

from PIL import Image, ImageDraw

SS = 4  # supersampling for smooth edges


def canvas(w, h, s, bg=(0, 0, 0, 0)):
    img = Image.new("RGBA", (w * s * SS, h * s * SS), bg)
    return img, ImageDraw.Draw(img), s * SS


def finish(img, w, h, s):
    return img.resize((w * s, h * s), Image.LANCZOS)


def save(folder, name, draw_fn, w, h):
    base, ext = os.path.splitext(name)
    for s, suffix in ((1, ""), (2, "_2x")):
        img = draw_fn(w, h, s)
        img.save(os.path.join(folder, base + suffix + ext))


def background(w, h, s):
    img, d, k = canvas(w, h, s, (255, 255, 255, 255))
    # Soft green band at the top, white below.
    for y in range(0, 120 * k):
        t = y / (120 * k)
        c = (int(232 + 23 * t), int(247 + 8 * t), int(238 + 17 * t), 255)
        d.line([(0, y), (w * k, y)], fill=c)
    d.line([(0, 120 * k), (w * k, 120 * k)], fill=(230, 230, 230, 255), width=k)
    return finish(img, w, h, s)


def checkbox(checked, hot):
    def draw(w, h, s):
        img, d, k = canvas(w, h, s)
        border = (0, 187, 93, 255) if (checked or hot) else (170, 170, 170, 255)
        fill = (0, 187, 93, 255) if checked else (255, 255, 255, 255)
        d.rounded_rectangle([k, k, (w - 1) * k, (h - 1) * k], radius=3 * k, fill=fill, outline=border, width=k)
        if checked:
            d.line([(4 * k, 8 * k), (7 * k, 11 * k), (12 * k, 5 * k)], fill=(255, 255, 255, 255), width=2 * k)
        return finish(img, w, h, s)
    return draw


def close_button(color, bg):
    def draw(w, h, s):
        img, d, k = canvas(w, h, s)
        if bg:
            d.ellipse([0, 0, w * k - 1, h * k - 1], fill=bg)
        m = 4 * k
        d.line([(m, m), (w * k - m, h * k - m)], fill=color, width=2 * k)
        d.line([(w * k - m, m), (m, h * k - m)], fill=color, width=2 * k)
        return finish(img, w, h, s)
    return draw


def status_icon(ok):
    def draw(w, h, s):
        img, d, k = canvas(w, h, s)
        col = (54, 195, 111, 255) if ok else (255, 140, 0, 255)
        d.ellipse([k, k, (w - 1) * k, (h - 1) * k], fill=col)
        white = (255, 255, 255, 255)
        if ok:
            d.line([(4 * k, 7 * k), (6 * k, 10 * k), (10 * k, 4 * k)], fill=white, width=2 * k)
        else:
            d.line([(7 * k, 3 * k), (7 * k, 8 * k)], fill=white, width=2 * k)
            d.ellipse([6 * k, 9 * k, 8 * k, 11 * k], fill=white)
        return finish(img, w, h, s)
    return draw


def icon_square(color, mark):
    def draw(w, h, s):
        img, d, k = canvas(w, h, s)
        d.rounded_rectangle([2 * k, 2 * k, (w - 2) * k, (h - 2) * k], radius=4 * k, outline=color, width=2 * k)
        if mark == "copy":
            d.rectangle([7 * k, 7 * k, 15 * k, 17 * k], outline=color, width=2 * k)
        else:
            d.line([(12 * k, 6 * k), (12 * k, 15 * k)], fill=color, width=2 * k)
            d.line([(8 * k, 12 * k), (12 * k, 16 * k), (16 * k, 12 * k)], fill=color, width=2 * k)
        return finish(img, w, h, s)
    return draw


def avatar(w, h, s):
    img, d, k = canvas(w, h, s)
    d.ellipse([0, 0, w * k - 1, h * k - 1], fill=(66, 133, 244, 255))
    d.ellipse([w * k * 0.32, h * k * 0.18, w * k * 0.68, h * k * 0.54], fill=(255, 255, 255, 255))
    d.pieslice([w * k * 0.18, h * k * 0.58, w * k * 0.82, h * k * 1.2], 180, 360, fill=(255, 255, 255, 255))
    return finish(img, w, h, s)


def thumb(w, h, s):
    img, d, k = canvas(w, h, s)
    d.ellipse([k, k, (w - 1) * k, (h - 1) * k], fill=(255, 255, 255, 255), outline=(30, 144, 255, 255), width=2 * k)
    return finish(img, w, h, s)


def spinner_gif(folder, name, size, frames=8, delay_ms=80):
    base, ext = os.path.splitext(name)
    for s, suffix in ((1, ""), (2, "_2x")):
        imgs = []
        for f in range(frames):
            img, d, k = canvas(size, size, s, (255, 255, 255, 255))
            cx = cy = size * k / 2
            for i in range(8):
                import math
                a = (i / 8.0) * 2 * math.pi
                r = size * k * 0.36
                x, y = cx + r * math.cos(a), cy + r * math.sin(a)
                shade = 230 - int(200 * (((i - f) % 8) / 7.0))
                rr = size * k * 0.09
                d.ellipse([x - rr, y - rr, x + rr, y + rr], fill=(shade, shade + (255 - shade) // 3, 255, 255))
            imgs.append(finish(img, size, size, s).convert("P", palette=Image.ADAPTIVE))
        imgs[0].save(os.path.join(folder, base + suffix + ext), save_all=True, append_images=imgs[1:],
                     duration=delay_ms, loop=0)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(folder, exist_ok=True)
    save(folder, "bg.png", background, 400, 300)
    save(folder, "checkbox_unchecked_normal.png", checkbox(False, False), 16, 16)
    save(folder, "checkbox_unchecked_pressed.png", checkbox(False, True), 16, 16)
    save(folder, "checkbox_checked_pressed.png", checkbox(True, False), 16, 16)
    save(folder, "close_normal.png", close_button((150, 150, 150, 255), None), 16, 16)
    save(folder, "close_hover.png", close_button((255, 255, 255, 255), (232, 17, 35, 255)), 16, 16)
    save(folder, "close_pressed.png", close_button((255, 255, 255, 255), (180, 10, 25, 255)), 16, 16)
    save(folder, "icon_fixed.png", status_icon(True), 14, 14)
    save(folder, "icon_no_fixed.png", status_icon(False), 14, 14)
    save(folder, "copy.png", icon_square((80, 80, 80, 255), "copy"), 24, 24)
    save(folder, "save.png", icon_square((80, 80, 80, 255), "save"), 24, 24)
    save(folder, "avatar.png", avatar, 32, 32)
    save(folder, "thumb.png", thumb, 14, 14)
    spinner_gif(folder, "repairing.gif", 16)


if __name__ == "__main__":
    main()

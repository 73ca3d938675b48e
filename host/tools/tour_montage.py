#!/usr/bin/python3
"""Draws one picture of a tour page: every step's first screenshot as a tile
with its number, title and outcome, in the page's order.

    host/tools/tour_montage.py <artifacts/tour folder> <out.png> [columns]

Reads index.html (the page the tour writes) and the pictures beside it.
Needs python3-pil.
"""
import html
import os
import re
import sys

from PIL import Image, ImageDraw, ImageFont

TILE_W, TILE_H, PAD, TEXT_H = 420, 300, 14, 40
COLOURS = {"passed": (34, 160, 34), "FAILED": (210, 34, 34), "skipped": (150, 150, 150)}


def font(size):
    for path in ("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
                 "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"):
        if os.path.exists(path):
            return ImageFont.truetype(path, size)
    return ImageFont.load_default()


def read_steps(folder):
    page = open(os.path.join(folder, "index.html"), encoding="utf-8").read()
    steps = []
    for block in re.findall(r'<div class="step [a-z]+" id="step\d+">(.*?)</div>\n(?=<div class="step|</body>)',
                            page, re.S):
        head = re.search(r"<h2>(.*?)<span class=\"outcome\">(.*?)</span></h2>", block, re.S)
        shots = re.findall(r'<img src="([^"]+)"', block)
        steps.append((html.unescape(head.group(1)), head.group(2), shots))
    heading = re.search(r"<h1>(.*?)</h1>", page)
    return (html.unescape(heading.group(1)) if heading else "tour"), steps


def main():
    folder, out = sys.argv[1], sys.argv[2]
    columns = int(sys.argv[3]) if len(sys.argv) > 3 else 4
    heading, steps = read_steps(folder)
    shown = [s for s in steps if s[2]]
    rows = (len(shown) + columns - 1) // columns
    width = columns * (TILE_W + PAD) + PAD
    height = 60 + rows * (TILE_H + TEXT_H + PAD) + PAD
    canvas = Image.new("RGB", (width, height), (244, 245, 247))
    draw = ImageDraw.Draw(canvas)
    draw.text((PAD, 16), heading, fill=(30, 30, 30), font=font(24))
    small = font(15)
    for i, (title, outcome, shots) in enumerate(shown):
        x = PAD + (i % columns) * (TILE_W + PAD)
        y = 60 + (i // columns) * (TILE_H + TEXT_H + PAD)
        draw.rectangle([x, y, x + TILE_W, y + TILE_H + TEXT_H], fill=(255, 255, 255))
        draw.rectangle([x, y, x + 5, y + TILE_H + TEXT_H], fill=COLOURS.get(outcome, (90, 90, 90)))
        picture = Image.open(os.path.join(folder, shots[-1])).convert("RGB")
        picture.thumbnail((TILE_W - 20, TILE_H - 10))
        canvas.paste(picture, (x + 12 + (TILE_W - 20 - picture.width) // 2, y + 6 + (TILE_H - 10 - picture.height) // 2))
        draw.text((x + 12, y + TILE_H + 8), title, fill=(30, 30, 30), font=small)
    canvas.save(out, optimize=True)
    print(out, canvas.size)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Draws the pictures the viewer's Windows tests answer the viewer with, into
../tests/win/pictures. Run with Debian's python3 and python3-pil; the outputs
are committed.

- quad.png         90 x 60: quadrants red, green / blue, white (upright)
- orient_<n>.jpg   the same picture stored turned for EXIF orientation n (1..8),
                   so a viewer that honours the orientation shows quad.png
- wide.png         600 x 400, for the window's first size
- tiny.png         20 x 10, for the zoom-in limit
- blue.png         200 x 100 plain blue, red.png plain red
- anim.gif         three 40 x 30 frames (red, green, blue) with delays 0, 200, 50 ms
"""
import os

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "tests", "win", "pictures")

RED, GREEN, BLUE, WHITE = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)


def quad(w=90, h=60):
    img = Image.new("RGB", (w, h))
    for (x, y), c in {(0, 0): RED, (1, 0): GREEN, (0, 1): BLUE, (1, 1): WHITE}.items():
        img.paste(c, (x * w // 2, y * h // 2, (x + 1) * w // 2, (y + 1) * h // 2))
    return img


# The stored picture for orientation n is the upright one turned back: a
# viewer applying n to it gets the upright picture again.
UNDO = {
    1: None,
    2: Image.Transpose.FLIP_LEFT_RIGHT,
    3: Image.Transpose.ROTATE_180,
    4: Image.Transpose.FLIP_TOP_BOTTOM,
    5: Image.Transpose.TRANSPOSE,
    6: Image.Transpose.ROTATE_90,
    7: Image.Transpose.TRANSVERSE,
    8: Image.Transpose.ROTATE_270,
}


def main():
    os.makedirs(OUT, exist_ok=True)
    up = quad()
    up.save(os.path.join(OUT, "quad.png"))
    for n, op in UNDO.items():
        stored = up if op is None else up.transpose(op)
        exif = Image.Exif()
        exif[0x0112] = n
        stored.save(os.path.join(OUT, "orient_%d.jpg" % n), quality=95, subsampling=0, exif=exif.tobytes())
    Image.new("RGB", (600, 400), (0x40, 0x80, 0xC0)).save(os.path.join(OUT, "wide.png"))
    Image.new("RGB", (20, 10), (255, 200, 0)).save(os.path.join(OUT, "tiny.png"))
    Image.new("RGB", (200, 100), BLUE).save(os.path.join(OUT, "blue.png"))
    Image.new("RGB", (200, 100), RED).save(os.path.join(OUT, "red.png"))
    frames = [Image.new("RGB", (40, 30), c) for c in (RED, GREEN, BLUE)]
    frames[0].save(os.path.join(OUT, "anim.gif"), save_all=True, append_images=frames[1:],
                   duration=[0, 200, 50], loop=0)


if __name__ == "__main__":
    main()

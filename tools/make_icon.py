#!/usr/bin/python3
"""Draws the programs' icons into desktop/icons/hicolor/<N>x<N>/apps/: vornichtml.png for the
formatter and tolmer.png for its help browser.

Run from anywhere: /usr/bin/python3 tools/make_icon.py
Needs Pillow (Debian package python3-pil). The results are committed; run this again only
after changing the picture here.

The formatter's icon is a sheet of paper with a folded corner whose lines are indented step by
step, as the formatter lays out a page: a blue tag at the start of each line, grey text after
it. The help browser's is the same sheet holding a page of text, with a blue "?" badge.
"""

import os

from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "desktop", "icons", "hicolor")

SIZES = (16, 24, 32, 48, 64, 128, 256)
SCALE = 4  # drawn this many times larger, then scaled down for smooth edges

NAVY = (0, 0, 128, 255)
PAPER = (255, 255, 255, 255)
FOLD = (200, 214, 240, 255)
TAG = (0, 70, 220, 255)
TEXT = (150, 150, 150, 255)
BADGE = (230, 110, 0, 255)

# (indent steps, tag length, text length) of each line, in 1/32 of the icon.
LINES = ((0, 5, 0), (1, 5, 9), (2, 4, 8), (2, 4, 6), (1, 6, 0))


def draw_sheet(draw, unit):
    """The sheet, its folded corner at the top right."""
    left, top, right, bottom, fold = 4, 1.5, 28, 30.5, 7
    outline = max(1, round(1.2 * unit))
    sheet = [(left, top), (right - fold, top), (right, top + fold), (right, bottom), (left, bottom)]
    draw.polygon([(x * unit, y * unit) for x, y in sheet], fill=PAPER, outline=NAVY, width=outline)
    corner = [(right - fold, top), (right - fold, top + fold), (right, top + fold)]
    draw.polygon([(x * unit, y * unit) for x, y in corner], fill=FOLD, outline=NAVY, width=outline)


def render(size, draw_content):
    """The sheet and what draw_content(draw, unit, box) puts on it, drawn SCALE times larger and
    scaled down to size."""
    big = size * SCALE
    unit = big / 32.0
    image = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)

    def box(x0, y0, x1, y1):
        return [round(x0 * unit), round(y0 * unit), round(x1 * unit), round(y1 * unit)]

    draw_sheet(draw, unit)
    draw_content(draw, unit, box)
    return image.resize((size, size), Image.LANCZOS)


def formatter_content(draw, unit, box):
    # The indented lines: a tag, then text.
    y = 10.5
    for steps, tag, text in LINES:
        x = 7 + steps * 3
        draw.rounded_rectangle(box(x, y, x + tag, y + 2.4), radius=unit, fill=TAG)
        if text:
            draw.rounded_rectangle(box(x + tag + 1.2, y, x + tag + 1.2 + text, y + 2.4),
                                   radius=unit, fill=TEXT)
        y += 3.8

    # A small mark at the top left: the formatter's own "<>".
    w = max(1, round(1.6 * unit))
    draw.line([(10 * unit, 3.8 * unit), (7.6 * unit, 5.8 * unit), (10 * unit, 7.8 * unit)],
              fill=BADGE, width=w, joint="curve")
    draw.line([(12.4 * unit, 3.8 * unit), (14.8 * unit, 5.8 * unit), (12.4 * unit, 7.8 * unit)],
              fill=BADGE, width=w, joint="curve")


def help_content(draw, unit, box):
    # A heading and lines of text, as the browser shows a help page.
    draw.rounded_rectangle(box(7, 4.5, 17, 7.3), radius=unit, fill=TAG)
    for y, length in ((10.5, 17), (14.3, 15), (18.1, 12), (21.9, 8)):
        draw.rounded_rectangle(box(7, y, 7 + length, y + 2.2), radius=unit, fill=TEXT)

    # The badge at the bottom right: a blue disc with a white "?" (a hook, a stem and a dot).
    cx, cy, r = 22.5, 22.5, 8.5
    draw.ellipse(box(cx - r, cy - r, cx + r, cy + r), fill=TAG, outline=NAVY,
                 width=max(1, round(0.8 * unit)))
    w = max(1, round(2.2 * unit))
    draw.arc(box(cx - 3.2, cy - 6.2, cx + 3.2, cy + 0.2), start=180, end=90, fill=PAPER, width=w)
    draw.line([(cx * unit, (cy + 0.1) * unit), (cx * unit, (cy + 2.2) * unit)], fill=PAPER, width=w)
    draw.ellipse(box(cx - 1.3, cy + 3.4, cx + 1.3, cy + 6.0), fill=PAPER)


def main():
    for size in SIZES:
        folder = os.path.join(OUT, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        render(size, formatter_content).save(os.path.join(folder, "vornichtml.png"), optimize=True)
        render(size, help_content).save(os.path.join(folder, "tolmer.png"), optimize=True)


if __name__ == "__main__":
    main()

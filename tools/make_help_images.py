#!/usr/bin/python3
"""Draws the pictures and the sound of the help pages into data/help/images/.

Run from anywhere: /usr/bin/python3 tools/make_help_images.py
Needs Pillow (Debian package python3-pil) and the DejaVu fonts (fonts-dejavu-core).
The results are committed; run this again only after changing a picture here.

  logo.gif     the animated start-page picture: a page whose lines indent step by step
  toolbar.png  the formatter's command buttons, used as a clickable image map
  indent.png   how "this tag itself" and "this tag's content" indent a table
  bullet.gif   a small arrow for lists (transparent background)
  browser.png    the help browser's window parts
  chime.wav    a short sound for the sound-link example
"""

import math
import os
import struct
import wave

from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "data", "help", "images")

FONT_DIR = "/usr/share/fonts/truetype/dejavu"
SANS = os.path.join(FONT_DIR, "DejaVuSans.ttf")
SANS_BOLD = os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf")
MONO = os.path.join(FONT_DIR, "DejaVuSansMono.ttf")

NAVY = (0, 0, 128)
TEAL = (0, 128, 128)
PAPER = (255, 255, 255)
PANEL = (230, 251, 255)   # the formatter's panel colour
GREY = (192, 192, 192)
DARK = (64, 64, 64)
BLUE = (0, 0, 255)
RED = (200, 0, 0)


def font(path, size):
    return ImageFont.truetype(path, size)


def out(name):
    return os.path.join(OUT, name)


def bevel(draw, box, raised=True):
    """A Windows-style 3D frame around box."""
    x0, y0, x1, y1 = box
    light, shade = ((255, 255, 255), (128, 128, 128)) if raised else ((128, 128, 128), (255, 255, 255))
    draw.line([(x0, y1), (x0, y0), (x1, y0)], fill=light)
    draw.line([(x0, y1), (x1, y1), (x1, y0)], fill=shade)


# --- logo.gif: the animated one ----------------------------------------------------------------

def make_logo():
    """A page of six lines that get their indentation one line per frame, then start over."""
    width, height = 150, 56
    indents = [0, 1, 2, 2, 1, 0]      # nesting depth of each line once formatted
    lengths = [26, 30, 22, 26, 30, 24]
    title = font(SANS_BOLD, 13)
    small = font(SANS, 9)
    frames, durations = [], []
    for step in range(len(indents) + 1):
        img = Image.new("P", (width, height))
        img.putpalette(list(PAPER) + list(NAVY) + list(TEAL) + list(GREY) + list(DARK) + list(RED)
                       + [0, 0, 0] * 250)
        d = ImageDraw.Draw(img)
        d.rectangle([0, 0, width - 1, height - 1], fill=0)
        # the sheet of paper with a folded corner
        d.polygon([(4, 3), (40, 3), (48, 11), (48, 52), (4, 52)], outline=4, fill=0)
        d.polygon([(40, 3), (40, 11), (48, 11)], outline=4, fill=3)
        for i, (depth, length) in enumerate(zip(indents, lengths)):
            x = 8 + (depth * 5 if i < step else 0)
            y = 12 + i * 6
            d.line([(x, y), (min(x + length, 45), y)], fill=1 if i < step else 3, width=2)
        d.text((56, 8), "Vornic", font=title, fill=1)
        d.text((56, 24), "HTML", font=title, fill=2)
        d.text((56, 41), "format" if step < len(indents) else "done", font=small, fill=5)
        frames.append(img)
        durations.append(1500 if step == len(indents) else 300)
    frames[0].save(out("logo.gif"), save_all=True, append_images=frames[1:], duration=durations,
                   loop=0, optimize=False)


# --- toolbar.png: image map of the command buttons ---------------------------------------------

TOOLBAR_BUTTONS = [  # caption, key; the pages' image maps use the boxes printed by this script
    ("Select File(s)", "F3"), ("Select Tree", "F4"), ("Format", "F5"), ("Compress", "F6"),
    ("Trim", "F7"), ("Restore", "F8"), ("Options", "F9"),
]


def make_toolbar():
    caption = font(SANS, 11)
    key = font(SANS_BOLD, 9)
    widths = [int(caption.getlength(c)) + 18 for c, _ in TOOLBAR_BUTTONS]
    width = sum(widths) + 4 * (len(widths) + 1)
    img = Image.new("RGB", (width, 44), PANEL)
    d = ImageDraw.Draw(img)
    x = 4
    boxes = []
    for (text, k), w in zip(TOOLBAR_BUTTONS, widths):
        box = (x, 4, x + w, 28)
        d.rectangle(box, fill=(240, 240, 240))
        bevel(d, box)
        d.text((x + 9, 9), text, font=caption, fill=(0, 0, 0))
        d.text((x + w // 2 - 7, 31), k, font=key, fill=NAVY)
        boxes.append((text, box))
        x += w + 4
    bevel(d, (0, 0, width - 1, 43))
    img.save(out("toolbar.png"), optimize=True)
    return boxes


# --- indent.png: self and content indentation ---------------------------------------------------

def make_indent():
    mono = font(MONO, 12)
    label = font(SANS, 10)
    lines = [  # depth in levels, text, colour
        (0, "<BODY>", DARK),
        (1, "<TABLE>", RED),
        (2, "<TR>", DARK),
        (3, "<TD>Tea</TD>", DARK),
        (2, "</TR>", DARK),
        (1, "</TABLE>", RED),
        (0, "</BODY>", DARK),
    ]
    step = 22
    img = Image.new("RGB", (330, 14 + 18 * len(lines)), PAPER)
    d = ImageDraw.Draw(img)
    for i, (depth, text, colour) in enumerate(lines):
        y = 8 + 18 * i
        for level in range(depth):
            d.rectangle([8 + level * step, y + 2, 8 + level * step + step - 4, y + 14],
                        fill=(230, 230, 250))
        d.text((8 + depth * step, y), text, font=mono, fill=colour)
    d.text((170, 26), "BODY, TABLE, TR:", font=label, fill=RED)
    d.text((170, 40), "content indent 1", font=label, fill=RED)
    d.text((170, 62), "one box = one level", font=label, fill=TEAL)
    d.text((170, 76), "(Indent Stepsize columns)", font=label, fill=TEAL)
    img.save(out("indent.png"), optimize=True)


# --- bullet.gif ---------------------------------------------------------------------------------

def make_bullet():
    img = Image.new("P", (11, 11), 0)
    img.putpalette([255, 0, 255] + list(TEAL) + [0, 0, 0] * 254)
    d = ImageDraw.Draw(img)
    d.polygon([(2, 1), (9, 5), (2, 9)], fill=1)
    img.save(out("bullet.gif"), transparency=0)


# --- browser.png: the help browser's window --------------------------------------------------------

def make_browser():
    """The window with numbered marks: 1 menu, 2 buttons, 3 last link, 4 page, 5 status line."""
    ui = font(SANS, 10)
    bold = font(SANS_BOLD, 10)
    width = 430
    img = Image.new("RGB", (width, 170), GREY)
    d = ImageDraw.Draw(img)
    bevel(d, (0, 0, width - 1, 169))
    d.rectangle([2, 2, width - 3, 17], fill=NAVY)
    d.text((6, 4), "Vornic HTML - Help Browser", font=bold, fill=PAPER)
    d.text((6, 20), "File   Edit   History", font=ui, fill=(0, 0, 0))
    marks = [(125, 27)]
    x = 4
    for caption in ("Back", "Fwd", "Reload"):
        d.rectangle([x, 36, x + 48, 52], fill=(224, 224, 224))
        bevel(d, (x, 36, x + 48, 52))
        d.text((x + 8, 38), caption, font=ui, fill=(0, 0, 0))
        x += 52
    marks.append((x + 8, 44))
    x += 18
    d.rectangle([x, 37, x + 110, 51], fill=PAPER)
    bevel(d, (x, 37, x + 110, 51), raised=False)
    d.text((x + 3, 38), "keys.htm", font=ui, fill=(0, 0, 0))
    marks.append((x + 120, 44))
    d.text((x + 132, 38), "(o) English  ( ) German", font=ui, fill=(0, 0, 0))
    d.rectangle([4, 56, width - 5, 148], fill=PAPER)
    bevel(d, (4, 56, width - 5, 148), raised=False)
    d.text((12, 62), "Keys", font=font(SANS_BOLD, 14), fill=NAVY)
    for i in range(5):
        d.line([(12, 86 + i * 11), (200 + (i % 2) * 60, 86 + i * 11)], fill=(160, 160, 160), width=3)
    marks.append((width - 30, 100))
    d.rectangle([4, 151, width - 5, 165], fill=GREY)
    bevel(d, (4, 151, width - 5, 165), raised=False)
    d.text((8, 152), "URL: formatting.htm", font=ui, fill=(0, 0, 0))
    marks.append((width - 30, 158))
    for n, (tx, ty) in enumerate(marks, 1):
        d.ellipse([tx - 7, ty - 7, tx + 7, ty + 7], fill=RED)
        d.text((tx - 3, ty - 6), str(n), font=bold, fill=PAPER)
    img.save(out("browser.png"), optimize=True)


# --- chime.wav ----------------------------------------------------------------------------------

def make_chime():
    rate = 11025
    samples = []
    for i in range(int(rate * 0.5)):
        t = i / rate
        level = math.exp(-6 * t)
        value = level * (0.6 * math.sin(2 * math.pi * 880 * t) + 0.4 * math.sin(2 * math.pi * 1320 * t))
        samples.append(int(128 + 100 * value))
    with wave.open(out("chime.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(rate)
        w.writeframes(struct.pack("%dB" % len(samples), *samples))


def main():
    os.makedirs(OUT, exist_ok=True)
    make_logo()
    boxes = make_toolbar()
    make_indent()
    make_bullet()
    make_browser()
    make_chime()
    print("toolbar.png areas (for the image maps):")
    for text, (x0, y0, x1, y1) in boxes:
        print('  %-16s COORDS="%d,%d,%d,%d"' % (text, x0, y0, x1, y1))


if __name__ == "__main__":
    main()

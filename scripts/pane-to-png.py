#!/usr/bin/python3
"""Turns `tmux capture-pane -e -p` output (16-colour SGR) into a PNG, for the README.

Usage: pane-to-png.py CAPTURE.txt OUT.png   (needs Debian's python3-pil and fonts-dejavu-core)"""
import re
import sys

from PIL import Image, ImageDraw, ImageFont

# The terminal's colours, as xterm shows the 16 ANSI colours.
ANSI = ["#000000", "#cd0000", "#00cd00", "#cdcd00", "#0000ee", "#cd00cd", "#00cdcd", "#e5e5e5",
        "#7f7f7f", "#ff0000", "#00ff00", "#ffff00", "#5c5cff", "#ff00ff", "#00ffff", "#ffffff"]
COLS, ROWS = 80, 25


def cells(text):
    grid = [[(" ", 7, 0) for _ in range(COLS)] for _ in range(ROWS)]
    fg, bg, bold, reverse = 7, 0, False, False
    for r, line in enumerate(text.split("\n")[:ROWS]):
        c = 0
        for token in re.split(r"(\x1b\[[0-9;]*m)", line):
            if token.startswith("\x1b["):
                codes = [int(x) if x else 0 for x in token[2:-1].split(";")]
                i = 0
                while i < len(codes):
                    n = codes[i]
                    if n == 0: fg, bg, bold, reverse = 7, 0, False, False
                    elif n == 1: bold = True
                    elif n == 7: reverse = True
                    elif 30 <= n <= 37: fg = n - 30
                    elif n == 39: fg = 7
                    elif 40 <= n <= 47: bg = n - 40
                    elif n == 49: bg = 0
                    elif 90 <= n <= 97: fg = n - 82
                    elif 100 <= n <= 107: bg = n - 92
                    elif n in (38, 48) and i + 2 < len(codes) and codes[i + 1] == 5:
                        if n == 38: fg = codes[i + 2]
                        else: bg = codes[i + 2]
                        i += 2
                    i += 1
                continue
            for ch in token:
                if c < COLS:
                    f, b = (fg | (8 if bold and fg < 8 else 0)), bg
                    grid[r][c] = (ch, b, f) if reverse else (ch, f, b)
                c += 1
    return grid


def main(capture, out):
    font = ImageFont.truetype("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", 16)
    w, h = 10, 20
    img = Image.new("RGB", (COLS * w + 16, ROWS * h + 16), ANSI[0])
    draw = ImageDraw.Draw(img)
    for r, row in enumerate(cells(open(capture, encoding="utf-8").read())):
        for c, (ch, fg, bg) in enumerate(row):
            x, y = 8 + c * w, 8 + r * h
            draw.rectangle([x, y, x + w - 1, y + h - 1], fill=ANSI[bg % 16])
            draw.text((x, y + 1), ch, font=font, fill=ANSI[fg % 16])
    img.save(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])

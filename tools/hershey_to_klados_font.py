#!/usr/bin/env python3
"""Converts a Hershey font in .jhf form into a KLADOS stroke-font file.

Usage: hershey_to_klados_font.py INPUT.jhf OUTPUT

The .jhf lines hold the glyphs of the characters 32 (blank) to 126 in order.
Each glyph is a count of coordinate pairs followed by the pairs, every
coordinate a character whose distance from 'R' is the value; the first pair
gives the glyph's left and right bounds, and " R" lifts the pen.

A KLADOS font file is a series of entries: a header line (an unused first
character, the character defined, an unused integer, the height and the
width) and the stroke codes, ten to a line. A code v draws when v >= 1 and
moves otherwise; with m = |v| mod 10000 the point is X = m div 100 - 10,
Y = m mod 100 - 35; the code whose |v| is 10000 or more ends the entry and
leaves the pen at the next character's origin. Loading stops after the
blank's entry, so the blank is written last.

Hershey glyphs have their baseline at y = 9 and capitals 21 units high
(y = -12 .. 9, y growing downwards), so the entries get height 21, X is
measured from the left bound and Y = 9 - y.
"""
import sys

BASELINE = 9
HEIGHT = 21


def parse_jhf(path):
    glyphs = []
    with open(path, encoding="ascii") as f:
        text = f.read().split("\n")
    pending = ""
    for line in text:
        if not line and not pending:
            continue
        pending += line
        count = int(pending[5:8])
        if len(pending) - 8 < 2 * count:  # glyph continued on the next line
            continue
        glyphs.append(pending[8:8 + 2 * count])
        pending = ""
    return glyphs


def code(x, y, draw):
    if not (-10 <= x <= 89 and -35 <= y <= 64):
        raise ValueError("point (%d, %d) outside the font grid" % (x, y))
    v = (x + 10) * 100 + (y + 35)
    return v if draw else -v


def convert(pairs):
    left = ord(pairs[0]) - ord("R")
    right = ord(pairs[1]) - ord("R")
    width = right - left
    codes = []
    pen_down = False
    i = 2
    while i < len(pairs):
        a, b = pairs[i], pairs[i + 1]
        i += 2
        if a == " " and b == "R":
            pen_down = False
            continue
        x = ord(a) - ord("R") - left
        y = BASELINE - (ord(b) - ord("R"))
        codes.append(code(x, y, pen_down))
        pen_down = True
    # End: move to the next character's origin.
    codes.append(-(10000 + (width + 10) * 100 + 35))
    return width, codes


def entry_text(ch, width, codes):
    lines = [" %s %d %d %d" % (ch, ord(ch), HEIGHT, width)]
    for k in range(0, len(codes), 10):
        lines.append(" ".join("%d" % c for c in codes[k:k + 10]))
    return "\n".join(lines) + "\n"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    glyphs = parse_jhf(sys.argv[1])
    entries = {}
    for index, pairs in enumerate(glyphs[:95]):
        entries[chr(32 + index)] = convert(pairs)
    order = [chr(c) for c in range(33, 127)] + [" "]
    total = 0
    with open(sys.argv[2], "w", encoding="ascii", newline="\n") as out:
        for ch in order:
            width, codes = entries[ch]
            total += 4 + len(codes)
            out.write(entry_text(ch, width, codes))
    print("%s: %d integers" % (sys.argv[2], total))


if __name__ == "__main__":
    main()

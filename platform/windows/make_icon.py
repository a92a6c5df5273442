#!/usr/bin/env python3
"""Draws the game's icon (assets/desktop/ox-blocks.svg: four falling blocks on
a dark ground) into a Windows .ico at 16, 32, 48 and 64 pixels.

usage: make_icon.py OUT.ico
"""
import struct
import sys

GROUND = (0x1C, 0x24, 0x40)
# x, y, colour on the 64-pixel grid of the drawing
BLOCKS = [(8, 40, (0xE0, 0x50, 0x50)), (24, 40, (0x50, 0xC0, 0x50)),
          (40, 40, (0x50, 0x80, 0xE0)), (24, 8, (0xE0, 0xC0, 0x40))]


def pixel(x, y, size):
    """The RGBA of pixel (x, y) of a size x size icon, sampled at its centre."""
    u, v = (x + 0.5) * 64 / size, (y + 0.5) * 64 / size
    # the ground's rounded corners (radius 8)
    cx, cy = min(max(u, 8), 56), min(max(v, 8), 56)
    if (u - cx) ** 2 + (v - cy) ** 2 > 64:
        return (0, 0, 0, 0)
    edge = max(1.0, 64 / size)  # the white outline, at least one pixel wide
    for bx, by, colour in BLOCKS:
        if bx <= u < bx + 16 and by <= v < by + 16:
            if min(u - bx, bx + 16 - u, v - by, by + 16 - v) < edge:
                return (255, 255, 255, 255)
            return colour + (255,)
    return GROUND + (255,)


def image(size):
    """One icon image: a 32-bit bottom-up DIB with its AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = bytearray()
    for y in reversed(range(size)):
        for x in range(size):
            r, g, b, a = pixel(x, y, size)
            rows += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    return header + bytes(rows) + bytes(mask_row * size)


def main():
    sizes = [16, 32, 48, 64]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for data in images:
        out += data
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()

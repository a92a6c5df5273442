#!/usr/bin/env python3
"""Writes the effect gallery's pictures as 24-bit BMP files into OUTDIR:

  photo.bmp    256 x 192  a landscape (sky, sun, hills, a chequered field);
                          no black pixel, so every effect draws all of it
  ball.bmp      96 x  96  a shaded ball on black (black is transparent)
  texture.bmp  256 x 256  a tiling brick-and-ring texture for tunnels and tiles
  lens.bmp     128 x 128  a round lens on black whose red channel falls from
                          the middle outwards (a displacement map)
  tile.bmp      64 x  64  the dark backdrop tile of every scene

  tools/make_gallery_pictures.py OUTDIR
"""
import math
import os
import struct
import sys


def clamp(v):
    return max(0, min(255, int(v)))


def write_bmp(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b), y = 0 the top row."""
    row_bytes = (width * 3 + 3) & ~3
    data = bytearray()
    for y in range(height - 1, -1, -1):  # bottom-up
        start = len(data)
        for x in range(width):
            r, g, b = pixel(x, y)
            data += bytes((clamp(b), clamp(g), clamp(r)))
        data += b"\0" * (row_bytes - (len(data) - start))
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + bytes(data))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def photo(x, y):
    w, h = 256, 192
    horizon = 110
    # Hills: two sine ridges in front of the sky.
    far = 92 + 10 * math.sin(x / 23.0) + 5 * math.sin(x / 7.0 + 1.0)
    near = 118 + 12 * math.sin(x / 31.0 + 2.0)
    if y >= near:
        # A chequered field in perspective below the near ridge.
        depth = (y - near + 4) / (h - near + 4)
        u = int((x - w / 2) / (8 + 40 * depth) + 64)
        v = int(math.log(1 + 6 * depth) * 8)
        light = 0.6 + 0.4 * depth
        base = (60, 170, 60) if (u + v) % 2 else (200, 210, 70)
        return tuple(c * light for c in base)
    if y >= far:
        shade = (y - far) / 30.0
        return mix((70, 80, 150), (40, 110, 90), min(1.0, shade))
    sun = math.hypot(x - 190, y - 50)
    if sun < 22:
        return (255, 240 - sun * 3, 120)
    sky = y / horizon
    glow = max(0.0, 1.0 - sun / 90.0)
    r, g, b = mix((40, 70, 200), (250, 150, 90), sky)
    return (r + 80 * glow, g + 60 * glow, b)


def ball(x, y):
    cx = cy = 47.5
    radius = 44.0
    dx, dy = (x - cx) / radius, (y - cy) / radius
    d2 = dx * dx + dy * dy
    if d2 > 1.0:
        return (0, 0, 0)
    z = math.sqrt(1.0 - d2)
    # Light from the upper left, a highlight, and stripes round the ball.
    lx, ly, lz = -0.5, -0.6, 0.62
    diffuse = max(0.0, dx * lx + dy * ly + z * lz)
    highlight = max(0.0, diffuse) ** 24
    stripe = 1.0 if int((math.atan2(dy, dx) + math.pi) * 6 / math.pi) % 2 else 0.0
    base = (230, 60, 50) if stripe else (250, 220, 60)
    shade = 0.25 + 0.75 * diffuse
    return tuple(max(24, c * shade + 255 * highlight) for c in base)


def texture(x, y):
    # Bricks of 32 x 16 in alternate rows, with a ring pattern laid over them;
    # both repeat every 256 pixels, so the texture tiles without seams.
    row = y // 16
    bx = (x + (16 if row % 2 else 0)) % 32
    mortar = bx < 2 or y % 16 < 2
    ring = 0.5 + 0.5 * math.cos(math.hypot(x - 128, y - 128) * math.pi / 16)
    if mortar:
        return (90 + 60 * ring, 90 + 60 * ring, 110 + 60 * ring)
    hue = (x // 32 + row) % 3
    base = [(200, 80, 50), (60, 140, 210), (230, 190, 70)][hue]
    return tuple(c * (0.55 + 0.45 * ring) for c in base)


def lens(x, y):
    d = math.hypot(x - 63.5, y - 63.5) / 62.0
    if d > 1.0:
        return (0, 0, 0)
    # Red carries the displacement (high in the middle); blue keeps the
    # edge pixels from being black.
    return (255 * (1.0 - d * d), 40, 80)


def tile(x, y):
    diagonal = ((x + y) // 8) % 2
    return (20 + 8 * diagonal, 26 + 8 * diagonal, 48 + 10 * diagonal)


def main(out):
    os.makedirs(out, exist_ok=True)
    for name, w, h, fn in (
        ("photo", 256, 192, photo),
        ("ball", 96, 96, ball),
        ("texture", 256, 256, texture),
        ("lens", 128, 128, lens),
        ("tile", 64, 64, tile),
    ):
        write_bmp(os.path.join(out, name + ".bmp"), w, h, fn)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: make_gallery_pictures.py OUTDIR")
    main(sys.argv[1])

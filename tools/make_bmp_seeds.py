#!/usr/bin/env python3
"""Writes the seed corpus of the BMP fuzz target: small files in every form
the reader branches on (header sizes, depths, bit fields, RLE escapes,
top-down rows, short palettes). Usage: make_bmp_seeds.py <output folder>"""
import os
import struct
import sys


def bmp(info, w, h, bpp, comp=0, palette=(), masks=(), pixels=b"", core_palette=False):
    entry = 3 if info == 12 else 4
    mask_bytes = len(masks) * 4 if info == 40 else 0
    pal_at = 14 + info + mask_bytes
    data_at = pal_at + len(palette) * entry
    if info == 12:
        hdr = struct.pack("<IHHHH", 12, w, h, 1, bpp)
    else:
        hdr = struct.pack("<IiiHHIIiiII", info, w, h, 1, bpp, comp, len(pixels), 2835, 2835,
                          len(palette), 0)
        extra = b"".join(struct.pack("<I", m) for m in masks)
        if info > 40:
            hdr += (extra + bytes(info - 40))[: info - 40]
        else:
            hdr += extra
    pal = b"".join(struct.pack("<BBB", c & 255, (c >> 8) & 255, (c >> 16) & 255) +
                   (b"" if entry == 3 else b"\0") for c in palette)
    body = hdr + pal + pixels
    return b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, data_at) + body


def rows(w, h, bpp, fn):
    stride = (w * bpp + 31) // 32 * 4
    out = b""
    for y in range(h):
        bits = 0
        nbits = 0
        row = bytearray()
        for x in range(w):
            v = fn(x, y)
            if bpp < 8:
                bits = (bits << bpp) | v
                nbits += bpp
                if nbits == 8:
                    row.append(bits)
                    bits = nbits = 0
            else:
                row += v.to_bytes(bpp // 8, "little")
        if nbits:
            row.append(bits << (8 - nbits))
        out += bytes(row) + bytes(stride - len(row))
    return out


def main(out):
    os.makedirs(out, exist_ok=True)
    pal16 = [i * 0x111111 for i in range(16)]
    pal256 = [(i << 16) | ((255 - i) << 8) | (i * 7 & 255) for i in range(256)]
    seeds = {
        "pal1.bmp": bmp(40, 9, 3, 1, palette=[0, 0xFFFFFF], pixels=rows(9, 3, 1, lambda x, y: (x + y) & 1)),
        "pal4.bmp": bmp(40, 5, 4, 4, palette=pal16, pixels=rows(5, 4, 4, lambda x, y: (x * 3 + y) % 16)),
        "pal8.bmp": bmp(40, 6, 3, 8, palette=pal256, pixels=rows(6, 3, 8, lambda x, y: x * 40 + y)),
        "pal8short.bmp": bmp(40, 4, 2, 8, palette=pal256[:5], pixels=rows(4, 2, 8, lambda x, y: (x + y) % 5)),
        "pal8topdown.bmp": bmp(40, 3, -3, 8, palette=pal256[:9], pixels=rows(3, 3, 8, lambda x, y: x + 3 * y)),
        "os2core8.bmp": bmp(12, 4, 2, 8, palette=pal256, pixels=rows(4, 2, 8, lambda x, y: x * 9 + y)),
        "os2core24.bmp": bmp(12, 3, 2, 24, pixels=rows(3, 2, 24, lambda x, y: x * 0x102030 + y)),
        "rgb16.bmp": bmp(40, 5, 2, 16, pixels=rows(5, 2, 16, lambda x, y: x * 0x0421 + y)),
        "rgb16-565.bmp": bmp(40, 5, 2, 16, 3, masks=[0xF800, 0x07E0, 0x001F], pixels=rows(5, 2, 16, lambda x, y: x * 0x0841 + y)),
        "rgb16-v3.bmp": bmp(56, 3, 2, 16, 3, masks=[0xF800, 0x07E0, 0x001F, 0], pixels=rows(3, 2, 16, lambda x, y: x * 0x1234 + y)),
        "rgb16-52.bmp": bmp(52, 3, 2, 16, 3, masks=[0x7C00, 0x03E0, 0x001F], pixels=rows(3, 2, 16, lambda x, y: x * 0x1234 + y)),
        "rgb24.bmp": bmp(40, 3, 3, 24, pixels=rows(3, 3, 24, lambda x, y: x * 0x405060 + y * 0x10)),
        "rgb24-v4.bmp": bmp(108, 2, 2, 24, pixels=rows(2, 2, 24, lambda x, y: x * 0xFF + y * 0xFF00)),
        "rgb24-v5.bmp": bmp(124, 2, 2, 24, pixels=rows(2, 2, 24, lambda x, y: x * 0xFF0000 + y)),
        "rgb32.bmp": bmp(40, 3, 2, 32, pixels=rows(3, 2, 32, lambda x, y: x * 0x01020304 + y)),
        "rgb32bf.bmp": bmp(40, 3, 2, 32, 3, masks=[0x3FF00000, 0x000FFC00, 0x000003FF], pixels=rows(3, 2, 32, lambda x, y: x * 0x12345678 + y)),
        # RLE8: runs, end of line, delta, absolute run (odd length, padded), end.
        "rle8.bmp": bmp(40, 8, 4, 8, 1, palette=pal256[:16],
                        pixels=bytes([3, 1, 2, 5, 0, 0, 0, 2, 2, 1, 0, 3, 7, 8, 9, 0, 0, 0, 8, 4, 0, 1])),
        # RLE4: alternating nibbles, absolute run, delta, end.
        "rle4.bmp": bmp(40, 7, 3, 4, 2, palette=pal16,
                        pixels=bytes([5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 0, 2, 1, 1, 2, 0xAB, 0, 1])),
    }
    for name, data in seeds.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "fuzz/seeds/bmp")

#!/usr/bin/env python3
"""Writes the sound example's media into a folder: ex_tone.wav (a 0.4 s,
440 Hz tone with a soft start and end, 16-bit mono at 22,050 Hz) and
ex_song.mid (a short General MIDI tune, format 0).

  tools/make_example_media.py OUTDIR
"""
import math
import os
import struct
import sys
import wave


def tone(path):
    rate, seconds, freq = 22050, 0.4, 440.0
    n = int(rate * seconds)
    frames = bytearray()
    for i in range(n):
        envelope = min(1.0, i / 400.0, (n - i) / 2000.0)
        frames += struct.pack("<h", int(12000 * envelope * math.sin(2 * math.pi * freq * i / rate)))
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def varlen(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.insert(0, 0x80 | (v & 0x7F))
        v >>= 7
    return bytes(out)


def song(path):
    tpq = 96
    melody = [60, 64, 67, 72, 67, 64, 60, 62, 65, 69, 74, 69, 65, 62, 60]
    track = bytearray()
    track += varlen(0) + bytes([0xFF, 0x51, 0x03]) + (500000).to_bytes(3, "big")  # 120 beats a minute
    track += varlen(0) + bytes([0xC0, 0])            # piano
    track += varlen(0) + bytes([0xC1, 32])           # bass
    for i, note in enumerate(melody):
        track += varlen(0) + bytes([0x90, note, 80])
        if i % 4 == 0:
            track += varlen(0) + bytes([0x91, note - 24, 70])
        track += varlen(tpq // 2) + bytes([0x80, note, 0])
        if i % 4 == 0:
            track += varlen(0) + bytes([0x81, note - 24, 0])
    track += varlen(tpq) + bytes([0xFF, 0x2F, 0x00])
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, tpq))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + bytes(track))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    tone(os.path.join(out, "ex_tone.wav"))
    song(os.path.join(out, "ex_song.mid"))


if __name__ == "__main__":
    main()

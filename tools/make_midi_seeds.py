#!/usr/bin/env python3
"""Writes the seed corpus of the MIDI fuzz target: small standard MIDI files in
the forms the sequencer's check branches on (formats 0 and 1, running status,
meta and system-exclusive events, one- and two-byte channel messages, long
deltas, chunks other than tracks) and damaged ones it must refuse.
Usage: make_midi_seeds.py <output folder>"""
import os
import struct
import sys


def vlq(v):
    out = [v & 0x7F]
    v >>= 7
    while v:
        out.append(0x80 | (v & 0x7F))
        v >>= 7
    return bytes(reversed(out))


def chunk(cid, data, length=None):
    return cid + struct.pack(">I", len(data) if length is None else length) + data


def header(fmt, tracks, division=480, length=6, extra=b""):
    return chunk(b"MThd", struct.pack(">HHH", fmt, tracks, division) + extra, length)


def track(*events, end=True):
    """events: (delta, bytes) pairs; end adds end-of-track."""
    body = b"".join(vlq(d) + e for d, e in events)
    if end:
        body += b"\x00\xff\x2f\x00"
    return chunk(b"MTrk", body)


TEMPO = (0, b"\xff\x51\x03\x07\xa1\x20")
PIANO = (0, b"\xc0\x00")


def notes(channel=0, keys=(60, 64, 67), length=240):
    on, off = 0x90 | channel, 0x80 | channel
    ev = []
    for k in keys:
        ev.append((0, bytes([on, k, 100])))
        ev.append((length, bytes([off, k, 0])))
    return ev


SEEDS = {
    # Songs the check lets through.
    "scale0.mid": header(0, 1) + track(TEMPO, PIANO, *notes()),
    "two_tracks1.mid": header(1, 2) + track(TEMPO, (0, b"\xff\x03\x05Tempo"))
    + track((0, b"\xc1\x30"), *notes(1, (48, 55))),
    "running_status.mid": header(0, 1, 96) + track(
        (0, b"\xf0\x05\x7e\x7f\x09\x01\xf7"), (0, b"\x90\x3c\x40"), (0, b"\xff\x01\x02hi"),
        (96, b"\x3c\x00"), (0, b"\xe0\x00\x40"), (0, b"\xd0\x10"), (0, b"\xb0\x07\x64"),
        (0, b"\xa0\x3c\x20")),
    "signatures.mid": header(1, 1) + track((0, b"\xff\x58\x04\x04\x02\x18\x08"), (0, b"\xff\x59\x02\xfd\x00"),
                                           (0, b"\xff\x54\x05\x60\x00\x00\x00\x00"), (0, b"\xff\x7f\x01\x43")),
    "long_delta.mid": header(0, 1) + track((0x0FFFFFFF, b"\x90\x3c\x40"), (0x3FFF, b"\x80\x3c\x00")),
    "extra_chunks.mid": header(1, 1) + chunk(b"XFIH", b"\1\2\3")
    + track(TEMPO, *notes()) + b"\0\0\0",
    "empty_track.mid": header(2, 1, 0x00C0) + track(),
    # Damaged songs it must refuse.
    "no_status.mid": header(0, 1) + track((0, b"\x40\x40")),
    "system_byte.mid": header(0, 1) + track((0, b"\xf8")),
    "meta_past_chunk.mid": header(0, 1) + track((0, b"\xff\x01\x40ab"), end=False),
    "sysex_past_chunk.mid": header(0, 1) + track((0, b"\xf0\x7f\x01"), end=False),
    "delta_five_bytes.mid": header(0, 1) + track((0, b"\x90\x3c\x40")).replace(b"\x00\x90", b"\x81\x81\x81\x81\x01\x90"),
    "cut_note.mid": header(0, 1) + chunk(b"MTrk", b"\x00\xff\x2f\x00\x00\x90\x3c"),
    "chunk_past_file.mid": header(0, 1) + chunk(b"MTrk", b"\x00\xff\x2f\x00", 400),
    "short_header.mid": header(0, 1, length=5) + track(),
    "long_header.mid": header(1, 1, length=8, extra=b"\0\0") + track(),
    "escaped_sysex.mid": header(0, 1) + track((0, b"\xf7\x02\x01\x02")),
    "long_tempo.mid": header(0, 1) + track((0, b"\xff\x51\x04\x07\xa1\x20\x00")),
    "rs_after_meta.mid": header(0, 1) + track((0, b"\x90\x3c\x40"), (0, b"\xff\x01\x01h"), (96, b"\x3c\x10")),
    "smpte.mid": header(0, 1, 0xE728) + track(),
    "format3.mid": header(3, 1) + track(),
    "division0.mid": header(0, 1, 0) + track(),
    "control_chunk_name.mid": header(0, 1) + chunk(b"MTr\x01", b"") + chunk(b"\0\0\0k", b"abc") + track(),
    "no_track.mid": header(0, 0) + chunk(b"XXXX", b"abc"),
    "truncated.mid": (header(0, 1) + track(TEMPO, PIANO, *notes()))[:30],
}


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

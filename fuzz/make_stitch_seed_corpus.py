#!/usr/bin/python3
"""Writes the join fuzz target's seeds: two or three small sources of the layouts a join meets.

Input layout: byte 0 chooses two or three sources (lowest bit), bytes 1 and 2 cut what follows
(fractions in 255ths of what remains), then the sources' bytes."""
import os
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "stitch_corpus")
os.makedirs(out, exist_ok=True)
FRAME = b"\xff\xfb\x90\x64" + bytes(range(60))


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3v2(body, version=3, flags=0):
    return b"ID3" + bytes([version, 0, flags]) + synchsafe(len(body)) + body


def id3v1(title):
    return (b"TAG" + title).ljust(128, b"\0")


def ape(items, header, count=1):
    """An APEv2 tag: optional header, items, footer (little-endian size of items and footer)."""
    size = len(items) + 32
    flags = 0x80000000 if header else 0

    def part(extra):
        return b"APETAGEX" + b"".join(n.to_bytes(4, "little") for n in (2000, size, count, flags | extra)) + bytes(8)

    return (part(0x20000000) if header else b"") + items + part(0)


def mono_frame(body=b""):
    """An MPEG-1 Layer III mono frame at 32 kbit/s and 32 kHz: 144 bytes, the side information 17."""
    return (b"\xff\xfb\x18\xc0" + body).ljust(144, b"\0")


# Frame count, byte count and seek table, all to be rewritten.
XING = mono_frame(bytes(17) + b"Xing" + (7).to_bytes(4, "big") + bytes(4 + 4 + 100))

APE_ITEM = (5).to_bytes(4, "little") + bytes(4) + b"Title\0Words"
TIT2 = b"TIT2" + (6).to_bytes(4, "big") + b"\0\0\0Title"


def cut(part, whole):
    """The cut byte (255ths of whole) that gives part bytes, or the nearest above."""
    if not whole:
        return 0
    c = (part * 255 + whole - 1) // whole
    while c > 0 and whole * c // 255 > part:
        c -= 1
    while c < 255 and whole * c // 255 < part:
        c += 1
    return c


def seed(name, sources):
    total = sum(len(s) for s in sources)
    c1 = cut(len(sources[0]), total)
    c2 = cut(len(sources[1]), total - len(sources[0])) if len(sources) == 3 else 0
    with open(os.path.join(out, name), "wb") as f:
        f.write(bytes([len(sources) - 2, c1, c2]) + b"".join(sources))


seed("tagged-then-tagged", [id3v2(TIT2 + b"\0" * 20) + FRAME * 3, id3v2(TIT2) + FRAME * 2 + b"\0"])
seed("id3v1-only-later", [FRAME * 2, FRAME * 2 + id3v1(b"Later")])
seed("both-tags-three", [id3v2(TIT2) + FRAME + id3v1(b"One"), id3v2(TIT2, 4, 0x10) + FRAME + b"3DI\x04\0\x10\0\0\0\x0a",
                         id3v2(TIT2) + FRAME + id3v1(b"Three")])
seed("odd-size-bytes", [FRAME, b"ID3\x03\0\0\0\0\x02\x01" + b"\0" * 257 + FRAME, b"ID3\x03\0\0\0\0\0\x80" + b"\0" * 128 + FRAME])
seed("tag-past-the-end", [FRAME, b"ID3\x03\0\0\x7f\x7f\x7f\x7f" + FRAME])
seed("other-kinds", [FRAME, b"\0\0\0\x10ftypM4A " + b"\0" * 8 + FRAME, b"RIFF\x20\0\0\0WAVEid3 " + id3v2(TIT2)])
seed("ape-tags", [id3v2(TIT2) + FRAME + ape(APE_ITEM, True) + id3v1(b"One"), id3v2(TIT2) + FRAME + ape(APE_ITEM, False),
                  id3v2(TIT2) + ape(APE_ITEM, True)[:-32] + b"APETAGEX" + bytes(24)])
seed("empty-sources", [b"", b"", b"TAG"])
seed("ape-after-id3v1", [id3v2(TIT2) + FRAME + id3v1(b"One") + ape(APE_ITEM, True), FRAME + id3v1(b"Two") + ape(APE_ITEM, False),
                         FRAME + ape(APE_ITEM, True) + id3v1(b"Three")])
# An APE footer whose size reaches back into the first source's tag; "TAG" inside a small source's tag.
seed("ape-into-first-tag", [id3v2(TIT2) + FRAME + b"APETAGEX" + b"".join(n.to_bytes(4, "little") for n in (2000, len(FRAME) + 37, 0, 0)) + bytes(8),
                            id3v2(b"TIT2" + (65).to_bytes(4, "big") + b"\0\0\0TAG" + b"x" * 61) + FRAME])
# Eight whole frames: the rewritten seek table's entries run from 32 to 224 (past 127). The later
# tag's padding puts the cut exactly between the sources.
seed("xing-seek-table", [id3v2(TIT2) + XING + mono_frame() * 3, id3v2(TIT2 + bytes(4)) + mono_frame() * 4 + id3v1(b"Later")])
# APE tags that do not hold together (a footer over-claiming its one item, with and without a
# header, the latter missing; an ID3v1 record whose last 32 bytes spell a footer), and one of
# several items with a binary value.
OVER = APE_ITEM + b"APETAGEX" + b"".join(n.to_bytes(4, "little") for n in (2000, len(APE_ITEM) + 32 + 100, 1, 0)) + bytes(8)
V1_FOOTER = id3v1(b"Old")[:96] + b"APETAGEX" + b"".join(n.to_bytes(4, "little") for n in (2000, 1000, 1, 0)) + bytes(8)
BINARY_ITEM = (12).to_bytes(4, "little") + (2).to_bytes(4, "little") + b"Cover Art (Front)\0cover\0\xff\xfb\0APE"
seed("ape-not-whole", [id3v2(TIT2) + FRAME * 2 + OVER, FRAME * 2 + ape(APE_ITEM, True)[32:] + V1_FOOTER,
                       FRAME * 2 + ape(APE_ITEM + BINARY_ITEM, True, 2)])

#!/usr/bin/python3
"""Writes the fuzz target's seed corpus: small ID3-tagged files, one per tag layout."""
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
os.makedirs(out, exist_ok=True)
AUDIO = b"\xff\xfb\x90\x00" + b"\x00" * 28
JPEG = b"\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\xff\xd9"


def synchsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def f22(fid, payload):
    return fid + len(payload).to_bytes(3, "big") + payload


def f23(fid, payload, flags=0):
    return fid + struct.pack(">I", len(payload)) + bytes([0, flags]) + payload


def f24(fid, payload, flags=0, plain=False):
    size = struct.pack(">I", len(payload)) if plain else synchsafe(len(payload))
    return fid + size + bytes([0, flags]) + payload


def tag(version, flags, body):
    return b"ID3" + bytes([version, 0, flags]) + synchsafe(len(body)) + body


def unsync(data):
    res = bytearray()
    for i, b in enumerate(data):
        res.append(b)
        nxt = data[i + 1] if i + 1 < len(data) else 0
        if b == 0xFF and (i + 1 == len(data) or nxt == 0 or nxt & 0xE0 == 0xE0):
            res.append(0)
    return bytes(res)


def utf16(text):
    return b"\xff\xfe" + text.encode("utf-16-le")


seeds = {
    "v22_frames": tag(2, 0, f22(b"TT2", b"\x00Title") + f22(b"TRK", b"\x003/12")
                      + f22(b"COM", b"\x00engd\x00note") + f22(b"PIC", b"\x00JPG\x03x\x00" + JPEG)
                      + f22(b"ULT", b"\x01eng\x00" + utf16("la") + b"\x00\x00") + b"\x00" * 8),
    "v22_unsync": tag(2, 0x80, unsync(f22(b"PIC", b"\x00PNG\x03\x00\xff\xe0\xff") + f22(b"TT2", b"\x00U"))),
    "v23_frames": tag(3, 0, f23(b"TIT2", b"\x01" + utf16("T\u00eftle") + b"\x00\x00")
                      + f23(b"TPE1", b"\x00Artist") + f23(b"TCON", b"\x00(17)") + f23(b"TYER", b"\x002004")
                      + f23(b"TPOS", b"\x001/2") + f23(b"TBPM", b"\x00120")
                      + f23(b"COMM", b"\x01eng" + utf16("desc") + b"\x00\x00" + utf16("text") + b"\x00\x00")
                      + f23(b"APIC", b"\x00image/jpeg\x00\x03Front\x00" + JPEG) + b"\x00" * 10),
    "v23_extended_unsync": tag(3, 0xC0, unsync(b"\x00\x00\x00\x06\x00\x00\x00\x00\x00\x00"
                                               + f23(b"APIC", b"\x02image/png\x00\x03\x00A\x00\x00\xff\xe0")
                                               + f23(b"TIT2", b"\x00U"))),
    "v23_compressed": tag(3, 0, f23(b"TIT2", b"\x00\x00\x00\x05x\x9c\x01", 0x80) + f23(b"TALB", b"\x00A")),
    "v24_synchsafe": tag(4, 0, f24(b"TIT2", b"\x03Rock\x00Pop\x00") + f24(b"TRCK", b"\x033")
                         + f24(b"COMM", b"\x03eng\x00" + b"c" * 130)
                         + f24(b"APIC", b"\x03image/png\x00\x03\xc3\xa9\x00\x89PNG") + b"\x00" * 4),
    "v24_plain_sizes": tag(4, 0, f24(b"TXXX", b"\x03" + b"x" * 140, plain=True) + f24(b"TIT2", b"\x03P", plain=True)),
    "v24_frame_flags": tag(4, 0x40, b"\x00\x00\x00\x06\x01\x00"
                           + f24(b"APIC", b"\x07" + synchsafe(20) + unsync(b"\x00image/jpeg\x00\x03\x00\xff\xd8\xff\xe0\xff"), 0x43)
                           + f24(b"TIT2", b"\x01" + utf16("x") + b"\x00\x00")),
    "v24_footer": tag(4, 0x10, f24(b"TIT2", b"\x03F")) + b"3DI\x04\x00\x10" + synchsafe(11),
    "id3v1": AUDIO + b"TAG" + b"Title".ljust(30, b"\x00") + b"Artist".ljust(30, b"\x00")
             + b"Album".ljust(30, b"\x00") + b"2001" + b"Comment".ljust(28, b"\x00") + b"\x00\x05\x11",
}
for name, data in seeds.items():
    with open(os.path.join(out, name + ".mp3"), "wb") as f:
        f.write(data + (AUDIO if not name.startswith("id3v1") else b""))

"""What an MP3 file's first frame says about its audio, beside what a plain frame walk finds.

Prints one JSON object: the walk (frames after the first, bytes from the first frame's start to the
last whole frame's end, the seek table that walk gives), the Xing/Info or VBRI fields of the first
frame, and the extension's CRCs as stored and as recomputed. Written apart from the C++ code, as a
second reading of the same file.
"""
import json
import struct
import sys

MPEG1_RATES = {1: [32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448],
               2: [32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384],
               3: [32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]}
LSF_RATES = {1: [32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256],
             2: [8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160],
             3: [8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]}


def header(data, i):
    """(length, xing offset, sample rate, samples) of the frame header at i, or None."""
    if i + 4 > len(data) or data[i] != 0xFF or data[i + 1] & 0xE0 != 0xE0:
        return None
    version = (data[i + 1] >> 3) & 3
    layer = 4 - ((data[i + 1] >> 1) & 3)
    rate_index = data[i + 2] >> 4
    sr_index = (data[i + 2] >> 2) & 3
    if version == 1 or layer == 4 or rate_index in (0, 15) or sr_index == 3 or data[i + 3] & 3 == 2:
        return None
    mpeg1 = version == 3
    kbps = (MPEG1_RATES if mpeg1 else LSF_RATES)[layer][rate_index - 1]
    rate = [44100, 48000, 32000][sr_index] // {3: 1, 2: 2, 0: 4}[version]
    pad = (data[i + 2] >> 1) & 1
    if layer == 1:
        length, samples = (12 * kbps * 1000 // rate + pad) * 4, 384
    elif layer == 3 and not mpeg1:
        length, samples = 72 * kbps * 1000 // rate + pad, 576
    else:
        length, samples = 144 * kbps * 1000 // rate + pad, 1152
    mono = data[i + 3] >> 6 == 3
    side = (17 if mono else 32) if mpeg1 else (9 if mono else 17)
    return length, 4 + side, rate, samples


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def main(path):
    data = open(path, 'rb').read()
    start = 0
    if data[:3] == b'ID3':
        size = 0
        for b in data[6:10]:
            size = size << 7 | b
        start = 10 + size + (10 if data[5] & 0x10 else 0)
    end = len(data) - (128 if data[-128:-125] == b'TAG' else 0)
    # The frame walk: each header where the last frame ended; scanning on where none is.
    frames = []
    i = start
    while i + 4 <= end:
        h = header(data, i)
        if h and i + h[0] <= end:
            frames.append(i)
            i += h[0]
        else:
            i += 1
    first = frames[0]
    length, xing_at, rate, samples = header(data, first)
    walked_frames = len(frames) - 1
    last = frames[-1]
    walked_bytes = last + header(data, last)[0] - first
    audio = frames[1:]
    toc = [min(255, 256 * (audio[k * walked_frames // 100] - first) // walked_bytes) for k in range(100)] if audio else []
    facts = {'first_frame': first, 'frame_length': length, 'sample_rate': rate, 'samples_per_frame': samples,
             'walked_frames': walked_frames, 'walked_bytes': walked_bytes, 'walked_toc': toc}
    magic = data[first + xing_at:first + xing_at + 4]
    if magic in (b'Xing', b'Info'):
        at = first + xing_at + 4
        flags = struct.unpack('>I', data[at:at + 4])[0]
        at += 4
        facts['kind'] = magic.decode()
        if flags & 1:
            facts['frames'] = struct.unpack('>I', data[at:at + 4])[0]
            at += 4
        if flags & 2:
            facts['bytes'] = struct.unpack('>I', data[at:at + 4])[0]
            at += 4
        if flags & 4:
            facts['toc'] = list(data[at:at + 100])
            at += 100
        if flags & 8:
            at += 4
        ext = data[at:at + 36]
        if ext[:1].isalpha():
            facts['encoder'] = ext[:9].rstrip(b'\0').decode('latin-1')
            facts['delay'] = ext[21] << 4 | ext[22] >> 4
            facts['padding'] = (ext[22] & 15) << 8 | ext[23]
            facts['music_length'], facts['music_crc'], facts['tag_crc'] = struct.unpack('>IHH', ext[28:36])
            facts['music_crc_computed'] = crc16(data[first + length:first + walked_bytes])
            facts['tag_crc_computed'] = crc16(data[first:at + 34])
    elif data[first + 36:first + 40] == b'VBRI':
        facts['kind'] = 'VBRI'
        facts['bytes'], facts['frames'], entries, scale, size, per_entry = struct.unpack(
            '>IIHHHH', data[first + 46:first + 62])
        table = data[first + 62:first + 62 + entries * size]
        facts['vbri_scale'], facts['vbri_frames_per_entry'] = scale, per_entry
        facts['vbri_table'] = [int.from_bytes(table[k * size:(k + 1) * size], 'big') for k in range(entries)]
    print(json.dumps(facts))


main(sys.argv[1])

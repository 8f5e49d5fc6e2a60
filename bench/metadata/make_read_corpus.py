"""Makes the files the read benchmark reads: make_read_corpus.py FOLDER COUNT_MP3 COUNT_M4A COUNT_WMA.

FOLDER/corpus holds MP3 (ID3v2.3, ID3v2.4, some with an ID3v1 record too, some with ID3v1 alone),
M4A and WMA files with ordinary tags, each a copy of one short encoding with its own texts;
FOLDER/single holds one MP3 per single-file case: a 1 KB tag, and a 100 KB and a 10 MB picture in
v2.3 and v2.4 tags. Needs ffmpeg and python3-mutagen.
"""
import os
import random
import shutil
import subprocess
import sys

from mutagen.asf import ASF
from mutagen.id3 import APIC, COMM, ID3, TALB, TCON, TDRC, TIT2, TPE1, TRCK, TXXX
from mutagen.mp4 import MP4

GENRES = ["Rock", "Jazz", "Pop", "Classical", "Blues", "Electronic"]


def encode(path, codec, extra):
    subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-f", "lavfi",
                    "-i", "sine=frequency=440:duration=3", "-c:a", codec] + extra + [path], check=True)


def texts(i):
    return {
        "title": f"Track {i} of the long evening",
        "artist": f"Artist {i % 37}",
        "album": f"Album {i % 11}",
        "track": (i % 14 + 1, 14),
        "year": str(1970 + i % 50),
        "genre": GENRES[i % len(GENRES)],
        "comment": f"Ripped on a Tuesday, copy {i}",
    }


def id3_tag(t):
    tag = ID3()
    tag.add(TIT2(encoding=3, text=t["title"]))
    tag.add(TPE1(encoding=3, text=t["artist"]))
    tag.add(TALB(encoding=3, text=t["album"]))
    tag.add(TRCK(encoding=3, text="%d/%d" % t["track"]))
    tag.add(TDRC(encoding=3, text=t["year"]))
    tag.add(TCON(encoding=3, text=t["genre"]))
    tag.add(COMM(encoding=3, lang="eng", desc="", text=t["comment"]))
    return tag


def mp3(base, path, i):
    shutil.copyfile(base, path)
    kind = i % 4  # v2.3, v2.4, v2.4 and ID3v1, ID3v1 alone
    tag = id3_tag(texts(i))
    if kind == 3:
        tag.save(path, v1=2, v2_version=3)
        with open(path, "rb") as f:
            data = f.read()
        size = 10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9])
        with open(path, "wb") as f:
            f.write(data[size:])  # keep only the audio and the ID3v1 record
    else:
        tag.save(path, v1=2 if kind == 2 else 0, v2_version=3 if kind == 0 else 4)


# Item names by field; the track number goes its own way in each format.
MP4_ITEMS = {"title": "\xa9nam", "artist": "\xa9ART", "album": "\xa9alb", "year": "\xa9day", "genre": "\xa9gen",
             "comment": "\xa9cmt"}
ASF_ATTRIBUTES = {"title": "Title", "artist": "Author", "album": "WM/AlbumTitle", "year": "WM/Year",
                  "genre": "WM/Genre", "comment": "Description"}


def tagged_copy(base, path, i, open_tags, names, track_name, track_value):
    shutil.copyfile(base, path)
    t = texts(i)
    f = open_tags(path)
    for field, name in names.items():
        f[name] = t[field]
    f[track_name] = track_value(t["track"])
    f.save()


def m4a(base, path, i):
    tagged_copy(base, path, i, MP4, MP4_ITEMS, "trkn", lambda track: [track])


def wma(base, path, i):
    tagged_copy(base, path, i, ASF, ASF_ATTRIBUTES, "WM/TrackNumber", lambda track: str(track[0]))


def picture(size):
    rng = random.Random(size)
    return b"\xff\xd8\xff\xe0" + rng.randbytes(size - 4)


def single(base, path, version, picture_size=0, filler=0):
    shutil.copyfile(base, path)
    tag = id3_tag(texts(1))
    if filler:
        tag.add(TXXX(encoding=3, desc="notes", text="n" * filler))
    if picture_size:
        tag.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="Cover", data=picture(picture_size)))
    tag.save(path, v1=0, v2_version=version, padding=lambda info: 1024)


def main():
    folder, counts = sys.argv[1], [int(n) for n in sys.argv[2:5]]
    for sub in ("corpus", "single"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    bases = {ext: os.path.join(folder, "base." + ext) for ext in ("mp3", "m4a", "wma")}
    encode(bases["mp3"], "libmp3lame", ["-b:a", "128k", "-id3v2_version", "0", "-write_id3v1", "0"])
    encode(bases["m4a"], "aac", ["-b:a", "128k"])
    encode(bases["wma"], "wmav2", ["-b:a", "128k"])
    for ext, make, count in (("mp3", mp3, counts[0]), ("m4a", m4a, counts[1]), ("wma", wma, counts[2])):
        for i in range(count):
            make(bases[ext], os.path.join(folder, "corpus", "%s-%04d.%s" % (ext, i, ext)), i)
    out = os.path.join(folder, "single")
    single(bases["mp3"], os.path.join(out, "tag-1k.mp3"), 4, filler=700)
    for version in (3, 4):
        single(bases["mp3"], os.path.join(out, "picture-100k-v2.%d.mp3" % version), version, 100 * 1024)
        single(bases["mp3"], os.path.join(out, "picture-10m-v2.%d.mp3" % version), version, 10 * 1024 * 1024)


if __name__ == "__main__":
    main()

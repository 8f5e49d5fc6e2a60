#!/usr/bin/env bash
# Takes the screenshots of a stitch: docs/stitch-progress.png (the copy under way),
# docs/tag-sheet.png (the tag sheet filled from three tagged files) and docs/stitch-done.png (the
# success message), under the openbox window manager. Needs a build (default build-release, or the
# folder given) and xvfb-run, ffmpeg, python3-mutagen, ImageMagick (import, convert), xdotool and
# openbox: apt-get install xvfb xauth ffmpeg python3-mutagen imagemagick xdotool openbox.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/screenshot_session.sh
cd "$work/files"
# Three long parts (about 230 MB each), so the copy lasts long enough to be seen: a minute of
# frames repeated.
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=60" -b:a 128k -write_xing 0 -id3v2_version 0 -write_id3v1 0 minute.mp3
for i in $(seq 250); do cat minute.mp3; done > frames.mp3
# With an Info frame in front, so each is measured at once and the joined file's header is rewritten.
ffmpeg -loglevel error -i frames.mp3 -c copy -write_xing 1 part.mp3
rm minute.mp3 frames.mp3
n=0
# The last act has guests and was recorded later: the sheet's fields still start with the first
# file's values, not with the first of their sorted rows.
for title in "Act One" "Act Two" "Act Three"; do
  n=$((n + 1))
  cp part.mp3 "0$n $title.mp3"
  artist="The Harbour Players"; year=2019
  if [ $n = 3 ]; then artist="Harbour Players and Guests"; year=2021; fi
  /usr/bin/python3 - "0$n $title.mp3" "$title" "$n" "$artist" "$year" <<'PY'
import sys
from mutagen.id3 import ID3, TIT2, TPE1, TALB, TRCK, TDRC, TCON, COMM
t = ID3()
t.add(TIT2(encoding=3, text=[sys.argv[2]]))
t.add(TPE1(encoding=3, text=[sys.argv[4]]))
t.add(TALB(encoding=3, text=["An Evening at Sea"]))
t.add(TRCK(encoding=3, text=[sys.argv[3] + "/3"]))
t.add(TDRC(encoding=3, text=[sys.argv[5]]))
t.add(TCON(encoding=3, text=["Soundtrack"]))
t.add(COMM(encoding=3, lang="eng", desc="", text=["Recorded live, part " + sys.argv[3]]))
t.save(sys.argv[1], v2_version=3)
PY
done
rm part.mp3
# Saved bounds: left 20, top 20, 680 wide, 420 high (big-endian 16-bit values).
printf '\x00\x14\x00\x14\x02\xa8\x01\xa4' > "$work/home/.config/Korvane Prefs"
# The Stitch Files item is the toolbar's second, about 97 pixels in; the toolbar sits below the menu bar.
cat > "$work/take.sh" <<EOS
openbox &
wm=\$!
sleep 1
"$program" 01*.mp3 02*.mp3 03*.mp3 &
pid=\$!
sleep 6
eval \$(xdotool search --name '^Korvane\$' getwindowgeometry --shell)
xdotool mousemove \$((X + 97)) \$((Y + 50)) click 1
xdotool search --sync --name '^Save Stitched File\$' > /dev/null
sleep 1
xdotool type --delay 20 'An Evening at Sea'
xdotool key Return
sleep 0.4
import -window root "$work/progress.png"
xdotool search --sync --name '^MP3 Information\$' > /dev/null
sleep 1
import -window root "$work/sheet.png"
xdotool key Return
sleep 2
import -window root "$work/done.png"
xdotool key Return
sleep 1
kill \$pid; wait \$pid || true
kill \$wm; wait \$wm || true
EOS
run_session
errors=$(ffmpeg -v error -i "$work/home/Desktop/An Evening at Sea.mp3" -f null - 2>&1)
if [ -n "$errors" ]; then echo "the joined file does not decode cleanly: $errors" >&2; exit 1; fi
echo "the joined file decodes without errors"
cd - > /dev/null
trim_shot "$work/progress.png" docs/stitch-progress.png
trim_shot "$work/sheet.png" docs/tag-sheet.png
trim_shot "$work/done.png" docs/stitch-done.png
echo "docs/stitch-progress.png docs/tag-sheet.png docs/stitch-done.png"

#!/usr/bin/env bash
# Takes docs/main-window.png (the program under Xvfb with five listed files of two bit rates, one
# of them not audio) and docs/inspection-sheet.png (the inspection sheet over that list).
# Needs a build (default build-release, or the folder given) and xvfb-run, ffmpeg, ImageMagick
# (import, convert) and xdotool: apt-get install xvfb xauth ffmpeg imagemagick xdotool.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/screenshot_session.sh
cd "$work/files"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=330:duration=97" -b:a 128k "01 Overture.mp3"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=134" -b:a 128k "02 Harbour Lights.mp3"
printf 'These are liner notes, not audio.\n' > "03 Liner Notes.mp3"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=550:duration=200" -b:a 192k "04 Interlude.mp3"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=660:duration=171" -b:a 128k "05 Closing Time.mp3"
# Saved bounds: left 0, top 0, 560 wide, 360 high (big-endian 16-bit values).
printf '\x00\x00\x00\x00\x02\x30\x01\x68' > "$work/home/.config/Korvane Prefs"
# The toolbar's items fit in the designed 400 pixels, left-aligned, so the last one, Inspect, is
# under x = 360 whatever the font; the toolbar sits below the menu bar. In the sheet the rate
# popup stands at (366, 52), 63 by 20.
cat > "$work/take.sh" <<EOS
"$program" *.mp3 &
pid=\$!
sleep 5
import -window root "$work/main.png"
eval \$(xdotool search --name '^Korvane\$' getwindowgeometry --shell)
xdotool mousemove \$((X + 360)) \$((Y + 55)) click 1
sleep 2
eval \$(xdotool search --name '^Inspection Summary\$' getwindowgeometry --shell)
xdotool mousemove \$((X + 397)) \$((Y + 62)) click 1
sleep 1
import -window root "$work/sheet.png"
kill \$pid; wait \$pid || true
EOS
run_session
cd - > /dev/null
trim_shot "$work/main.png" docs/main-window.png
trim_shot "$work/sheet.png" docs/inspection-sheet.png
echo "docs/main-window.png docs/inspection-sheet.png"

#!/usr/bin/env bash
# Takes docs/main-window.png: the program under Xvfb with five listed files, one of them not audio.
# Needs a build (default build-release, or the folder given) and xvfb-run, ffmpeg and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-release}
program=$(pwd)/$build/Korvane.app/Contents/MacOS/korvane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/.config" "$work/home/.local/share/Quorvex" "$work/run" "$work/files"
# Agreed already: the main window comes straight up.
printf 'Agreed\n' > "$work/home/.local/share/Quorvex/KR2xAgreed"
chmod 700 "$work/run"
cd "$work/files"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=330:duration=97" -b:a 128k "01 Overture.mp3"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=440:duration=134" -b:a 128k "02 Harbour Lights.mp3"
printf 'These are liner notes, not audio.\n' > "03 Liner Notes.mp3"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=550:duration=200" -b:a 192k "04 Interlude.mp3"
ffmpeg -loglevel error -f lavfi -i "sine=frequency=660:duration=171" -b:a 128k "05 Closing Time.mp3"
# Saved bounds: left 0, top 0, 560 wide, 360 high (big-endian 16-bit values).
printf '\x00\x00\x00\x00\x02\x30\x01\x68' > "$work/home/.config/Korvane Prefs"
cat > "$work/take.sh" <<EOS
"$program" *.mp3 &
pid=\$!
sleep 5
import -window root "$work/shot.png"
kill \$pid; wait \$pid || true
EOS
env -u KORVANE_SERVER HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
XDG_RUNTIME_DIR="$work/run" xvfb-run -a -s "-screen 0 800x600x24" bash "$work/take.sh"
cd - > /dev/null
convert "$work/shot.png" -bordercolor black -border 1 -fuzz 1% -trim +repage docs/main-window.png
echo "docs/main-window.png"

# Sourced by the screenshot scripts, from the repository's folder, with the build folder as $1
# (default build-release). Sets program and work (a scratch folder removed on exit) and makes in
# it a home in which the program comes straight up, and the folder files for the files to list.
build=${1:-build-release}
program=$(pwd)/$build/Korvane.app/Contents/MacOS/korvane
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/.config" "$work/home/.local/share/Quorvex" "$work/home/Desktop" "$work/run" "$work/files"
# Agreed already: the main window comes straight up.
printf 'Agreed\n' > "$work/home/.local/share/Quorvex/KR2xAgreed"
chmod 700 "$work/run"

# Runs $work/take.sh under Xvfb with that home, talking to no server.
run_session() {
  env -u KORVANE_SERVER HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    XDG_DATA_HOME="$work/home/.local/share" XDG_DESKTOP_DIR="$work/home/Desktop" XDG_RUNTIME_DIR="$work/run" \
    xvfb-run -a -s "-screen 0 800x600x24" bash "$work/take.sh"
}

# trim_shot SHOT OUT: the screen shot cut to what is on the black screen.
trim_shot() {
  convert "$1" -bordercolor black -border 1 -fuzz 1% -trim +repage "$2"
}

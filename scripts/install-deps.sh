#!/usr/bin/env bash
# Installs the Debian 12 packages Korvane needs: "run" for building and running, "test" adds the test
# tools, "bench" adds to those what only the benchmarks use.
set -euo pipefail
what=${1:-run}
bench=false
if [ "$what" = bench ]; then what=test; bench=true; fi
packages=(build-essential cmake ninja-build pkg-config nlohmann-json3-dev
          qt6-base-dev qt6-image-formats-plugins qt6-qpa-plugins libgl-dev
          libavformat-dev libavcodec-dev libavutil-dev libxcb1-dev)
if [ "$what" = test ]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
             ffmpeg lame python3-mutagen xvfb xauth libssl-dev ntfs-3g)
fi
if [ "$bench" = true ]; then
  packages+=(libtag1-dev)
fi
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

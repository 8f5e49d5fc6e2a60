#!/usr/bin/env bash
# Installs what the tests need and runs every test in both builds that users get: the sanitizer
# build (AddressSanitizer and UBSan) and the Release build that scripts/run.sh makes.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh test
export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVANE_SANITIZE=ON
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs" --timeout 900

# The fuzz targets are sanitizer builds of their own; the sanitizer build above has replayed them.
cmake -S . -B build-test-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVANE_FUZZ_TARGETS=OFF
cmake --build build-test-release -j "$jobs"
ctest --test-dir build-test-release --output-on-failure -j "$jobs" --timeout 900

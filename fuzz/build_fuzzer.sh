#!/bin/sh
# Builds the libFuzzer target with clang: build_fuzzer.sh SOURCE_DIR OUTPUT
set -eu
src=$1
out=$2
CXX=${CXX_FUZZ:-clang++}
exec "$CXX" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" "$src"/fuzz/read_fuzzer.cpp "$src"/metadata/*.cpp "$src"/runtime/*.cpp -o "$out"

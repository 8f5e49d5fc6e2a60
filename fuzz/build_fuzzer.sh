#!/bin/sh
# Builds a libFuzzer target with clang: build_fuzzer.sh SOURCE_DIR TARGET OUTPUT [SOURCE...]
# TARGET names fuzz/TARGET.cpp; the run time's and the metadata library's sources are always
# linked, further sources (absolute paths) as given.
set -eu
src=$1
target=$2
out=$3
shift 3
CXX=${CXX_FUZZ:-clang++}
exec "$CXX" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I"$src" "$src"/fuzz/"$target".cpp "$src"/metadata/*.cpp "$src"/runtime/*.cpp "$@" -o "$out"

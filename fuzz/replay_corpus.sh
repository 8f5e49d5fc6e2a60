#!/bin/sh
# Replays every file of the corpus once through the fuzz target: replay_corpus.sh FUZZER CORPUS_DIR
set -eu
exec "$1" -runs=0 -rss_limit_mb=2048 -timeout=10 "$2"

#!/usr/bin/env bash
# Folds what a campaign found back into the repository's corpus: the inputs of
# fuzz/corpus/NAME/ and build-fuzz/campaign/NAME/corpus/ that reach paths no smaller input
# reaches (libFuzzer's -merge=1), taking from the campaign only inputs of at most MAX_BYTES
# (default 2000) so that the corpus stays small. Replaces fuzz/corpus/NAME/ and prints its
# size.
#
#   bench/fuzz_merge.sh NAME [MAX_BYTES]
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1
max_bytes=${2:-2000}
work=build-fuzz/merge/$name
rm -rf "$work"
mkdir -p "$work/pool" "$work/out"
[ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$work/pool/"
if [ -d "build-fuzz/campaign/$name/corpus" ]; then
  find "build-fuzz/campaign/$name/corpus" -type f -size -"$((max_bytes + 1))"c -exec cp {} "$work/pool/" \;
fi
"build-fuzz/fuzz/fuzz_$name" -merge=1 -close_fd_mask=3 "$work/out" "$work/pool" > "$work/log" 2>&1
rm -rf "fuzz/corpus/$name"
mkdir -p "fuzz/corpus/$name"
cp "$work/out/." -r "fuzz/corpus/$name/"
echo "$name: $(find "fuzz/corpus/$name" -type f | wc -l) files, $(du -sb "fuzz/corpus/$name" | cut -f1) bytes"

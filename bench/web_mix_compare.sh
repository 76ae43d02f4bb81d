#!/usr/bin/env bash
# The card's mixing rate in Chromium (WebAssembly, with and without its 128-bit vectors) next
# to the native build's (the same song: bench/gf1_song.h), and their ratios.
#   bench/web_mix_compare.sh      (after ./run --web --build-only and a native build in build/)
set -euo pipefail
cd "$(dirname "$0")/.."
source cmake/setup.sh
vx_web_environment
vx_install_web_test_tools
cmake --build build --target bench_gf1_mix >/dev/null
cmake --build build-web --target bench_gf1_mix_simd bench_gf1_mix_plain >/dev/null

rate() { sed -nE 's/.*voice_frames_per_s[ =]*([0-9.]+)([kMG]?).*/\1 \2/p' | awk '
  { m = ($2 == "k") ? 1e3 : ($2 == "M") ? 1e6 : ($2 == "G") ? 1e9 : 1; printf "%.0f\n", $1 * m }' | head -1; }

native_wide=$(build/bench/bench_gf1_mix --benchmark_filter='BM_Gf1Mix/4410$' 2>/dev/null | rate)
native_128=$(build/bench/bench_gf1_mix --benchmark_filter='BM_Gf1MixNarrow/4410$' 2>/dev/null | rate)
web_simd=$(node bench/web/mix_in_chromium.mjs build-web/bench bench_gf1_mix_simd | rate)
web_plain=$(node bench/web/mix_in_chromium.mjs build-web/bench bench_gf1_mix_plain | rate)

printf '%-44s %14s\n' "voice frames a second (14 voices, 4410 a call)" ""
printf '  %-42s %14s\n' "native, widest vectors the CPU has" "$native_wide" "native, 128-bit vectors" "$native_128" \
  "Chromium, WebAssembly SIMD (128-bit)" "$web_simd" "Chromium, WebAssembly without SIMD" "$web_plain"
awk -v s="$web_simd" -v p="$web_plain" -v w="$native_wide" -v n="$native_128" 'BEGIN {
  printf "  browser SIMD / native 128-bit: %.2f   browser SIMD / native widest: %.2f   browser SIMD / browser plain: %.2f\n",
    s / n, s / w, s / p }'

#!/usr/bin/env bash
# Imports tracker modules with `vornelux-tool import`, renders each song with `vornelux-tool
# render` and the module itself with openmpt123, and compares their loudness: the
# correlation of the two RMS envelopes over 50 ms windows (at the best lag within a second),
# the lengths, and the import's warning. Not part of ./test.
#
#   bench/import_compare.sh [-t PATH/TO/vornelux-tool] MODULE...
#
# For the modules of Debian's game data:
#   apt-get download gemdropx gl-117-data && for d in *.deb; do dpkg-deb -x "$d" x; done
#   bench/import_compare.sh x/usr/share/games/*/*/*.{mod,xm,s3m}
set -euo pipefail

tool="${VORNELUX_TOOL:-build/tools/vornelux-tool}"
if [ "${1:-}" = "-t" ]; then
  tool="$2"
  shift 2
fi
if [ $# -eq 0 ]; then
  echo "usage: bench/import_compare.sh [-t PATH/TO/vornelux-tool] MODULE..." >&2
  exit 64
fi
for p in python3 openmpt123; do
  if ! command -v "$p" >/dev/null; then
    echo "import_compare: $p is needed (Debian package '$p')" >&2
    exit 1
  fi
done
if [ ! -x "$tool" ]; then
  echo "import_compare: no vornelux-tool at '$tool' (build it, or pass -t PATH)" >&2
  exit 1
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

printf '%-14s %8s %8s %6s %6s  %s\n' module ours_s mpt_s corr lag_s "lost (the import's warning)"
for module in "$@"; do
  name="$(basename "$module")"
  cp "$module" "$work/$name"
  if ! "$tool" import "$work/$name" "$work/$name.vxs" 2>"$work/warning"; then
    printf '%-14s import failed: %s\n' "$name" "$(cat "$work/warning")"
    continue
  fi
  "$tool" render "$work/$name.vxs" "$work/ours.wav" 2>/dev/null
  openmpt123 --quiet --render --samplerate 44100 --no-float --force "$work/$name" >/dev/null 2>&1
  lost="$(sed -e 's/.*not carried over exactly: //' "$work/warning")"
  python3 - "$work/ours.wav" "$work/$name.wav" "$name" "${lost:-nothing}" <<'PY'
import array, math, sys, wave

WINDOW = 2205  # 50 ms at 44100 frames a second

def envelope(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2 and w.getframerate() == 44100
        channels = w.getnchannels()
        samples = array.array("h", w.readframes(w.getnframes()))
    step = WINDOW * channels
    env = []
    for start in range(0, len(samples) - step + 1, step):
        block = samples[start:start + step]
        env.append(math.sqrt(sum(v * v for v in block) / len(block)))
    return env, len(samples) / channels / 44100.0

def correlation(a, b):
    n = min(len(a), len(b))
    if n < 2:
        return float("nan")
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    da = [x - ma for x in a]
    db = [y - mb for y in b]
    num = sum(x * y for x, y in zip(da, db))
    den = math.sqrt(sum(x * x for x in da) * sum(y * y for y in db))
    return num / den if den else float("nan")

ours, ours_s = envelope(sys.argv[1])
theirs, theirs_s = envelope(sys.argv[2])
best, lag = -2.0, 0
for shift in range(-20, 21):  # a second either way
    c = correlation(ours[shift:], theirs) if shift >= 0 else correlation(ours, theirs[-shift:])
    if c == c and c > best:
        best, lag = c, shift
print("%-14s %8.1f %8.1f %6.3f %6.2f  %s" % (sys.argv[3], ours_s, theirs_s, best, lag * 0.05, sys.argv[4]))
PY
  rm -f "$work/ours.wav" "$work/$name.wav"
done

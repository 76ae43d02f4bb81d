#!/usr/bin/env bash
# Imports tracker modules with `vornelux-tool import`, renders each song with `vornelux-tool
# render` and the module itself with openmpt123, and compares their loudness: the
# correlation of the two RMS envelopes over 50 ms windows, the lengths, and the import's
# warning. The renders are first aligned at 5 ms resolution (the reader's player reads its
# first row up to a row's ticks after the start). Not part of ./test.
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

RATE = 44100
FINE = 220     # 5 ms: the resolution at which the two renders are aligned
WINDOW = 2205  # 50 ms: the windows of the compared envelopes

def mono(path):
    with wave.open(path, "rb") as w:
        assert w.getsampwidth() == 2 and w.getframerate() == RATE
        channels = w.getnchannels()
        samples = array.array("h", w.readframes(w.getnframes()))
    return [sum(samples[i:i + channels]) / channels for i in range(0, len(samples), channels)]

def envelope(frames, window):
    return [math.sqrt(sum(v * v for v in frames[s:s + window]) / window)
            for s in range(0, len(frames) - window + 1, window)]

def correlation(a, b):
    n = min(len(a), len(b))
    if n < 2:
        return float("nan")
    a, b = a[:n], b[:n]
    ma, mb = sum(a) / n, sum(b) / n
    num = sum((x - ma) * (y - mb) for x, y in zip(a, b))
    den = math.sqrt(sum((x - ma) ** 2 for x in a) * sum((y - mb) ** 2 for y in b))
    return num / den if den else float("nan")

ours, theirs = mono(sys.argv[1]), mono(sys.argv[2])
# The reader's player reads its first row up to a row's ticks after the start: find the lag
# (within a second either way) on 5 ms envelopes of the first minute, then compare 50 ms ones.
fine_ours = envelope(ours[:60 * RATE], FINE)
fine_theirs = envelope(theirs[:60 * RATE], FINE)
best, lag = -2.0, 0
for shift in range(-200, 201):
    c = correlation(fine_ours[shift:], fine_theirs) if shift >= 0 else correlation(fine_ours, fine_theirs[-shift:])
    if c == c and c > best:
        best, lag = c, shift
if lag >= 0:
    ours = ours[lag * FINE:]
else:
    theirs = theirs[-lag * FINE:]
c = correlation(envelope(ours, WINDOW), envelope(theirs, WINDOW))
print("%-14s %8.1f %8.1f %6.3f %6.3f  %s" % (sys.argv[3], len(mono(sys.argv[1])) / RATE, len(mono(sys.argv[2])) / RATE,
                                            c, lag * FINE / RATE, sys.argv[4]))
PY
  rm -f "$work/ours.wav" "$work/$name.wav"
done

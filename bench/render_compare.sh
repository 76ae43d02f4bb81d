#!/usr/bin/env bash
# Renders one module with xmp, openmpt123 and `vornelux-tool render`, each at 44100 Hz,
# 16-bit stereo with linear interpolation, and prints their times side by side.
#
#   bench/render_compare.sh [PATH/TO/vornelux-tool]
#
# The module is written here by a small generator: 4 channels, 8 patterns in 72 order
# positions (about nine minutes of music), three samples, arpeggios, slides, vibrato and volume
# slides. Use a Release build of vornelux-tool. RUNS=n sets the runs per player (best kept).
set -euo pipefail

tool="${1:-${VORNELUX_TOOL:-build/tools/vornelux-tool}}"
runs="${RUNS:-5}"

if ! command -v python3 >/dev/null; then
  echo "render_compare: python3 is needed to write the module" >&2
  exit 1
fi
if [ ! -x "$tool" ]; then
  echo "render_compare: no vornelux-tool at '$tool'; build one (cmake -S . -B build-release -G Ninja" \
    "-DCMAKE_BUILD_TYPE=Release && ninja -C build-release vornelux-tool) and pass its path" >&2
  exit 1
fi
players=()
for p in xmp openmpt123; do
  if command -v "$p" >/dev/null; then
    players+=("$p")
  else
    echo "render_compare: $p is not installed (Debian package '$p'); comparing without it" >&2
  fi
done

base=/tmp
[ -d /dev/shm ] && [ -w /dev/shm ] && base=/dev/shm  # keep file writes out of the times
work="$(mktemp -d "$base/render_compare.XXXXXX")"
trap 'rm -rf "$work"' EXIT

python3 - "$work/bench.mod" <<'PY'
import math, random, struct, sys

random.seed(4)
ORDERS, PATTERNS, CHANNELS = 72, 8, 4

def header(name, data, volume, loop_start, loop_length):
    return name.ljust(22, b"\0") + struct.pack(">HBBHH", len(data) // 2, 0, volume, loop_start // 2, loop_length // 2)

def signed(values):
    return bytes(int(v) & 255 for v in values)

saw = signed(((i * 4) % 256) - 128 for i in range(256))
square = signed(90 if (i // 64) % 2 else -90 for i in range(512))
drum = signed(random.uniform(-1, 1) * 120 * math.exp(-i / 1400) + 60 * math.sin(i / 9) * math.exp(-i / 900)
              for i in range(8000))
samples = [(b"lead", saw, 50, 0, len(saw)), (b"bass", square, 64, 0, len(square)), (b"drum", drum, 64, 0, 2)]

mod = b"render compare".ljust(20, b"\0")
for i in range(31):
    mod += header(*samples[i]) if i < len(samples) else header(b"", b"", 0, 0, 2)
orders = [i % PATTERNS for i in range(ORDERS)]
mod += bytes([ORDERS, 127]) + bytes(orders + [0] * (128 - ORDERS)) + b"M.K."

periods = [1712, 1616, 1524, 1440, 1356, 1280, 1208, 1140, 1076, 1016, 960, 906,
           856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
           428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226, 214]

def cell(note=None, instrument=0, effect=0, parameter=0):
    period = periods[note] if note is not None else 0
    return bytes([(instrument & 0xF0) | (period >> 8), period & 255, ((instrument & 15) << 4) | effect, parameter])

melody = [12, 14, 16, 19, 21, 19, 16, 14]
roots = [0, 5, 7, 3, 0, 8, 7, 5]
for p in range(PATTERNS):
    for r in range(64):
        row = b""
        if r % 4 == 0:
            row += cell(melody[(r // 4 + p) % 8] + 12, 1, 0x4, 0x46)
        elif r % 4 == 2:
            row += cell(None, 0, 0xA, 0x02)
        else:
            row += cell(None, 0, 0x4, 0x00)
        row += cell(roots[p] + 12, 2, 0x0, 0) if r % 8 == 0 else cell(None, 0, 0x1 if r % 8 < 4 else 0x2, 2)
        row += cell(0 if r % 8 == 0 else 24, 3, 0xC, 64 if r % 8 == 0 else 36) if r % 2 == 0 else cell()
        row += cell(roots[p] + 24, 1, 0x0, 0x47) if r % 16 == 0 else (cell(roots[p] + 26, 0, 0x3, 8) if r % 16 == 8 else cell(None, 0, 0x0, 0x47))
        mod += row
mod += b"".join(s[1] for s in samples)
open(sys.argv[1], "wb").write(mod)
PY

"$tool" import-mod "$work/bench.mod" "$work/bench.vxs"

python3 - "$work" "$runs" "$tool" "${players[@]}" <<'PY'
import os, subprocess, sys, time

work, runs, tool, players = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
mod, song = os.path.join(work, "bench.mod"), os.path.join(work, "bench.vxs")
commands = {"vornelux-tool": [tool, "render", song, os.path.join(work, "vx.wav")]}
if "xmp" in players:
    commands["xmp"] = ["xmp", "-q", "--nocmd", "--norc", "-f", "44100", "-b", "16", "-i", "linear",
                       "-o", os.path.join(work, "xmp.wav"), mod]
if "openmpt123" in players:
    commands["openmpt123"] = ["openmpt123", "-q", "--batch", "--samplerate", "44100", "--channels", "2",
                              "--no-float", "--filter", "2", "--force", "-o", os.path.join(work, "openmpt123.wav"), mod]

def run(cmd):
    start = time.perf_counter()
    proc = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if status != 0:
        sys.exit("render_compare: failed: " + " ".join(cmd))
    return wall, usage.ru_utime + usage.ru_stime

results = {}
for name, cmd in commands.items():
    run(cmd)  # a first run to warm the caches
    walls, cpus = zip(*(run(cmd) for _ in range(runs)))
    out = cmd[cmd.index("-o") + 1] if "-o" in cmd else cmd[3]
    seconds = (os.path.getsize(out) - 44) / (44100 * 4)
    results[name] = (seconds, min(walls), min(cpus))

print(f"module: 4 channels, {results['vornelux-tool'][0]:.1f} s of music; best of {runs} runs; 44100 Hz, 16-bit, linear")
print(f"{'player':<14}{'music s':>9}{'wall s':>9}{'cpu s':>9}{'x real time (cpu)':>19}{'ours faster':>13}")
ours = results["vornelux-tool"][2]
ours_speed = results["vornelux-tool"][0] / ours if ours > 0 else float("inf")
for name, (seconds, wall, cpu) in results.items():
    speed = seconds / cpu if cpu > 0 else float("inf")
    ratio = ours_speed / speed if speed > 0 else float("inf")
    print(f"{name:<14}{seconds:>9.1f}{wall:>9.3f}{cpu:>9.3f}{speed:>19.0f}{ratio:>13.2f}")
others = [seconds / cpu for name, (seconds, _, cpu) in results.items() if name != "vornelux-tool" and cpu > 0]
if others:
    print(f"vornelux-tool render is {ours_speed / max(others):.2f} times as fast as the faster of the others"
          " (music seconds per cpu second; goal: 1.5)")
PY

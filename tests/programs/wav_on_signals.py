#!/usr/bin/env python3
"""A --wav recording ended by a signal is a WAV file that holds what was recorded.

INT, TERM, HUP, QUIT and PIPE, with a pipe and with a terminal as standard input: the header's
sizes match the file, the process ends by that signal (a shell sees 128+N) and the terminal is
as it was. SIGKILL cannot be caught: the header, rewritten as the file grows, still gives most
of what the file holds and never more.

wav_on_signals.py VORNELUX
"""
import os
import pty
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

HEADER_EVERY = 2 * 44100 * 4  # bytes of sound between two rewrites of the header


def no_core_dumps():
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def wait_for(condition, what):
    deadline = time.monotonic() + 60
    while not condition():
        if time.monotonic() > deadline:
            sys.exit(f"FAIL: timed out waiting for {what}")
        time.sleep(0.005)


def size(path):
    return os.path.getsize(path) if os.path.exists(path) else 0


def header_sizes(path):
    with open(path, "rb") as f:
        head = f.read(44)
    if len(head) < 44 or head[:4] != b"RIFF" or head[36:40] != b"data":
        sys.exit(f"FAIL: {path} has no WAV header")
    return struct.unpack("<I", head[4:8])[0], struct.unpack("<I", head[40:44])[0]


def record(reader, wav, stdin_kind, sig):
    """Runs the reader until its recording has grown, then sends `sig`. Returns the exit status
    and the terminal's local modes before, during and after the run (None without a terminal)."""
    args = [reader, "--demo", "--headless", "--max-frames", "100000000", "--wav", wav, "!"]
    modes = None
    if stdin_kind == "terminal":
        controller, device = pty.openpty()
        modes = [termios.tcgetattr(device)[3]]
        proc = subprocess.Popen(args, stdin=device, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                preexec_fn=no_core_dumps)
        os.write(controller, b"n")  # keyboard mode: the reader goes on, its terminal still unbuffered
    else:
        proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                preexec_fn=no_core_dumps)
        proc.stdin.write(b"n")
        proc.stdin.flush()
    wait_for(lambda: size(wav) > 2 * HEADER_EVERY or proc.poll() is not None, "the recording to grow")
    if modes is not None:
        modes.append(termios.tcgetattr(device)[3])
    proc.send_signal(sig)
    status = proc.wait(timeout=60)
    if modes is not None:
        modes.append(termios.tcgetattr(device)[3])
        os.close(controller)
        os.close(device)
    else:
        proc.stdin.close()
    return status, modes


def main():
    reader = os.path.realpath(sys.argv[1])
    failures = []
    with tempfile.TemporaryDirectory() as work:
        wav = os.path.join(work, "run.wav")
        for name in ("INT", "TERM", "HUP", "QUIT", "PIPE"):
            sig = getattr(signal, "SIG" + name)
            for stdin_kind in ("pipe", "terminal"):
                case = f"SIG{name}, {stdin_kind}"
                status, modes = record(reader, wav, stdin_kind, sig)
                riff, data = header_sizes(wav)
                file_bytes = size(wav)
                os.remove(wav)
                if status != -sig:
                    failures.append(f"{case}: ended with status {status}, not by the signal (128+{int(sig)})")
                if data == 0 or data != file_bytes - 44 or riff != file_bytes - 8:
                    failures.append(f"{case}: the header gives {data} bytes of sound, the file holds {file_bytes - 44}")
                if modes is not None:
                    before, during, after = modes
                    if during & termios.ICANON:
                        failures.append(f"{case}: the terminal was never switched to unbuffered input")
                    if after != before:
                        failures.append(f"{case}: the terminal was not put back")

        status, _ = record(reader, wav, "pipe", signal.SIGKILL)
        riff, data = header_sizes(wav)
        held = size(wav) - 44
        if status != -signal.SIGKILL or not (0 < data <= held and held - data <= HEADER_EVERY + 65536):
            failures.append(f"SIGKILL: the header gives {data} bytes of sound, the file holds {held}")
        if riff != data + 36:
            failures.append(f"SIGKILL: the RIFF size {riff} does not go with the data size {data}")

    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    if failures:
        sys.exit(1)
    print("every signal left a playable recording and the terminal as it was")


if __name__ == "__main__":
    main()

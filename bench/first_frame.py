#!/usr/bin/env python3
"""Times the shell's first frame and its memory then, beside their floors.

    tests/with-xvfb.sh python3 bench/first_frame.py [BUILD_DIR] [RUNS] [IMAGE [FOLDER]]

Three programs, each started RUNS times (default 9), interleaved so that a
busy moment of the machine falls on all alike:
  floor   a bare frameless window drawing the same skin picture
          (discshell_first_frame_floor)
  folder  the shell on the sample disc as a folder
  image   the shell on the same disc as an ISO image (made with xorriso)
IMAGE (and the same disc as a FOLDER) takes the place of the sample disc's,
for a disc of another size (discshell_image_bench makes one of 10,000 files).
From the start of the process to its "first frame shown" (the shell says so
with QT_LOGGING_RULES=discshell.startup.info=true), and its resident memory
at that moment. Prints the medians and the ratios the targets are set in.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def first_frame(command, env):
    """Milliseconds to the first frame and KiB resident then, or None."""
    start = time.monotonic()
    process = subprocess.Popen(command, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE, text=True)
    try:
        for line in process.stderr:
            if "first frame shown" in line:
                elapsed = (time.monotonic() - start) * 1000
                return elapsed, resident_kib(process.pid)
        return None
    finally:
        process.kill()
        process.wait()


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build"))
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    sample = os.path.abspath(sys.argv[4]) if len(sys.argv) > 4 else os.path.join(SOURCE, "sample-disc")
    with tempfile.TemporaryDirectory(prefix="first-frame-") as work:
        if len(sys.argv) > 3:
            iso = os.path.abspath(sys.argv[3])
        else:
            iso = os.path.join(work, "sample.iso")
            subprocess.run(["xorriso", "-as", "mkisofs", "-quiet", "-J", "-R", "-o", iso, sample], check=True,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, QT_LOGGING_RULES="discshell.startup.info=true", XDG_CACHE_HOME=work)
        shell = os.path.join(build, "windows", "Autorun")
        programs = {
            "floor": [os.path.join(build, "bench", "discshell_first_frame_floor")],
            "folder": [shell, sample],
            "image": [shell, iso],
        }
        # One run of each first, not counted: the files come into the cache.
        for command in programs.values():
            first_frame(command, env)
        results = {name: [] for name in programs}
        for _ in range(runs):
            for name, command in programs.items():
                result = first_frame(command, env)
                if result is None:
                    sys.exit(f"{name}: the program ended before its first frame")
                results[name].append(result)
    medians = {name: (statistics.median(r[0] for r in rs), statistics.median(r[1] for r in rs) / 1024)
               for name, rs in results.items()}
    print(f"first frame, median of {runs} interleaved runs")
    for name, (ms, mib) in medians.items():
        print(f"  {name:7} {ms:7.0f} ms {mib:7.1f} MiB")
    floor, folder, image = medians["floor"], medians["folder"], medians["image"]
    print(f"folder / floor: {folder[0] / floor[0]:.2f}x time, {folder[1] / floor[1]:.2f}x memory")
    print(f"image / folder: {image[0] / folder[0]:.2f}x time, {image[1] - folder[1]:+.1f} MiB")


if __name__ == "__main__":
    main()

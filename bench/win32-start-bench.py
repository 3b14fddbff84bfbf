#!/usr/bin/env python3
"""Benchmark, not a test: keltrima.exe's start to its first paint under Wine, median of RUNS starts.

Each run starts "wine keltrima.exe" (a copy, unpacked into a folder of its own) with the Wine session's
wineserver already running, as the tests have it, and takes the time from the start of the process until the
screen shows the main window's banner and its download picture at their places: windriver.exe (kept running,
asked through a pipe) reads two screen pixels every few milliseconds. Then the program is killed and the next
run starts. Prints each run and the median, minimum and maximum.

    bench/win32-start-bench.py [--runs N] [--build BUILD_FOLDER]

The build folder (default build/) is one of the test command's: its Windows build (windows/app/keltrima.exe,
windows/tests/winui/windriver.exe) and its Wine prefix; the session (prefix, display, wineserver) is started
and stopped here by tests/windows/wine-session.sh. Run it on a quiet machine: `uptime` tells."""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FORM_LEFT, FORM_TOP = 428, 161
# Two points of the first paint: the banner's blue, and the download picture's blue below it on white.
POINTS = [(FORM_LEFT + 300, FORM_TOP + 120), (FORM_LEFT + 306, FORM_TOP + 241 + 42 + 28)]


def blue(rgb):
    r, g, b = (int(rgb[i:i + 2], 16) for i in (0, 2, 4))
    return b > r + 40


class Driver:
    def __init__(self, env, exe):
        self.proc = subprocess.Popen(["wine", exe], env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, encoding="utf-8")

    def ask(self, *words):
        self.proc.stdin.write("\t".join(words) + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().strip()

    def close(self):
        self.proc.stdin.write("quit\n")
        self.proc.stdin.close()
        self.proc.wait(10)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)  # the Wine prefix in it must be named absolutely
    windows = os.path.join(args.build, "windows")
    exe = os.path.join(windows, "app", "keltrima.exe")
    driver_exe = os.path.join(windows, "tests", "winui", "windriver.exe")
    for needed in (exe, driver_exe):
        if not os.path.isfile(needed):
            sys.exit("missing %s: build the test command's Windows build first" % needed)
    session_dir = os.path.join(args.build, "tests", "windows")
    env = dict(os.environ, WINEPREFIX=os.path.join(session_dir, "wineprefix"), WINEDEBUG="-all",
               WINEDLLOVERRIDES="mscoree=;mshtml=", LC_ALL="C.UTF-8")
    session = os.path.join(ROOT, "tests", "windows", "wine-session.sh")
    subprocess.run(["bash", session, "start"], env=env, check=True, stdout=subprocess.DEVNULL)
    home = tempfile.mkdtemp(prefix="keltrima-start-bench-")
    try:
        with open(os.path.join(session_dir, "x11-display")) as f:
            env["DISPLAY"] = f.read().strip()
        program = os.path.join(home, "keltrima.exe")
        shutil.copy2(exe, program)
        driver = Driver(env, driver_exe)
        times = []
        for run in range(args.runs):
            for x, y in POINTS:  # nothing of the window is left from the run before
                while blue(driver.ask("pixel", str(x), str(y))[3:]):
                    time.sleep(0.05)
            start = time.monotonic()
            proc = subprocess.Popen(["wine", program], env=env, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.DEVNULL)
            while not all(blue(driver.ask("pixel", str(x), str(y))[3:]) for x, y in POINTS):
                if time.monotonic() - start > 60:
                    sys.exit("no first paint within 60 s")
            elapsed = time.monotonic() - start
            times.append(elapsed)
            print("run %d: %.0f ms" % (run + 1, elapsed * 1000))
            proc.kill()
            proc.wait()
        driver.close()
        print("start to first paint under Wine: median %.0f ms, min %.0f ms, max %.0f ms (%d runs)" %
              (statistics.median(times) * 1000, min(times) * 1000, max(times) * 1000, len(times)))
    finally:
        subprocess.run(["bash", session, "stop"], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()

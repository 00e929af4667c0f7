# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Start-up time of the launcher's real window: from starting
build/skid-launcher to the page painted in the WebKitGTK window (the loading
view's header text is on screen), median of several runs. Runs inside a
virtual display (bench/startup sets one up). Prints runs=… median_ms=… as
its last line."""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

from processes import stop

LAUNCHER = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 7
TIMEOUT = 30.0


def bright_pixels():
    """Near-white pixels in the band where the header's title is drawn."""
    shot = subprocess.run(["xwd", "-root", "-silent"], capture_output=True, check=True).stdout
    header_size = struct.unpack(">I", shot[:4])[0]
    width, height = struct.unpack(">II", shot[16:24])
    bytes_per_line = struct.unpack(">I", shot[48:52])[0]
    colours = struct.unpack(">I", shot[76:80])[0]
    pixels = header_size + colours * 12
    count = 0
    for y in range(10, min(60, height)):
        row = shot[pixels + y * bytes_per_line : pixels + y * bytes_per_line + width * 4]
        for x in range(0, len(row), 4):
            if row[x] > 200 and row[x + 1] > 200 and row[x + 2] > 200:
                count += 1
    return count


def one_run():
    home = tempfile.mkdtemp(prefix="skid-bench-startup-")
    env = dict(os.environ)
    for name, sub in (("HOME", "home"), ("XDG_RUNTIME_DIR", "runtime"), ("APPDATA", "appdata")):
        env[name] = os.path.join(home, sub)
        os.makedirs(env[name], mode=0o700)
    env["XDG_CONFIG_HOME"] = os.path.join(env["HOME"], ".config")
    env.pop("SKID_EVENT_URL", None)
    env["BROWSER"] = "/bin/false"
    try:
        start = time.monotonic()
        child = subprocess.Popen([LAUNCHER], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            while bright_pixels() < 150:
                if time.monotonic() - start > TIMEOUT:
                    raise SystemExit(f"the page wasn't painted within {TIMEOUT:.0f} s")
                if child.poll() is not None:
                    raise SystemExit(f"the launcher ended with {child.returncode} before painting")
            return (time.monotonic() - start) * 1000
        finally:
            stop(child)
    finally:
        shutil.rmtree(home, ignore_errors=True)


if bright_pixels() > 0:
    raise SystemExit("the screen isn't empty; run this on a display of its own")
times = []
for i in range(RUNS):
    times.append(one_run())
    print(f"run {i + 1}: {times[-1]:.0f} ms", flush=True)
    time.sleep(0.5)
print(f"runs={RUNS} median_ms={statistics.median(times):.0f} min_ms={min(times):.0f} max_ms={max(times):.0f} target_ms=1000")

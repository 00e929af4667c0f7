# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""The launcher under a long session's load, through the browser shell's
bridge: it signs in to the fake Skid Online, then answers CALLS bridge calls
(settings, the patch's items, a folder's description, the file list) and
REFRESHES rounds of State and Updates, as a page left open for days makes
them. Resident memory (VmRSS) is read after the first tenth of the work, when
every cache and pool has been filled once, and at the end; a leak shows as
growth between the two. Prints calls=… refreshes=… rss_warm_mb=…
rss_end_mb=… growth_mb=… peak_mb=… seconds=… as its last line."""
import json
import os
import subprocess
import sys
import time
import urllib.request

from processes import stop

LAUNCHER = os.path.abspath(sys.argv[1])
CALLS = int(sys.argv[2]) if len(sys.argv) > 2 else 4000
REFRESHES = int(sys.argv[3]) if len(sys.argv) > 3 else 400
STEAM_GAME = os.path.join(os.environ["SKID_FAKE_WORLD"], "steam", "steamapps", "common", "Skid")


def status_kb(pid, field):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} for {pid}")


class Bridge:
    def __init__(self, address):
        self.base = address.split("/#token=")[0]
        self.token = address.split("#token=")[1]
        self.serial = 0

    def call(self, method, *args):
        self.serial += 1
        body = json.dumps({"id": self.serial, "method": method, "args": list(args)}).encode()
        request = urllib.request.Request(f"{self.base}/bridge/call", data=body, method="POST",
                                         headers={"X-Bridge-Token": self.token, "Content-Type": "application/json"})
        with urllib.request.urlopen(request, timeout=120) as answer:
            reply = json.load(answer)
        if "error" in reply:
            raise RuntimeError(f"{method}: {reply['error']}")
        return reply["result"]


def main():
    child = subprocess.Popen([LAUNCHER, "--browser"], stdout=subprocess.PIPE, text=True)
    try:
        bridge = Bridge(child.stdout.readline().strip())
        bridge.call("SignIn")  # the fake browser completes it at once
        if not bridge.call("State")["signedIn"]:
            raise RuntimeError("the sign-in didn't take")
        bridge.call("SetGameDir", STEAM_GAME)

        singles = [("Settings",), ("PatchItems",), ("InstallAt", STEAM_GAME), ("CancelWork",), ("Installs",)]
        per_refresh = max(1, CALLS // max(1, REFRESHES))
        warm_at = REFRESHES // 10
        warm = None
        calls = refreshes = 0
        started = time.monotonic()
        while refreshes < REFRESHES or calls < CALLS:
            if refreshes == warm_at and warm is None:
                warm = status_kb(child.pid, "VmRSS")
                started_measured = time.monotonic()
            for _ in range(per_refresh):
                if calls >= CALLS:
                    break
                bridge.call(*singles[calls % len(singles)])
                calls += 1
            if refreshes < REFRESHES:
                state = bridge.call("State")
                if not state["signedIn"] or state["offline"]:
                    raise RuntimeError(f"State went wrong: {state}")
                bridge.call("Updates")
                refreshes += 1
        end = status_kb(child.pid, "VmRSS")
        peak = status_kb(child.pid, "VmHWM")
        seconds = time.monotonic() - started
        print(f"warm-up: {warm_at} refreshes; measured over {time.monotonic() - started_measured:.0f} s", file=sys.stderr)
        print(f"calls={calls} refreshes={refreshes} rss_warm_mb={warm / 1024:.1f} rss_end_mb={end / 1024:.1f} "
              f"growth_mb={(end - warm) / 1024:.1f} peak_mb={peak / 1024:.1f} seconds={seconds:.0f}")
    finally:
        stop(child)


main()

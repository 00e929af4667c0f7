# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Memory of the launcher idle on the ready view, beside Debian's Chromium
showing the same page in an app window (what a launcher built on a bundled
browser would carry). Both figures are the PSS of the whole process tree.
PSS splits a page shared with any other process on the machine, so it drops
while something else runs the same libraries (another WebKit program, another
Chromium). The tree's own pages (each resident page it maps counted once,
whoever else maps it too) do not depend on what else runs, and are printed
beside it: a steadier figure, a little above an alone PSS since the
libraries every program maps (libc, GLib) count whole.
Then the launcher's window is minimized (a window manager, openbox, runs for
that): 15 s later, once it has let its page go, the tree's PSS is
ours_min_mb; restored, restore_ms is the time until the page made again has
its first state from the launcher (its request to the fake Skid Online seen).
Runs inside a virtual display and a D-Bus session (bench/footprint sets
them up) against the fake world named by SKID_FAKE_WORLD. Prints
ours_mb=… chromium_mb=… ratio=… ours_min_mb=… restore_ms=… as its last line."""
import json
import os
import struct
import subprocess
import sys
import tempfile
import time
import urllib.request

from processes import stop

LAUNCHER = os.path.abspath(sys.argv[1])
SITE = os.environ["SKID_EVENT_URL"]
STEAM_GAME = os.path.join(os.environ["SKID_FAKE_WORLD"], "steam", "steamapps", "common", "Skid")
SETTLE = 8.0
PAGE = os.sysconf("SC_PAGE_SIZE")
FRAME_MASK = (1 << 55) - 1


def children():
    kids = {}
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                with open(f"/proc/{pid}/stat") as f:
                    ppid = int(f.read().rsplit(")", 1)[1].split()[1])
            except OSError:
                continue
            kids.setdefault(ppid, []).append(int(pid))
    return kids


def tree(root):
    kids, todo, pids = children(), [root], []
    while todo:
        pid = todo.pop()
        todo.extend(kids.get(pid, []))
        pids.append(pid)
    return pids


def pss_mb(pids):
    """The processes' PSS; each one's share goes to standard error."""
    total = 0
    for pid in pids:
        try:
            with open(f"/proc/{pid}/smaps_rollup") as f:
                pss = sum(int(line.split()[1]) for line in f if line.startswith("Pss:"))
            with open(f"/proc/{pid}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        print(f"  {name} ({pid}): {pss / 1024:.0f} MB", file=sys.stderr)
        total += pss
    return total / 1024


def own_pages_mb(pids):
    """The distinct resident pages the processes map (by physical frame, from
    /proc/PID/pagemap; needs root)."""
    frames = set()
    for pid in pids:
        try:
            ranges, current = [], None
            with open(f"/proc/{pid}/smaps") as f:
                for line in f:
                    head = line.split(None, 1)[0]
                    if not head.endswith(":"):
                        start, end = head.split("-")
                        current = (int(start, 16), int(end, 16))
                    elif head == "Rss:" and int(line.split()[1]) > 0:
                        ranges.append(current)
            with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
                for start, end in ranges:
                    pagemap.seek(start // PAGE * 8)
                    for (entry,) in struct.iter_unpack("<Q", pagemap.read((end - start) // PAGE * 8)):
                        if entry >> 63:
                            frames.add(entry & FRAME_MASK)
        except OSError:
            continue
    return len(frames) * PAGE / 2**20


def measure(root):
    pids = tree(root)
    return pss_mb(pids), own_pages_mb(pids)


def post(url, body=None, headers=None):
    req = urllib.request.Request(url, data=json.dumps(body or {}).encode(), headers=headers or {}, method="POST")
    with urllib.request.urlopen(req, timeout=300) as res:
        return json.loads(res.read() or b"null")


def options_loads():
    with urllib.request.urlopen(f"{SITE}/_fake/requests", timeout=10) as res:
        return sum(1 for r in json.load(res) if r["path"] == "/api/launcher/launch-options")


def wait_ready(before):
    """Until the page has loaded the signed-in state, then idle a while."""
    until = time.monotonic() + 60
    while options_loads() <= before:
        if time.monotonic() > until:
            raise SystemExit("the page never loaded the signed-in state")
        time.sleep(0.2)
    time.sleep(SETTLE)


def xdotool(*args):
    return subprocess.run(["xdotool", *args], capture_output=True, text=True, check=True).stdout


def minimized_and_back(launcher):
    """The tree's PSS 15 s after minimizing, and the ms from restoring to the
    page's first state."""
    xdotool("search", "--sync", "--name", "^Skid LAN CE Launcher$", "windowminimize")
    time.sleep(15)
    min_mb, _ = measure(launcher.pid)
    before = options_loads()
    start = time.monotonic()
    xdotool("search", "--name", "^Skid LAN CE Launcher$", "windowactivate")
    while options_loads() <= before:
        if time.monotonic() - start > 30:
            raise SystemExit("the page never came back")
        time.sleep(0.01)
    return min_mb, (time.monotonic() - start) * 1000


def browser_shell():
    child = subprocess.Popen([LAUNCHER, "--browser"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    return child, child.stdout.readline().strip()


# A window manager, so that the window can be minimized.
wm = subprocess.Popen(["openbox"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
until = time.monotonic() + 30
while subprocess.run(["xdotool", "get_num_desktops"], capture_output=True).returncode != 0:
    if time.monotonic() > until:
        raise SystemExit("openbox never started")
    time.sleep(0.1)

# Set up the game and sign in (the fake world's browser completes it)
# through the browser shell's bridge.
shell, address = browser_shell()
try:
    token = address.split("#token=")[1]
    base = address.split("/#")[0]
    for method, args in (("SetUp", [STEAM_GAME]), ("SignIn", [])):
        answer = post(f"{base}/bridge/call", {"id": 1, "method": method, "args": args}, {"X-Bridge-Token": token})
        if answer.get("error"):
            raise SystemExit(f"{method}: {answer['error']}")
finally:
    stop(shell)

# Ours: the WebKitGTK window.
before = options_loads()
ours = subprocess.Popen([LAUNCHER], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    wait_ready(before)
    ours_mb, ours_own_mb = measure(ours.pid)
    print(f"launcher (WebKitGTK window): {ours_mb:.0f} MB, own pages {ours_own_mb:.0f} MB", flush=True)
    ours_min_mb, restore_ms = minimized_and_back(ours)
finally:
    stop(ours)
print(f"launcher minimized for 15 s: {ours_min_mb:.0f} MB; back in {restore_ms:.0f} ms", flush=True)

# Chromium: the same page in an app window, served by the browser shell.
shell, address = browser_shell()
chromium = None
profile = tempfile.mkdtemp(prefix="skid-bench-chromium-")
before = options_loads()
chromium = subprocess.Popen(
    ["/usr/bin/chromium", f"--app={address}", f"--user-data-dir={profile}", "--window-size=960,600", "--no-sandbox",
     "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
     "--disable-component-update", "--disable-sync"],
    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    wait_ready(before)
    chromium_mb, chromium_own_mb = measure(chromium.pid)
finally:
    stop(chromium)
    stop(shell)
    subprocess.run(["rm", "-rf", profile])
print(f"Chromium app window: {chromium_mb:.0f} MB, own pages {chromium_own_mb:.0f} MB", flush=True)
print(f"ours_mb={ours_mb:.0f} chromium_mb={chromium_mb:.0f} ratio={ours_mb / chromium_mb:.2f} "
      f"ours_own_mb={ours_own_mb:.0f} chromium_own_mb={chromium_own_mb:.0f} "
      f"ratio_own={ours_own_mb / chromium_own_mb:.2f} target_ratio=0.5 "
      f"ours_min_mb={ours_min_mb:.0f} target_min_mb=100 restore_ms={restore_ms:.0f} target_restore_ms=1000")
stop(wm)

# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""Helpers the Python benchmarks share."""
import signal
import subprocess


def stop(child, grace=15):
    """Ends a child we started: politely first, then for sure."""
    child.send_signal(signal.SIGTERM)
    try:
        child.wait(grace)
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait()

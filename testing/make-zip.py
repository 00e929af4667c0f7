#!/usr/bin/env python3

# SPDX-FileCopyrightText: Skid LAN CE developers
#
# SPDX-License-Identifier: GPL-3.0-or-later

"""make-zip.py SPEC.json OUT.zip: writes a zip with Python's zipfile.

SPEC: {"zip64": false, "entries": [{"name": "a\\b.txt", "data": "text",
"store": false}]}. Names are written exactly as given (backslashes kept);
"zip64" lowers the Zip64 limit so even small archives carry Zip64 records.
"""
import json
import sys
import zipfile

spec = json.load(open(sys.argv[1], encoding="utf-8"))
if spec.get("zip64"):
    zipfile.ZIP64_LIMIT = 16
with zipfile.ZipFile(sys.argv[2], "w") as z:
    for e in spec["entries"]:
        info = zipfile.ZipInfo(e["name"], date_time=(2020, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_STORED if e.get("store") else zipfile.ZIP_DEFLATED
        z.writestr(info, e.get("data", "").encode("utf-8", "surrogateescape"))

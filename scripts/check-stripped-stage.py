#!/usr/bin/env python3
"""Checks that every program file and DLL of a staged program folder is stripped and names
its debug file: no .debug_* section, a .gnu_debuglink section whose file exists in the
debug folder and whose CRC matches that file's, and sections laid out on 4096-byte pages
in the file (so that Wine maps the image rather than copying it whole).
Usage: check-stripped-stage.py OBJDUMP STAGE DEBUG_FOLDER"""
import os
import re
import struct
import subprocess
import sys
import zlib


def sections(objdump, path):
    out = subprocess.run([objdump, "-h", path], capture_output=True, text=True, check=True).stdout
    return re.findall(r"^\s*\d+\s+(\S+)", out, re.M)


def file_alignment(objdump, path):
    out = subprocess.run([objdump, "-p", path], capture_output=True, text=True, check=True).stdout
    m = re.search(r"^FileAlignment\s+([0-9a-fA-F]+)", out, re.M)
    return int(m.group(1), 16) if m else None


def debuglink(objdump, path, names):
    if ".gnu_debuglink" not in names:
        return None, None
    out = subprocess.run([objdump, "-s", "-j", ".gnu_debuglink", path],
                         capture_output=True, text=True, check=True).stdout
    data = bytearray()
    for line in out.splitlines():
        m = re.match(r"^\s*[0-9a-f]+((?:\s[0-9a-f]{2,8}){1,4})\s\s", line)
        if m:
            data += bytes.fromhex("".join(m.group(1).split()))
    if not data:
        return None, None
    name = bytes(data[:data.index(0)]).decode()
    crc_at = (len(name) + 1 + 3) & ~3
    return name, struct.unpack_from("<I", data, crc_at)[0]


def main(objdump, stage, debug_dir):
    faults = []
    count = 0
    for root, _, files in os.walk(stage):
        for f in sorted(files):
            if not f.lower().endswith((".exe", ".dll")):
                continue
            count += 1
            path = os.path.join(root, f)
            rel = os.path.relpath(path, stage)
            names = sections(objdump, path)
            left = [s for s in names if s.startswith(".debug")]
            if left:
                faults.append(f"{rel}: carries {', '.join(left)}")
            alignment = file_alignment(objdump, path)
            if alignment != 4096:
                faults.append(f"{rel}: file alignment {alignment}, not 4096")
            name, crc = debuglink(objdump, path, names)
            if name is None:
                faults.append(f"{rel}: names no debug file")
                continue
            debug = os.path.join(debug_dir, name)
            if not os.path.isfile(debug):
                faults.append(f"{rel}: its debug file {name} is missing")
                continue
            with open(debug, "rb") as fh:
                actual = zlib.crc32(fh.read()) & 0xFFFFFFFF
            if actual != crc:
                faults.append(f"{rel}: {name} does not match (CRC {actual:08x}, link {crc:08x})")
    if count == 0:
        faults.append(f"no program file or DLL in {stage}")
    for fault in faults:
        print(fault)
    print(f"{count} binaries checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    sys.exit(main(*sys.argv[1:]))

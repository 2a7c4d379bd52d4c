#!/usr/bin/env python3
"""Holds the table of docs/loading.md against a folder of modules (an
unpacked package or an install).

For every host of the given tags (Linux-amd64-32, Darwin-arm64-64, ...) the
first name it tries that exists must be a binary for its system, CPU and
float size when the table says it finds its own, and no name it tries may
exist when the table says it finds none. Every tag must have a host that
finds its own, and every module file in the folder must be a binary of a
given tag, so a missing or stray build fails.

Usage: loading_check.py LOADING_MD FOLDER TAG...
"""
import os
import re
import struct
import sys

HEADER = ["system", "CPU", "float", "host", "endings tried, in order", "finds"]

ELF_MACHINES = {62: "amd64", 183: "arm64", 40: "arm", 3: "i386"}
# A 32-bit ARM file serves armv6 and armv7 hosts alike: ours is ARMv6 code,
# which tests/platforms/armv6_code_test.sh checks.
ARM32_CPUS = ["armv6", "armv7"]
EF_ARM_ABI_FLOAT_HARD = 0x400
PE_MACHINES = {0x8664: "amd64", 0x14C: "i386", 0xAA64: "arm64"}
MACHO_CPUS = {0x01000007: "amd64", 0x0100000C: "arm64"}
MH_BUNDLE = 8


def read_table(path):
    """Rows of the table whose header is HEADER, as dicts."""
    rows, inside = [], False
    with open(path, encoding="utf-8") as f:
        for line in f:
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if not line.startswith("|"):
                inside = False
            elif cells == HEADER:
                inside = True
            elif inside and not set("".join(cells)) <= set("-: "):
                system, cpu, floatsize, era, endings, finds = cells
                rows.append({"tag": f"{system}-{cpu}-{floatsize}", "host": " ".join(cells[:4]),
                             "system": system, "cpu": cpu, "float": floatsize,
                             "endings": re.findall(r"`([^`]+)`", endings), "finds": finds})
    if not rows:
        sys.exit(f"{path}: no table headed {' | '.join(HEADER)}")
    return rows


def precision(data):
    """The float size a module's imports name: class_new64 or class_new."""
    if b"class_new64\0" in data:
        return "64"
    if b"class_new\0" in data:
        return "32"
    return "neither class_new nor class_new64"


def thin_macho(data):
    if data[:4] != b"\xcf\xfa\xed\xfe":
        return None
    cputype, _, filetype = struct.unpack_from("<III", data, 4)
    cpu = MACHO_CPUS.get(cputype, f"cputype {cputype:#x}")
    if filetype != MH_BUNDLE:
        cpu += f" (filetype {filetype}, not a bundle)"
    return ("Darwin", cpu, precision(data))


def slices(data):
    """(system, CPU, float) for each binary the file holds: one, or one per
    slice of a universal Mach-O file. None when the file is none of these."""
    if data[:4] == b"\x7fELF":
        little = data[5] == 1
        end = "<" if little else ">"
        (machine,) = struct.unpack_from(end + "H", data, 18)
        cpu = ELF_MACHINES.get(machine, f"e_machine {machine}")
        if machine == 40:
            (flags,) = struct.unpack_from(end + "I", data, 36)
            if not flags & EF_ARM_ABI_FLOAT_HARD:
                cpu = "arm soft-float"
        if (data[4] == 2) != (cpu in ("amd64", "arm64")):
            cpu += f" (ELF class {data[4]})"
        if cpu == "arm":
            return [("Linux", c, precision(data)) for c in ARM32_CPUS]
        return [("Linux", cpu, precision(data))]
    if data[:2] == b"MZ":
        (pe,) = struct.unpack_from("<I", data, 0x3C)
        if data[pe:pe + 4] != b"PE\0\0":
            return None
        (machine,) = struct.unpack_from("<H", data, pe + 4)
        return [("Windows", PE_MACHINES.get(machine, f"machine {machine:#x}"), precision(data))]
    if data[:4] == b"\xca\xfe\xba\xbe":
        (count,) = struct.unpack_from(">I", data, 4)
        found = []
        for i in range(count):
            cputype, _, offset, size, _ = struct.unpack_from(">IIIII", data, 8 + 20 * i)
            inner = thin_macho(data[offset:offset + size])
            if inner is None or MACHO_CPUS.get(cputype) != inner[1]:
                return None
            found.append(inner)
        return found
    inner = thin_macho(data)
    return [inner] if inner else None


def describe(found):
    return ", ".join(f"{s} {c} {f}" for s, c, f in found) if found else "not a module binary"


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    table, folder, tags = sys.argv[1], sys.argv[2], set(sys.argv[3:])
    rows = read_table(table)
    failures, checked = [], 0

    def binary(name):
        with open(os.path.join(folder, name), "rb") as f:
            return slices(f.read())

    for tag in sorted(tags - {r["tag"] for r in rows if r["finds"] == "own"}):
        failures.append(f"{tag}: no host in the table finds its own binary")
    for row in rows:
        if row["tag"] not in tags:
            continue
        checked += 1
        names = ["quorfel" + e for e in row["endings"]]
        first = next((n for n in names if os.path.isfile(os.path.join(folder, n))), None)
        if row["finds"] == "none":
            if first:
                failures.append(f"{row['host']}: meets {first} ({describe(binary(first))}), "
                                f"where the table says it finds nothing")
        elif row["finds"] != "own":
            failures.append(f"{row['host']}: 'finds' is {row['finds']}, not own or none")
        elif first is None:
            failures.append(f"{row['host']}: finds none of {' '.join(names)}")
        else:
            found = binary(first) or []
            want = (row["system"], row["cpu"], row["float"])
            if want not in found:
                failures.append(f"{row['host']}: first meets {first}, which is {describe(found)}")
    for name in sorted(os.listdir(folder)):
        if name.startswith("quorfel."):
            found = binary(name)
            stray = [s for s in found or [None] if s is None or "-".join(s) not in tags]
            if stray:
                failures.append(f"{name} is {describe(found)}: not a build of {' '.join(sorted(tags))}")
    for f in failures:
        print("FAIL:", f)
    if failures:
        return 1
    print(f"loading: {checked} hosts of {len(tags)} tags find their own binary or none, as the table says")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Runs loading_check.py on folders of small hand-made binaries (the headers
a loader reads and the name of the class function imported), with the table
of docs/loading.md: right folders pass, and each kind of wrong file fails
with the host it misleads named. Universal Mach-O files are covered here,
whether or not a macOS build is at hand.
Usage: loading_check_test.py LOADING_MD"""
import os
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def imports(floatsize):
    return b"\0_class_new64\0" if floatsize == 64 else b"\0_class_new\0"


def elf(cpu, floatsize):
    machine, wide = {"amd64": (62, True), "arm64": (183, True), "arm": (40, False)}[cpu]
    head = bytearray(64)
    head[:6] = b"\x7fELF" + bytes([2 if wide else 1, 1])
    struct.pack_into("<H", head, 18, machine)
    if cpu == "arm":
        struct.pack_into("<I", head, 36, 0x05000400)
    return bytes(head) + imports(floatsize)


def pe(cpu, floatsize):
    head = bytearray(0x60)
    head[:2] = b"MZ"
    struct.pack_into("<I", head, 0x3C, 0x40)
    head[0x40:0x44] = b"PE\0\0"
    struct.pack_into("<H", head, 0x44, {"i386": 0x14C, "amd64": 0x8664}[cpu])
    return bytes(head) + imports(floatsize)


def macho(cpu, floatsize):
    cputype = {"amd64": 0x01000007, "arm64": 0x0100000C}[cpu]
    return struct.pack("<IIIIIIII", 0xFEEDFACF, cputype, 3, 8, 0, 0, 0, 0) + imports(floatsize)


def fat(cpus, floatsize):
    thin = [macho(c, floatsize) for c in cpus]
    offset, entries, body = 4096, b"", b""
    for c, t in zip(cpus, thin):
        entries += struct.pack(">IIIII", {"amd64": 0x01000007, "arm64": 0x0100000C}[c],
                               0, offset + len(body), len(t), 12)
        body += t + b"\0" * (4096 - len(t))
    head = struct.pack(">II", 0xCAFEBABE, len(cpus)) + entries
    return head + b"\0" * (offset - len(head)) + body


MAC = ["Darwin-amd64-32", "Darwin-arm64-32", "Darwin-amd64-64", "Darwin-arm64-64"]
WIN = ["Windows-i386-32", "Windows-amd64-32", "Windows-amd64-64"]
both = ["amd64", "arm64"]
mac_files = {"quorfel.darwin-fat-32.so": fat(both, 32), "quorfel.d_fat": fat(both, 32),
             "quorfel.pd_darwin": fat(both, 32), "quorfel.darwin-fat-64.so": fat(both, 64)}
win_files = {"quorfel.windows-i386-32.dll": pe("i386", 32), "quorfel.m_i386": pe("i386", 32),
             "quorfel.windows-amd64-32.dll": pe("amd64", 32), "quorfel.m_amd64": pe("amd64", 32),
             "quorfel.dll": pe("amd64", 32), "quorfel.windows-amd64-64.dll": pe("amd64", 64)}
linux_files = {"quorfel.linux-arm64-32.so": elf("arm64", 32), "quorfel.linux-armv8-32.so": elf("arm64", 32),
               "quorfel.l_arm64": elf("arm64", 32),
               "quorfel.linux-armv6-32.so": elf("arm", 32), "quorfel.linux-armv7-32.so": elf("arm", 32),
               "quorfel.l_arm": elf("arm", 32)}

# (what, files, tags, passes, text the output must hold)
CASES = [
    ("a universal file under the macOS names", mac_files, MAC, True, "7 hosts"),
    ("a universal file without its arm64 slice", {**mac_files, "quorfel.d_fat": fat(["amd64"], 32)},
     MAC, False, "FAIL: Darwin arm64 32 before 0.54: first meets quorfel.d_fat, which is Darwin amd64 32"),
    ("a thin arm64 file where amd64 Macs look", {**mac_files, "quorfel.darwin-fat-32.so": macho("arm64", 32)},
     MAC, False, "FAIL: Darwin amd64 32 0.54 on: first meets quorfel.darwin-fat-32.so, which is Darwin arm64 32"),
    ("a single-precision file under a double-precision name",
     {**mac_files, "quorfel.darwin-fat-64.so": fat(both, 32)}, MAC, False,
     "FAIL: Darwin arm64 64 0.54 on: first meets quorfel.darwin-fat-64.so, which is Darwin amd64 32, Darwin arm64 32"),
    ("the Windows names", win_files, WIN, True, "7 hosts"),
    ("an amd64 file where i386 hosts look", {**win_files, "quorfel.m_i386": pe("amd64", 32)}, WIN, False,
     "FAIL: Windows i386 32 oldest: first meets quorfel.m_i386, which is Windows amd64 32"),
    ("the Linux ARM names, one 32-bit file for armv6 and armv7 hosts", linux_files,
     ["Linux-arm64-32", "Linux-armv6-32", "Linux-armv7-32"], True, "10 hosts of 3 tags"),
    ("an amd64 file where arm64 Linux hosts look", {**linux_files, "quorfel.l_arm64": elf("amd64", 32)},
     ["Linux-arm64-32", "Linux-armv6-32", "Linux-armv7-32"], False, "quorfel.l_arm64, which is Linux amd64 32"),
    ("a .pd_linux, which the oldest arm64 hosts meet", {**linux_files, "quorfel.pd_linux": elf("arm64", 32)},
     ["Linux-arm64-32", "Linux-armv6-32", "Linux-armv7-32"], False,
     "FAIL: Linux arm64 32 oldest: meets quorfel.pd_linux (Linux arm64 32), where the table says it finds nothing"),
    ("a tag whose build is missing", linux_files, ["Linux-arm64-32", "Linux-armv6-32", "Linux-armv7-32", "Linux-arm64-64"],
     False, "FAIL: Linux arm64 64 0.54 on: finds none of quorfel.linux-arm64-64.so"),
    ("a 32-bit ARM double-precision file under the armv7 name alone",
     {**linux_files, "quorfel.linux-armv7-64.so": elf("arm", 64)},
     ["Linux-arm64-32", "Linux-armv6-32", "Linux-armv7-32", "Linux-armv6-64", "Linux-armv7-64"], False,
     "FAIL: Linux armv6 64 0.54 on: finds none of quorfel.linux-armv6-64.so"),
    ("a build the tags do not claim", {**linux_files, "quorfel.l_amd64": elf("amd64", 32)},
     ["Linux-arm64-32", "Linux-armv6-32", "Linux-armv7-32"], False, "FAIL: quorfel.l_amd64 is Linux amd64 32: not a build of"),
]


def main():
    table = sys.argv[1]
    failures = 0
    for what, files, tags, passes, text in CASES:
        with tempfile.TemporaryDirectory() as folder:
            for name, data in files.items():
                with open(os.path.join(folder, name), "wb") as f:
                    f.write(data)
            run = subprocess.run([sys.executable, os.path.join(HERE, "loading_check.py"), table, folder, *tags],
                                 capture_output=True, text=True)
        if (run.returncode == 0) != passes or text not in run.stdout:
            failures += 1
            print(f"FAIL: {what}: status {run.returncode}, output:\n{run.stdout}{run.stderr}")
    print(f"loading check: {len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

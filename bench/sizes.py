#!/usr/bin/env python3
"""The size section of the report: the module's code and constants for
every target, from the build trees scripts/test-platforms left, and the
time the native build takes to compile the module's one source.

usage: sizes.py PLATFORMS_ROOT
PLATFORMS_ROOT holds build-TARGET for each target (scripts/test-platforms).
Prints the section, in Markdown."""

import re
import shlex
import subprocess
import sys
import time
from pathlib import Path

# Per target: the module, the tool that measures it and how, and what it is.
TARGETS = [
    ("x86_64", "quorfel.pd_linux", "size", "Linux x86-64, GCC (the native module)"),
    ("arm64", "quorfel.pd_linux", "aarch64-linux-gnu-size", "Linux AArch64, GCC"),
    ("armhf", "quorfel.pd_linux", "arm-linux-gnueabihf-size", "Linux ARM hard-float (ARMv6 code), GCC"),
    ("win32", "quorfel.dll", "i686-w64-mingw32-size", "Windows 32-bit, MinGW GCC"),
    ("win64", "quorfel.dll", "x86_64-w64-mingw32-size", "Windows 64-bit, MinGW GCC"),
]
MACOS = ("macos", "quorfel.pd_darwin", "macOS universal, clang 14")
WASM = ("wasm32", "CMakeFiles/quorfel-static.dir/src/quorfel.cpp.o", "WebAssembly, emscripten (clang)")
# The sections of a Mach-O slice that hold code and constants.
MACHO_SECTIONS = ("__text", "__stubs", "__stub_helper", "__const", "__cstring", "__unwind_info", "__eh_frame")


def berkeley_text(tool, path):
    """The text column of `size`: code and read-only data."""
    out = subprocess.run([tool, str(path)], capture_output=True, text=True, check=True).stdout
    return int(out.strip().split("\n")[-1].split()[0])


def macho_slices(path):
    """Per slice of a universal module: its code and constants."""
    out = {}
    for arch in ("x86_64", "arm64"):
        listing = subprocess.run(["llvm-objdump-14", "-h", f"--arch={arch}", str(path)], capture_output=True,
                                 text=True, check=True).stdout
        total = 0
        for line in listing.split("\n"):
            p = line.split()
            if len(p) >= 3 and p[1] in MACHO_SECTIONS:
                total += int(p[2], 16)
        out[arch] = total
    return out


def compile_seconds(tree):
    """The fastest of three compiles of the module's source, as the native
    build compiles it."""
    commands = subprocess.run(["ninja", "-C", str(tree), "-t", "commands", "quorfel"], capture_output=True,
                              text=True, check=True).stdout
    line = next(c for c in commands.split("\n") if re.search(r" -c \S*/src/quorfel\.cpp", c))
    args = shlex.split(line)
    out = args.index("-o")
    args[out + 1] = "/dev/null"
    best = None
    for _ in range(3):
        start = time.monotonic()
        subprocess.run(args, cwd=tree, check=True)
        took = time.monotonic() - start
        best = took if best is None else min(best, took)
    return best


def main():
    root = Path(sys.argv[1])
    rows = []
    for target, name, tool, what in TARGETS:
        path = root / f"build-{target}" / name
        if path.exists():
            rows.append((what, f"{berkeley_text(tool, path) / 1000:.1f}"))
        else:
            rows.append((what, "not built"))
    tree, name, what = MACOS
    path = root / f"build-{tree}" / name
    if path.exists():
        for arch, total in macho_slices(path).items():
            rows.append((f"{what}, its {arch} slice", f"{total / 1000:.1f}"))
    else:
        rows.append((what, "not built"))
    tree, name, what = WASM
    path = root / f"build-{tree}" / name
    rows.append((what, f"{berkeley_text('llvm-size-14', path) / 1000:.1f}" if path.exists() else "not built"))
    print("## Size and compile time\n")
    print("The module's code and constants for every target, in kB (1000 bytes): the text column of `size` "
          "(code and read-only data) for ELF and PE modules, the code and constant sections of each slice of "
          "the macOS module, and of the object of the module's source for WebAssembly, where the host links it "
          "in. Built by `scripts/test-platforms`, Release. Target: the native module at most 80 kB.\n")
    print("| target | kB |")
    print("|---|---:|")
    for what, size in rows:
        print(f"| {what} | {size} |")
    native = root / "build-x86_64"
    if native.exists():
        print(f"\nCompiling the module's one source (`src/quorfel.cpp`, all of the formatter) takes "
              f"{compile_seconds(native):.1f} s in the native Release build (the fastest of three).")
    print()


if __name__ == "__main__":
    main()

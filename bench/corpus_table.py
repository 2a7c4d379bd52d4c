#!/usr/bin/env python3
"""The format corpus's section of the report, from what scripts/bench
measured: per compiler, ours over the fastest exact peer on every corpus
format, by instructions per message net of the floor, summed up per family
(median, 90th percentile, worst) against the targets, and the worst formats.

usage: corpus_table.py RESULTS_DIR
RESULTS_DIR holds corpus.txt (id, family, format, tab-separated), and per
compiler corpus_exact-COMPILER.txt and cg-COMPILER/WAY.out.N, the callgrind
dumps of `quorfel-count-driver corpus-count WAY N` (named ID/1 and ID/3, the
inputs run N and 3 N times).  Prints the section, in Markdown."""

import re
import sys
from pathlib import Path

import report

# Per family: the limit on every format and on their median, for each
# compiler (None: no target).
TARGETS = {
    "gcc": {"integers": (1.0, 0.75), "texts": (1.0, 0.75), "floats": (0.5, 0.4)},
    "clang": {"integers": (1.1, None), "texts": (1.1, None), "floats": (0.55, None)},
}
COMPILER_NAMES = {"gcc": "GCC 12", "clang": "clang 14"}
FAMILIES = ("integers", "texts", "floats")
WORST_SHOWN = 15


def corpus(results):
    """(id, family, format) per corpus format, in order."""
    rows = []
    for line in (results / "corpus.txt").read_text().split("\n"):
        if line:
            cid, family, fmt = line.split("\t", 2)
            rows.append((cid, family, fmt))
    return rows


def dumped_counts(folder, runs):
    """Per (case, way): instructions per call, from the dumps of each way,
    the difference of its 3 N and N runs over 2 N calls."""
    out = {}
    for path in folder.glob("*.out.*"):
        way = path.name.split(".out.")[0]
        text = path.read_text(errors="replace")
        name = re.search(r"^desc: Trigger: Client Request: (\S+)$", text, re.M)
        total = re.search(r"^summary: (\d+)$", text, re.M)
        if not name or not total:
            continue
        cid, times = name.group(1).split("/")
        out.setdefault((cid, way), {})[times] = int(total.group(1))
    return {key: (v["3"] - v["1"]) / (2 * runs) for key, v in out.items() if "1" in v and "3" in v}


def percentile(values, p):
    """The nearest-rank percentile of a sorted list."""
    if not values:
        return None
    rank = max(1, -(-len(values) * p // 100))
    return values[int(rank) - 1]


def ratios(results, compiler, runs):
    """Per corpus format: (id, family, format, ours, peer figure, peer) with
    the figures net of the floor; peer None where no peer is exact."""
    instr = report.net_counts(dumped_counts(results / f"cg-{compiler}", runs))
    inexact = report.exactness(results / f"corpus_exact-{compiler}.txt")
    rows = []
    for cid, family, fmt in corpus(results):
        if (cid, "ours") not in instr:
            continue
        if (cid, "ours") in inexact:
            raise SystemExit(f"corpus format {cid} `{fmt}`: ours does not give glibc's bytes ({compiler})")
        value, way = report.fastest_exact(cid, {w: instr.get((cid, w)) for w in report.PEERS}, inexact)
        rows.append((cid, family, fmt, instr[(cid, "ours")], value, way))
    return rows


def code(fmt):
    return "`" + fmt.replace("|", "\\|") + "`"


def section(results, runs):
    compilers = [c for c in TARGETS if (results / f"cg-{c}").is_dir()]
    rows_of = {c: ratios(results, c, runs) for c in compilers}
    count = len(corpus(results))
    out = ["## The format corpus", ""]
    out.append(
        f"{count} formats generated from a grammar with a fixed seed (bench/corpus.h): every conversion letter, "
        "no flag, each flag alone or a common pair, widths 0 to 12, no precision or 0 to 8, literal runs of 0 to "
        "16 bytes before and after (words, dots, dashes, underscores, `%%`), each run on 256 values that suit it "
        "(counters or random 32-bit integers, character codes, names of 1 to 20 bytes, ordinary floats). "
        "Per format: ours over the fastest peer whose bytes are glibc's on all of them, by instructions per "
        "message net of the floor (callgrind); every peer is checked against glibc first. "
        "Ours and the peers are built by the same compiler.")
    out.append("")
    for c in compilers:
        out.append(f"### {COMPILER_NAMES[c]}")
        out.append("")
        out.append("| family | formats | median | 90th percentile | worst | target (worst; median) | within |")
        out.append("|---|---:|---:|---:|---:|---|---|")
        for family in FAMILIES:
            values = sorted(o / p for _, f, _, o, p, _ in rows_of[c] if f == family and p)
            if not values:
                continue
            limit, median_limit = TARGETS[c][family]
            median = percentile(values, 50)
            worst = values[-1]
            ok = worst <= limit and (median_limit is None or median <= median_limit)
            target = f"≤ {limit}" + (f"; ≤ {median_limit}" if median_limit is not None else "")
            out.append(f"| {family} | {len(values)} | {median:.2f} | {percentile(values, 90):.2f} | "
                       f"{worst:.2f} | {target} | {'yes' if ok else '**no**'} |")
        over = sum(1 for _, f, _, o, p, _ in rows_of[c] if p and o / p > TARGETS[c][f][0])
        out.append("")
        out.append(f"Formats over their family's limit: {over} of {len(rows_of[c])}.")
        out.append("")
        out.append(f"The {WORST_SHOWN} worst:")
        out.append("")
        out.append("| format | family | ours | fastest exact peer | ratio |")
        out.append("|---|---|---:|---|---:|")
        worst = sorted((r for r in rows_of[c] if r[4]), key=lambda r: -r[3] / r[4])[:WORST_SHOWN]
        for cid, family, fmt, ours, value, way in worst:
            out.append(f"| {code(fmt)} | {family} | {ours:.0f} | {value:.0f} ({report.PEER_NAMES[way]}) | "
                       f"{ours / value:.2f} |")
        out.append("")
    return "\n".join(out)


def main():
    results = Path(sys.argv[1])
    runs = int((results / "corpus_runs.txt").read_text())
    print(section(results, runs))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Prints, from what scripts/bench --counts measured, one line per case:
ours and the fastest exact peer in instructions per message net of the
floor, their ratio against its target, and ours against bench/baseline.txt.
The quick look for a change to the formatter; the whole report stays
scripts/bench's.

usage: counts_table.py RESULTS_DIR   (RESULTS_DIR holds counts.txt and exact.txt)"""

import sys
from pathlib import Path

import report


def main():
    results = Path(sys.argv[1])
    instr = report.net_counts(report.counts(results / "counts.txt"))
    inexact = report.exactness(results / "exact.txt")
    base = report.baseline(Path(__file__).parent / "baseline.txt")
    print(f"{'case':<16} {'ours':>7} {'fastest exact peer':>27} {'ratio':>6} {'target':>7}   "
          f"{'/ baseline':>10}")
    for cid, _ in report.case_labels():
        if (cid, "ours") not in instr:
            continue
        ours = instr[(cid, "ours")]
        value, way = report.fastest_exact(cid, {w: instr.get((cid, w)) for w in report.PEERS}, inexact)
        ratio = ours / value if value else None
        target = report.peer_target(cid)
        limit = target[0] if target else None
        mark = "" if ratio is None or limit is None or cid in report.EXEMPT_CASES else \
            (" ok" if ratio <= limit else " NO")
        peer = f"{value:.0f} ({report.PEER_NAMES[way]})" if value else "-"
        against = ours / base[cid] if cid in base else None
        bmark = "" if against is None else (" ok" if against <= report.BASELINE_LIMIT else " NO")
        print(f"{cid:<16} {ours:>7.0f} {peer:>27} {ratio if ratio else 0:>6.2f} "
              f"{('exempt' if cid in report.EXEMPT_CASES else f'<= {limit}') if limit else '':>7}{mark:<3}"
              f"{against if against else 0:>8.2f}{bmark}")


if __name__ == "__main__":
    main()

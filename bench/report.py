#!/usr/bin/env python3
"""Writes docs/performance.md, and the chart's data, from what scripts/bench
measured: the benchmarks' JSON, the instruction counts, the million-line
timings, the call graph with stack figures, and a description of the machine.

usage: report.py RESULTS_DIR DOCS_DIR
RESULTS_DIR holds format.json, message.json, counts.txt, lines.json,
quorfel.cpp.ci and machine.txt, and gets performance.dat for
bench/performance.gp; DOCS_DIR gets performance.md."""

import json
import re
import sys
from pathlib import Path

# Targets, as ratios within one run.
INTEGER_LIMIT = 0.25   # ours / snprintf for integer, text and literal cases
INTEGER_AIM = 0.15
HAND_LIMIT = 1.5       # ours / hand-written
FLOAT_LIMIT = 1.10     # ours / snprintf for floating cases

FLOAT_CASES = {"fixed_2", "exp_5_1"}
# Against the formatter before its restructuring (bench/before.txt): per case
# at most this many times its instructions, and no more on their geometric mean.
BEFORE_LIMIT = 1.2
# Frames only a locale whose decimal point is not '.' reaches.
RARE_FRAMES = ("render_with_foreign_point",)
WAYS = ("ours", "snprintf", "hand")
# The general-purpose printf implementations, timed beside ours (speed only).
PEERS = ("snprintf", "stb", "fmt")


def fastest(path):
    """The fastest repetition's real time per benchmark name, in nanoseconds:
    on a shared machine, other work only ever adds time, so the fastest
    repetition is the one least disturbed."""
    data = json.loads(Path(path).read_text())
    out = {}
    for b in data["benchmarks"]:
        if b.get("run_type") == "aggregate":
            continue
        name = b.get("run_name", b["name"])
        scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
        t = b["real_time"] * scale
        out[name] = min(t, out.get(name, t))
    return data.get("context", {}), out


def case_labels():
    """Case ids in the benchmark's order, with their formats, from bench_cases.h."""
    text = (Path(__file__).parent / "bench_cases.h").read_text()
    found = re.findall(r'\{"(\w+)", (nullptr|"[^"]*"), kind::', text)
    return [(cid, fmt.strip('"') if fmt != "nullptr" else "(896 bytes of text)%d") for cid, fmt in found]


def counts(path):
    out = {}
    for line in Path(path).read_text().split("\n"):
        if line.strip():
            case, way, per_call = line.split()
            out[(case, way)] = float(per_call)
    return out


def before(path):
    """Per case, the earlier formatter's instructions per call, its time and
    snprintf's time, from bench/before.txt."""
    out = {}
    for line in Path(path).read_text().split("\n"):
        if line.strip() and not line.startswith("#"):
            case, ir, ours_ns, snprintf_ns = line.split()
            out[case] = (float(ir), float(ours_ns), float(snprintf_ns))
    return out


def geometric_mean(values):
    product = 1.0
    for v in values:
        product *= v
    return product ** (1.0 / len(values)) if values else float("nan")


def stack_figures(path):
    """Per entry point of the module: its own frame and the deepest chain of
    frames within the module below it (calls into the host and the C library
    are outside and not counted)."""
    nodes, edges = {}, {}
    for line in Path(path).read_text().split("\n"):
        m = re.match(r'node: \{ title: "([^"]+)" label: "([^"]*)"', line)
        if m:
            label = m.group(2).split("\\n")
            size = re.search(r"(\d+) bytes", m.group(2))
            nodes[m.group(1)] = (label[0], int(size.group(1)) if size else None)
        m = re.match(r'edge: \{ sourcename: "([^"]+)" targetname: "([^"]+)"', line)
        if m:
            edges.setdefault(m.group(1), set()).add(m.group(2))

    def deepest(title, skip, seen=()):
        name, size = nodes.get(title, (title, None))
        if size is None or title in seen or short_name(name) in skip:
            return 0, []
        best, chain = 0, []
        for callee in edges.get(title, ()):
            total, sub = deepest(callee, skip, seen + (title,))
            if total > best:
                best, chain = total, sub
        return size + best, [(name, size)] + chain

    rows = []
    for title, (name, size) in nodes.items():
        short = re.sub(r"\(.*", "", name).split()[-1]
        if size is not None and short in ("quorfel_new", "quorfel_float", "quorfel_symbol", "quorfel_setup"):
            total, chain = deepest(title, ())
            usual, _ = deepest(title, RARE_FRAMES)
            rows.append((short, size, usual, total, chain))
    frames = sorted({(n, s) for n, s in nodes.values() if s is not None}, key=lambda x: -x[1])
    return sorted(rows), frames


def short_name(signature):
    return re.sub(r"\(.*", "", signature).split()[-1].replace("quorfel::detail::", "")


def verdict(ok):
    return "yes" if ok else "**no**"


def main():
    results, docs = Path(sys.argv[1]), Path(sys.argv[2])
    context, times = fastest(results / "format.json")
    _, message = fastest(results / "message.json")
    instr = counts(results / "counts.txt")
    lines = json.loads((results / "lines.json").read_text())["results"]
    entries, frames = stack_figures(results / "quorfel.cpp.ci")
    machine = (results / "machine.txt").read_text().strip()
    cases = case_labels()

    md = []
    md.append("# Performance\n")
    md.append("Written by `scripts/bench`; every figure below comes from one run of it. "
              "Times are the fastest of repeated, interleaved runs on one pinned core; "
              "instruction counts come from callgrind and do not depend on the load.\n")
    md.append("## Machine\n")
    md.append("```\n" + machine + "\n```\n")
    md.append(f"Google Benchmark counts {context.get('num_cpus', '?')} CPUs at "
              f"{context.get('mhz_per_cpu', '?')} MHz. It calls its own library a "
              f"{context.get('library_build_type', '?')} build (as Debian ships it); "
              "that is its bookkeeping, the code measured is built for release.\n")

    md.append("## Formatting one value\n")
    md.append("Each case runs three ways on the same 256 inputs in turn: our formatter "
              "(`quorfel::format`, as the module calls it), the C library's `snprintf` with the same "
              "format, and a conversion written by hand for that one format (copy the text, "
              "convert the integer with a two-digit table). The benchmark checks first that "
              "all three give the same bytes.\n")
    md.append(f"Targets: ours at most {INTEGER_LIMIT} × snprintf (aim {INTEGER_AIM}) and at most "
              f"{HAND_LIMIT} × hand-written on integer, text and literal cases; floating cases at "
              f"most {FLOAT_LIMIT} × snprintf.\n")
    md.append("| case | format | ours ns | snprintf ns | hand ns | ours/snprintf | ours/hand | "
              "within target | hand/snprintf | ours instr | snprintf instr | hand instr |")
    md.append("|---|---|---:|---:|---:|---:|---:|---|---:|---:|---:|---:|")
    dat = ["# case ours snprintf hand (ns per call)"]
    for cid, fmt in cases:
        t = {w: times.get(f"{cid}/{w}") for w in WAYS}
        if None in t.values():
            continue
        vs_snprintf = t["ours"] / t["snprintf"]
        vs_hand = t["ours"] / t["hand"]
        if cid in FLOAT_CASES:
            ok = verdict(vs_snprintf <= FLOAT_LIMIT)
        else:
            ok = f"{verdict(vs_snprintf <= INTEGER_LIMIT)} / {verdict(vs_hand <= HAND_LIMIT)}"
        ir = [instr.get((cid, w)) for w in WAYS]
        ir_text = [f"{v:.0f}" if v is not None else "?" for v in ir]
        md.append(f"| {cid} | `{fmt.replace('|', chr(92) + '|')}` | {t['ours']:.1f} | {t['snprintf']:.1f} | {t['hand']:.1f} | "
                  f"{vs_snprintf:.2f} | {vs_hand:.2f} | {ok} | {t['hand'] / t['snprintf']:.2f} | "
                  + " | ".join(ir_text) + " |")
        dat.append(f"{cid} {t['ours']:.3f} {t['snprintf']:.3f} {t['hand']:.3f}")
    md.append("\nFor integer cases the verdict reads: against snprintf / against hand-written. "
              "The column hand/snprintf is the floor: where the hand-written conversion itself "
              "takes more than the target share of snprintf's time (the long result, whose "
              "time is the copy of its 896 bytes), no formatter can meet the target.\n")
    md.append("Why the short cases stay above 1.5 × hand-written: the hand-written conversion "
              "knows its format when it is compiled; ours reads the box's format on every "
              "message, because a box keeps its format as given and nothing derived from it, "
              "and it reads that text a byte at a time, since nothing may be read past its "
              "terminating zero. For results of a few bytes the hand-written call is some "
              "20 instructions, so this reading and the call itself outweigh the conversion.\n")
    md.append("The short cases take some 40 to 60 cycles, so where the compiler places their "
              "code shows in their times: builds of the same source with functions aligned to "
              "32, 64 or 128 bytes have differed by up to a third on one case. The quick way "
              "marks its hand-overs to the careful one as rare so that each usual path is laid "
              "out straight; with that, such builds stay within two nanoseconds of one "
              "another. Compare a change over more than one build before "
              "reading a small difference into it.\n")
    md.append("![ours against snprintf and the hand-written conversion](performance.png)\n")

    md.append("## Beside the other printf implementations\n")
    md.append("The same cases and inputs through the general-purpose peers: the C library's "
              "`snprintf`, stb_sprintf's `stbsp_snprintf` and fmtlib's `fmt::sprintf` (which returns "
              "a `std::string`, so a result past its short-string size costs an allocation). "
              "Only their speed is compared, never their bytes: stb_sprintf's floating text is not "
              "glibc's. Each ratio is ours over the fastest peer of that case, by instructions "
              "and by time separately.\n")
    md.append("| case | format | ours instr | snprintf instr | stb instr | fmt instr | ours/fastest instr | "
              "ours ns | snprintf ns | stb ns | fmt ns | ours/fastest ns |")
    md.append("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for cid, fmt in cases:
        ir = {w: instr.get((cid, w)) for w in ("ours",) + PEERS}
        t = {w: times.get(f"{cid}/{w}") for w in ("ours",) + PEERS}

        def row(values):
            cells = [f"{values[w]:.0f}" if values[w] is not None and values is ir else
                     f"{values[w]:.1f}" if values[w] is not None else "?" for w in ("ours",) + PEERS]
            known = [values[w] for w in PEERS if values[w] is not None]
            ratio = f"{values['ours'] / min(known):.2f}" if known and values["ours"] is not None else "?"
            best = min((w for w in PEERS if values[w] is not None), key=lambda w: values[w], default=None)
            return cells + [f"{ratio} ({best})" if best else ratio]

        md.append(f"| {cid} | `{fmt.replace('|', chr(92) + '|')}` | " + " | ".join(row(ir) + row(t)) + " |")
    md.append("")

    earlier = before(Path(__file__).parent / "before.txt")
    md.append("## Against the formatter before its restructuring\n")
    md.append("The formatter as it was before it became one reader, one layout and two writers "
              "(its figures in `bench/before.txt`), beside this run. "
              f"Targets: per case at most {BEFORE_LIMIT} × its instructions, and no more than "
              "its geometric mean over all cases.\n")
    md.append("| case | instr before | instr now | now/before | within target | "
              "ours/snprintf before | ours/snprintf now |")
    md.append("|---|---:|---:|---:|---|---:|---:|")
    was, now = [], []
    for cid, _ in cases:
        ir = instr.get((cid, "ours"))
        if cid not in earlier or ir is None:
            continue
        b_ir, b_ours, b_snprintf = earlier[cid]
        t_ours, t_snprintf = times.get(f"{cid}/ours"), times.get(f"{cid}/snprintf")
        ratio_now = f"{t_ours / t_snprintf:.2f}" if t_ours and t_snprintf else "?"
        was.append(b_ir)
        now.append(ir)
        md.append(f"| {cid} | {b_ir:.0f} | {ir:.0f} | {ir / b_ir:.2f} | {verdict(ir <= BEFORE_LIMIT * b_ir)} | "
                  f"{b_ours / b_snprintf:.2f} | {ratio_now} |")
    g_was, g_now = geometric_mean(was), geometric_mean(now)
    md.append(f"| geometric mean | {g_was:.1f} | {g_now:.1f} | {g_now / g_was:.2f} | {verdict(g_now <= g_was)} | | |")
    md.append("\nThe long literal, the left-justified text and the floating cases got cheaper: "
              "runs of format text past 8 bytes are measured and copied whole, a left-justified "
              "width (-N) is one of the reader's quick reads, and a floating conversion no longer "
              "passes a first loop that hands it on. The other short integer and text cases pay a few "
              "instructions for going through the one reader and layout; the quick writer is "
              "that code specialised to each usual form, so the module's code is larger.\n")

    md.append("## The whole message through the stand-in host\n")
    md.append("The module loaded into the stand-in host, a box connected to a receiver; "
              "a message in, formatting, interning and the send out.\n")
    md.append("| what | ns per message |")
    md.append("|---|---:|")
    described = {
        "FloatToExistingSymbol": "float into `file.%d`, output symbol exists",
        "FloatToNewSymbol": "float into `file.%d`, output symbol new",
        "SymbolToExistingSymbol": "symbol into `%s.wav`, output symbol exists",
        "InternExisting": "interning alone: a name that exists",
        "InternNew": "interning alone: a new name (with the snprintf that makes it)",
        "Send": "sending a symbol through an outlet to one receiver",
    }
    for name, value in message.items():
        base = name.split("/")[0]
        md.append(f"| {described.get(base, base)} | {value:.1f} |")
    md.append("")

    md.append("## A million lines through quorfel-run\n")
    md.append("`quorfel-run 'file.%d'` reading a million numbers from standard input, output to /dev/null "
              "(hyperfine, mean ± standard deviation).\n")
    md.append("| input | seconds |")
    md.append("|---|---:|")
    for r in lines:
        md.append(f"| {r['command']} | {r['mean']:.3f} ± {r['stddev']:.3f} |")
    md.append("")

    md.append("## Stack\n")
    md.append("From `-fstack-usage` and `-fcallgraph-info=su` on the module (Release flags). "
              "Own frame of each method, and the deepest chain of the module's own frames below it; "
              "what the C library and the host use below that is not counted.\n")
    md.append("| method | own frame | deepest chain, decimal point '.' | deepest chain, any locale | that chain |")
    md.append("|---|---:|---:|---:|---|")
    for name, own, usual, total, chain in entries:
        path = " → ".join(f"{short_name(n)} {s}" for n, s in chain)
        md.append(f"| {name} | {own} | {usual} | {total} | {path} |")
    md.append("\nIn bytes. A locale whose decimal point is not '.' (a host may set one) has the "
              f"floating text made in scratch space first ({', '.join(RARE_FRAMES)}).\n")
    md.append("Every frame of the module:\n")
    md.append("| function | bytes |")
    md.append("|---|---:|")
    for name, size in frames:
        md.append(f"| `{short_name(name)}` | {size} |")
    md.append("")

    md.append("## Running it\n")
    md.append("`scripts/bench` (not part of CI: it takes a few minutes and wants a quiet machine). "
              "It installs what it needs, builds into `build-bench/` (or `BENCH_BUILD_DIR`), and "
              "rewrites this file and `performance.png`.\n")

    (docs / "performance.md").write_text("\n".join(md))
    (results / "performance.dat").write_text("\n".join(dat) + "\n")


if __name__ == "__main__":
    main()

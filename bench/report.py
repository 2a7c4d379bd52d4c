#!/usr/bin/env python3
"""Writes performance.md, and the chart's data, from what scripts/bench
measured: the benchmarks' JSON, the instruction counts, each way's check
against snprintf's bytes, the peers' versions, the million-line timings, the
call graph with stack figures, the measured stack of each message, and a
description of the machine and its load.

usage: report.py RESULTS_DIR OUT_DIR BUSY_ABOVE
RESULTS_DIR holds format.json, message.json, counts.txt, exact.txt,
versions.txt, lines.json, quorfel.cpp.ci, stack_single.txt,
stack_double.txt, machine.txt, load.txt and pinned_core.txt, and gets
performance.dat and peers.dat for bench/performance.gp; OUT_DIR gets
performance.md.
BUSY_ABOVE is the load average above which scripts/bench called the machine
busy."""

import json
import re
import sys
from pathlib import Path

# Targets, as ratios within one run.
INTEGER_LIMIT = 0.25   # ours / snprintf for integer, text and literal cases
INTEGER_AIM = 0.15
HAND_LIMIT = 1.5       # ours / hand-written
FLOAT_LIMIT = 1.10     # ours / snprintf for floating cases

FLOAT_CASES = {"fixed_2", "exp_5_1", "fixed_3", "general", "exp_6"}
# The longest texts (the big-decimal path and %a): no slower than snprintf.
WORST_CASES = {"fixed_1100_3e38", "fixed_1e308", "fixed_1074_tiny", "hex_20"}
# Against the formatter before its restructuring (bench/before.txt): per case
# at most this many times its instructions, and no more on their geometric mean.
BEFORE_LIMIT = 1.2
# Beside the fastest peer whose bytes are glibc's, by instructions per message
# net of the floor: (limit, aim) per group of cases.
PEER_TARGETS = [
    ({"fixed_2", "exp_5_1", "fixed_3", "general", "exp_6", "general_17", "general_1e_5", "fixed_0_half"},
     0.5, 0.35, "floating"),
    ({"int_3e9", "int_1e15", "hex_0_1", "hex_20", "fixed_1e38"}, 1.0, None, "beyond 32 bits, %a, %f of 1e38"),
    ({"fixed_1100_3e38"}, 1.25, 1.0, "%.1100f of 3e38"),
    ({"file_d_1digit", "file_d_3digits", "file_d_6digits", "file_d_10digits", "x_03d", "s_wav", "hash_010x",
      "left_12s"}, 1.0, None, "integer and text"),
]
# Their boxes keep nothing but their formats, so they read their literals on
# every message, where the peers resolved them when the box was made: the
# literal alone, and the 896 bytes of it before one %d.
EXEMPT_CASES = {"percent", "long_900"}
# Against bench/baseline.txt: per case at most this many times its instructions.
BASELINE_LIMIT = 1.05
# The deepest stack of a message, measured, in bytes.
STACK_LIMIT = 4096
# Frames only the conversions that the exact one declines reach.
RARE_FRAMES = ("careful_float",)
WAYS = ("ours", "snprintf", "hand")
# The peers, as the driver names them and as the report does.
PEERS = ("snprintf", "stb", "fmt", "to_chars", "fmt_n")
PEER_NAMES = {"snprintf": "snprintf", "stb": "stb_sprintf", "fmt": "fmt::sprintf",
              "to_chars": "std::to_chars", "fmt_n": "fmt::format_to_n"}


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


def net_counts(instr):
    """Each way's instructions per message less the floor's on the same case:
    the conversion's own, without the loop and the call around it."""
    return {(case, way): value - instr[(case, "floor")]
            for (case, way), value in instr.items() if way != "floor" and (case, "floor") in instr}


def exactness(path):
    """The (case, way) pairs whose bytes differ from snprintf's."""
    out = set()
    for line in Path(path).read_text().split("\n"):
        if line.strip():
            case, way, verdict = line.split()
            if verdict == "inexact":
                out.add((case, way))
    return out


def baseline(path):
    """Per case, ours in instructions per message net of the floor, from
    bench/baseline.txt."""
    out = {}
    for line in Path(path).read_text().split("\n"):
        if line.strip() and not line.startswith("#"):
            case, ir = line.split()
            out[case] = float(ir)
    return out


def fastest_exact(cid, values, inexact):
    """The lowest of the peers' figures for a case (values: way -> figure)
    among those whose bytes are glibc's, and that peer; (None, None) if
    none is."""
    known = [(values[w], w) for w in PEERS if values.get(w) is not None and (cid, w) not in inexact]
    return min(known) if known else (None, None)


def peer_chart_data(cases, net, times, inexact):
    """The data of the chart against the peers (bench/performance.gp): per
    case, ours over the fastest peer whose bytes are glibc's, by instructions
    per message net of the floor and by time, and the target set against that
    peer ("-" where the case has none)."""
    rows = ["# case by-instructions by-time target (ours / fastest exact peer)"]
    for cid, _ in cases:
        ratios = []
        for figures in ({w: net.get((cid, w)) for w in ("ours",) + PEERS},
                        {w: times.get(f"{cid}/{w}") for w in ("ours",) + PEERS}):
            best, _ = fastest_exact(cid, figures, inexact)
            ratios.append(figures["ours"] / best if best and figures["ours"] is not None else None)
        if None in ratios:
            continue
        target = peer_target(cid)
        limit = f"{target[0]}" if target and cid not in EXEMPT_CASES else "-"
        rows.append(f"{cid} {ratios[0]:.3f} {ratios[1]:.3f} {limit}")
    return "\n".join(rows) + "\n"


def stack_depths(path):
    """Per case, the deepest message measured and the host's floor, in bytes."""
    out = {}
    for line in Path(path).read_text().split("\n"):
        if line.strip():
            case, deepest, floor = line.split()
            out[case] = (int(deepest), int(floor))
    return out


def peer_target(cid):
    for group, limit, aim, name in PEER_TARGETS:
        if cid in group:
            return limit, aim, name
    return None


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
        return size + best, [(frame_name(title, name), size)] + chain

    rows = []
    for title, (name, size) in nodes.items():
        short = re.sub(r"\(.*", "", name).split()[-1]
        if size is not None and short in ("quorfel_new", "quorfel_float", "quorfel_symbol", "quorfel_setup"):
            total, chain = deepest(title, ())
            usual, _ = deepest(title, RARE_FRAMES)
            rows.append((short, size, usual, total, chain))
    frames = sorted(((frame_name(t, n), s) for t, (n, s) in nodes.items() if s is not None),
                    key=lambda x: (-x[1], x[0]))
    return sorted(rows), frames


def short_name(signature):
    return re.sub(r"\(.*", "", signature).split()[-1].replace("quorfel::detail::", "")


def frame_name(title, signature):
    """A function of the module as the report names its frame: its short
    name, then its template arguments, from GCC's "[with bool usual = true;
    ...]", and the copy GCC made of it for some callers, from the symbol's
    suffix (.isra.0, .constprop.1, .part.0, .cold), so that the instances
    and copies of one function, each a frame of its own, can be told apart."""
    name = short_name(signature)
    bound = re.search(r"\[with (.*)\]$", signature)
    if bound:
        arguments = [re.sub(r"^(?:.*\s)?(\w+) = ", r"\1=", a.strip()) for a in bound.group(1).split(";")]
        name += "<" + ", ".join(arguments).replace("quorfel::detail::", "") + ">"
    symbol = title.rsplit(":", 1)[-1]
    return name + ("." + symbol.split(".", 1)[1] if "." in symbol else "")


def verdict(ok):
    return "yes" if ok else "**no**"


def main():
    results, docs, busy_above = Path(sys.argv[1]), Path(sys.argv[2]), sys.argv[3]
    context, times = fastest(results / "format.json")
    _, message = fastest(results / "message.json")
    instr = counts(results / "counts.txt")
    net = net_counts(instr)
    inexact = exactness(results / "exact.txt")
    versions = (results / "versions.txt").read_text().strip()
    loads = [line.split() for line in (results / "load.txt").read_text().split("\n") if line.strip()]
    _, pinned_busy, busy_core_above = (results / "pinned_core.txt").read_text().split()
    pinned_is_busy = int(pinned_busy) > int(busy_core_above)
    depths = {"single": stack_depths(results / "stack_single.txt"), "double": stack_depths(results / "stack_double.txt")}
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
    md.append(f"The machine counts as busy when its load average is above {busy_above}, the cores beside "
              "the one the timings are pinned to. Load average (1 minute) at the start of each stage:\n")
    md.append("| stage | load | |")
    md.append("|---|---:|---|")
    for stage, load, state in loads:
        md.append(f"| {stage} | {load} | {'**busy**: times read high' if state == 'busy' else 'quiet'} |")
    md.append(f"\nThe pinned core, the idlest in the second before the timings, spent {pinned_busy}% of it on other work "
              + (f"(**busy**: above {busy_core_above}%, the timings shared it).\n" if pinned_is_busy
                 else f"(quiet: at most {busy_core_above}%).\n"))
    if pinned_is_busy or any(state == "busy" for _, _, state in loads):
        md.append("**This run was made on a busy machine: its times are not to be relied on.** "
                  "Its instruction counts are, as the load does not change them.\n")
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

    md.append("## Beside the other implementations\n")
    md.append("The same cases and inputs through the general-purpose peers: the C library's `snprintf`, "
              "stb_sprintf's `stbsp_snprintf`, fmtlib's `fmt::sprintf` (which returns a `std::string`, so a "
              "result past its short-string size costs an allocation), and two that work out their conversion "
              "once, when the box is made, each at its best: `std::to_chars` (with a precision and "
              "`chars_format::fixed`, `scientific`, `general` or `hex`; signs, `#`, widths and padding done by "
              "hand; integers through `std::to_chars` of the truncated value) and `fmt::format_to_n` (the "
              "format in fmtlib's own terms, built once from the box's format, through `fmt::runtime`).\n")
    md.append("Every way is checked first, on every input of every case, to give glibc's bytes (snprintf's, "
              "cut as a result is). A peer whose bytes differ on a case is marked *(inexact)* there and is "
              "not counted as the fastest.\n")
    md.append("Instructions per message, net of the floor: a way that makes the same call with the same "
              "case and input and formats nothing (its own count, some "
              + (f"{min(instr[(c, 'floor')] for c, _ in cases if (c, 'floor') in instr):.0f}" if any((c, 'floor') in instr for c, _ in cases) else "?")
              + " instructions, is taken off every figure). Ratio: ours over the fastest peer whose bytes "
              "are glibc's.\n")
    md.append("Targets, ours over that peer: floating cases at most 0.5 (aim 0.35); integers beyond 32 bits "
              "that fit 64, `%a` and `%f` of 1e38 at most 1.0; `%.1100f` of 3e38 at most 1.25 (aim 1.0); the "
              "integer and text cases at most 1.0. The literal-only `100%%` and the long literal `long_900` "
              "are exempt, and their ratios are given: a box keeps nothing but its format, so it reads its "
              "literal on every message, while the peer resolved it when the box was made.\n")
    header = " | ".join(PEER_NAMES[w] for w in PEERS)
    md.append(f"| case | format | ours | {header} | ours / fastest exact | target | within target |")
    md.append("|---|---|---:|" + "---:|" * len(PEERS) + "---:|---|---|")

    def cell(cid, w, value, digits):
        if value is None:
            return "?"
        text = f"{value:.{digits}f}"
        return f"{text} *(inexact)*" if (cid, w) in inexact else text

    for cid, fmt in cases:
        ir = {w: net.get((cid, w)) for w in ("ours",) + PEERS}
        best, best_way = fastest_exact(cid, ir, inexact)
        ratio = ir["ours"] / best if best and ir["ours"] is not None else None
        ratio_text = f"{ratio:.2f} ({PEER_NAMES[best_way]})" if ratio is not None else "?"
        target = peer_target(cid)
        if cid in EXEMPT_CASES:
            target_text, ok = "exempt", ""
        elif target and ratio is not None:
            limit, aim, _ = target
            target_text = f"≤ {limit}" + (f" (aim {aim})" if aim else "")
            ok = verdict(ratio <= limit)
        else:
            target_text, ok = "", ""
        if cid in WORST_CASES and None not in (instr.get((cid, "ours")), instr.get((cid, "snprintf")),
                                               times.get(f"{cid}/ours"), times.get(f"{cid}/snprintf")):
            slower = instr[(cid, "ours")] > instr[(cid, "snprintf")] or times[f"{cid}/ours"] > times[f"{cid}/snprintf"]
            target_text += ("; " if target_text else "") + "≤ snprintf"
            ok += ("; " if ok else "") + verdict(not slower)
        if (cid, "ours") in inexact:
            ok = "**no**: ours is inexact"
        cells = [cell(cid, w, ir[w], 0) for w in ("ours",) + PEERS]
        md.append(f"| {cid} | `{fmt.replace('|', chr(92) + '|')}` | " + " | ".join(cells)
                  + f" | {ratio_text} | {target_text} | {ok} |")
    md.append("\nThe worst cases (the longest texts: `%.1100f` of values near 3e38; and, as the double-precision "
              "host passes them, `%f` of values up to the largest double, `%.1074f` of subnormals, `%.20a`) are "
              "also held to snprintf, by instructions and by time. stb_sprintf is quick on them because it does "
              "not work out their digits: it stops after some 17 significant digits and fills the rest with "
              "zeros, so its bytes are not glibc's. The long literal (`long_900`) is the literal case again: "
              "a peer copies the 896 bytes it resolved when the box was made, ours reads them from the format.\n")
    md.append("![ours over the fastest exact peer, case by case](performance-peers.png)\n")
    md.append("Ours over the fastest exact peer, case by case: each bar runs from 1 (as fast as that peer) to the "
              "ratio, by instructions as in the table above and by time as in the one below, and the red mark is "
              "the case's target against the peer; the exempt literals and the longest texts, held to snprintf, "
              "have none.\n")

    md.append("The same by time, nanoseconds per message (the fastest repetition; not net of anything):\n")
    md.append(f"| case | ours | {header} | ours / fastest exact |")
    md.append("|---|---:|" + "---:|" * len(PEERS) + "---:|")
    for cid, _ in cases:
        t = {w: times.get(f"{cid}/{w}") for w in ("ours",) + PEERS}
        best, best_way = fastest_exact(cid, t, inexact)
        ratio_text = f"{t['ours'] / best:.2f} ({PEER_NAMES[best_way]})" if best and t["ours"] is not None else "?"
        md.append(f"| {cid} | " + " | ".join(cell(cid, w, t[w], 1) for w in ("ours",) + PEERS) + f" | {ratio_text} |")
    md.append("")

    md.append("Versions of the peers and their packages:\n")
    md.append("```\n" + versions + "\n```\n")

    base_path = Path(__file__).parent / "baseline.txt"
    if base_path.exists():
        base = baseline(base_path)
        md.append("## Against the baseline\n")
        md.append(f"Ours beside its own figures in `bench/baseline.txt` (instructions per message net of the "
                  f"floor, {base_path.read_text().splitlines()[0].lstrip('# ')}). Target: per case at most "
                  f"{BASELINE_LIMIT} × its baseline.\n")
        md.append("| case | baseline | now | now / baseline | within target |")
        md.append("|---|---:|---:|---:|---|")
        for cid, _ in cases:
            now_ir = net.get((cid, "ours"))
            if cid not in base or now_ir is None:
                continue
            md.append(f"| {cid} | {base[cid]:.0f} | {now_ir:.0f} | {now_ir / base[cid]:.2f} | "
                      f"{verdict(now_ir <= BASELINE_LIMIT * base[cid])} |")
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
    md.append("\nThe quick way reads every conversion part by part and shapes it through the one layout, "
              "whatever its flags, width, precision or letter: the short cases, which once had quick "
              "exits of their own in the reader and the loop, cost what any conversion of their parts "
              "costs; the format corpus below measures the formats around them.\n")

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
    md.append("Measured: every input of every case sent to a box as a message through the stand-in host, each "
              "message on a stack of its own filled with a pattern beforehand; the lowest byte it changed gives "
              "its depth, from the host's call of the method down to the deepest call below (the module, and the "
              "host's interning and sending and the C library's functions it calls). The same message to a box "
              "whose method does nothing gives the host's own part, the floor. Each message is sent once before "
              "it is measured, so the host's first-time work (a new symbol, binding a call) is not counted. "
              "In the single-precision host a number is sent as a float carries it; the double-precision host "
              "passes every case's inputs as they are.\n")
    deepest = {host: max(((d, c) for c, (d, _) in figures.items()), default=(0, "?")) for host, figures in depths.items()}
    overall = max(deepest.values())
    md.append(f"The deepest message: **{overall[0]} bytes** ({overall[1]}); target at most {STACK_LIMIT}: "
              f"{verdict(overall[0] <= STACK_LIMIT)}.\n")
    md.append("| case | format | single precision | double precision | floor |")
    md.append("|---|---|---:|---:|---:|")
    for cid, fmt in cases:
        single, double = depths["single"].get(cid), depths["double"].get(cid)
        if single is None or double is None:
            continue
        md.append(f"| {cid} | `{fmt.replace('|', chr(92) + '|')}` | {single[0]} | {double[0]} | {max(single[1], double[1])} |")
    md.append("")
    md.append("From the compiler, for every path whether a case reaches it or not: `-fstack-usage` and "
              "`-fcallgraph-info=su` on the module (Release flags). "
              "Own frame of each method, and the deepest chain of the module's own frames below it; "
              "what the C library and the host use below that is not counted.\n")
    md.append("| method | own frame | deepest chain, exact conversion | deepest chain, any conversion | that chain |")
    md.append("|---|---:|---:|---:|---|")
    for name, own, usual, total, chain in entries:
        path = " → ".join(f"`{n}` {s}" for n, s in chain)
        md.append(f"| {name} | {own} | {usual} | {total} | {path} |")
    md.append("\nIn bytes. The floating conversions that the exact one declines (NaN, infinities, %a, "
              "digits past 64 bits) go through the careful conversion, whose base-10^9 limbs lie on "
              f"the stack ({', '.join(RARE_FRAMES)} and below). The module calls nothing of the C "
              "library below these frames but its memory and string functions.\n")
    md.append("Every frame of the module. A template's instances are told apart by their arguments, in `<...>`; "
              "a name that ends in `.isra.0`, `.constprop.N` or `.part.N` is a copy that GCC made of a function for "
              "some of its callers, with a frame of its own.\n")
    md.append("| function | bytes |")
    md.append("|---|---:|")
    for name, size in frames:
        md.append(f"| `{name}` | {size} |")
    md.append("")

    # The stream benchmark's own section (bench/streams_report.py).
    if (results / "streams.md").exists():
        md.append((results / "streams.md").read_text())
    if (results / "corpus.txt").exists():
        import corpus_table
        md.append(corpus_table.section(results, int((results / "corpus_runs.txt").read_text())))
    if (results / "sizes.md").exists():
        md.append((results / "sizes.md").read_text())

    md.append("## Running it\n")
    md.append("`scripts/bench` (not part of CI: it takes some four minutes with `JOBS=3` and wants a quiet "
              "machine; `scripts/bench -h` says what it runs). It installs what it needs, builds into "
              "`build-bench/` and writes its report there, in `report/`; "
              "`scripts/bench --write` puts it here, over this file and its charts, `performance.png` and "
              "`performance-peers.png`.\n")

    (docs / "performance.md").write_text("\n".join(md))
    (results / "performance.dat").write_text("\n".join(dat) + "\n")
    (results / "peers.dat").write_text(peer_chart_data(cases, net, times, inexact))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The stream benchmark's section of the report, from stream_bench's output.

Usage: streams_report.py OUT.md BUILD=FILE [BUILD=FILE ...] [--note TEXT] [--counts FILE]

Each FILE is what one build of stream_bench printed (its name, such as
"GCC, single precision", before the '=').  For each build and host, every
stream gives ours, the fastest peer whose bytes were snprintf's on all of
its messages, and snprintf, in nanoseconds per message: the fastest round
and the median one; the ratios are ours over them, round by round of the
same run.  The targets follow: which streams meet them and which do not.
"""
import statistics
import sys
from collections import defaultdict

PEERS = ["snprintf", "stb", "fmt", "to_chars", "fmt_n"]
# The streams where the interned ratio stood above the formatting-only one,
# which scripts/bench runs through the hash hosts too.
GAP_STREAMS = ["beyond 32 bits", "counter", "random 32-bit", "names", "uniform [0,1000) %a", "random bits %a",
               "MIDI 0-127 %a", "uniform [0,1000) %g", "1e-38..1e-30 %f", "1e-38..1e-30 %.2f", "1e-300..1e-200 %f",
               "ten boxes"]
HOSTS = {"touch": "formatting only (the host touches the bytes)",
         "intern": "with every result interned in the host's symbol table"}


def read(path):
    exact = {}
    times = defaultdict(list)
    order = []
    for line in open(path):
        f = line.rstrip("\n").split("\t")
        if f[0] == "exact":
            exact[(f[1], f[2])] = f[3] == "yes"
            if f[1] not in order:
                order.append(f[1])
        elif f[0] == "time":
            times[(f[1], f[2], f[3])].append(float(f[5]))
    return order, exact, times


def is_band(stream):
    return ".." in stream or stream.startswith("random bits")


def figures(build, s, exact, times, host, misses, double):
    """Ours, the fastest exact peer and snprintf on one stream and host: the
    cells of the table, and the stream noted where it misses a target."""
    ours = times[(s, host, "ours")]
    peers = [(min(times[(s, host, p)]), p) for p in PEERS if exact.get((s, p)) and times[(s, host, p)]]
    best_min, best = min(peers) if peers else (float("nan"), "-")
    ratio = min(ours) / best_min
    ratio_median = statistics.median(ours) / statistics.median(times[(s, host, best)]) if peers else float("nan")
    vs_snprintf = min(ours) / min(times[(s, host, "snprintf")])
    where = f"{build}, {host}: `{s}` {ratio:.2f}"
    if vs_snprintf > 1.0:
        misses["slower than snprintf"].append(f"{build}, {host}: `{s}` {vs_snprintf:.2f}")
    if host == "intern" and ratio > 1.0:
        misses["interned above 1.0"].append(where)
    if host == "touch" and is_band(s) and "%.1100f" not in s and ratio > (1.0 if double else 0.7):
        misses["bands and random bits above %s" % ("1.0 (double)" if double else "0.7 (single)")].append(where)
    if "%.1100f" in s and ratio > 1.0:
        misses["%.1100f above 1.0"].append(where)
    return f"{min(ours):.1f} | {best} {best_min:.1f} | {ratio:.2f} | {ratio_median:.2f} | {vs_snprintf:.2f}"


# The peers left out of a stream because their bytes differ, by build and
# peer: a peer missing from every stream points at the benchmark.
left_out = defaultdict(list)


def table(build, order, exact, times, misses, double):
    rows = ["| stream | ours | fastest exact peer | ours / peer | (medians) | ours / snprintf "
            "| ours, interned | fastest exact peer | ours / peer | (medians) | ours / snprintf |",
            "|---|---:|---|---:|---:|---:|---:|---|---:|---:|---:|"]
    for s in order:
        if not times[(s, "touch", "ours")]:
            continue
        if not exact.get((s, "ours"), False):
            misses["ours inexact"].append(f"{build}: {s}")
        for p in PEERS:
            if not exact.get((s, p), False):
                left_out[(build, p)].append(s)
        cells = [figures(build, s, exact, times, host, misses, double) for host in HOSTS]
        rows.append(f"| `{s}` | " + " | ".join(cells) + " |")
    return rows


def main():
    args = sys.argv[1:]
    out = args.pop(0)
    note = ""
    if "--note" in args:
        i = args.index("--note")
        note = args[i + 1]
        del args[i:i + 2]
    counts = None
    if "--counts" in args:
        i = args.index("--counts")
        counts = args[i + 1]
        del args[i:i + 2]
    lines = ["## Streams, by wall clock", "",
             "Nanoseconds per message on streams of varying values (stream_bench: 2048 messages a stream, "
             "each way's bytes checked against snprintf's on every message first; ours and the peers "
             "interleaved in a new order each round, pinned to one core). The ratios are ours over the "
             "fastest exact peer of the same run; a peer whose bytes differ on a stream is left out of it.", ""]
    if note:
        lines += [note, ""]
    misses = defaultdict(list)
    for arg in args:
        build, path = arg.split("=", 1)
        order, exact, times = read(path)
        rounds = max((len(v) for v in times.values()), default=0)
        double = "double" in build
        lines += [f"### {build}", "",
                  f"{rounds} rounds; the fastest round's nanoseconds per message, formatting only (the host "
                  "touches the bytes) and with every result interned in the host's symbol table; the "
                  "ratios of the fastest rounds, and of the median ones.", ""]
        lines += table(build, order, exact, times, misses, double)
        lines.append("")
    lines += ["### The interning gap", "",
              "The host's hash reads the result's bytes at addresses it knows at once, so the processor "
              "sends those loads ahead of the formatter's stores whose addresses it does not know yet; where "
              "such a store then writes a byte one of them read, it starts again from that load. `hash` is "
              "the symbol table's FNV-1a alone, `late hash` the same with its loads sent only once the "
              "length is returned: ours over the fastest exact peer under each (a way with such stores is "
              "behind through the first and not through the second). So it was found: while the zero that "
              "ends a bare %d's result was stored at an address worked out from the digits' count, `counter "
              "file.%d` built by GCC 12 stood at 1.5 to 1.9 through the hash and 0.97 through the late one; "
              "its digits now end with that zero, in stores at their start. `bytewise` is ours with its result "
              "copied a byte at a time into the host's buffer, so that no word store reaches past a byte "
              "the host then reads, over ours, interned and touched (the copy's own cost shows in the "
              "second). `strcmp` and `byte compare` take the table's lookup alone: the result compared, with "
              "no hash first, to a stored copy of the same text, by the C library's strcmp, whose first "
              "loads are 32 bytes wide here, and a byte at a time. A load that covers several narrower "
              "stores still in flight cannot take its bytes from them and waits until they reach the cache: "
              "a way behind through strcmp and not through the byte compare writes its result so. What they "
              "showed (GCC and clang, single and double precision, on an AMD EPYC whose strcmp loads 32 "
              "bytes): through strcmp ours gives back part of its lead on the short texts of %f of values "
              "below 1e-10 (`1e-38..1e-30 %f`, clang, single: 0.40 touched, 0.70 through strcmp, 0.52 "
              "through the byte compare): there the host's wide load waits, but those streams stay far "
              "below 1.0 interned. %a, interned at 1.0 to 1.1 while its floating texts were copied from "
              "scratch, gave back about 0.15 of its lead through strcmp and the byte compare alike and "
              "nearly all of it through the hash alone, the late hash as much (1.05 to 1.10): no wide "
              "load of the host's and no late address. The load that waited was ours: the field's body "
              "copied from scratch in one 16-byte load over the conversion's narrower stores just made, "
              "which cannot take its bytes from them and waits until they reach the cache, that is until "
              "everything before them has finished, the host's hash of the result before too; so the next "
              "message's text could not be written while the host still worked on the last. Copied a byte "
              "at a time instead, the hash's ratio fell to 0.98 and the touched one rose to 1.05; its "
              "padding's stores left out and its ending zero carried by the exponent's store changed "
              "nothing. A floating field with no width is now made in place, its head stored first and "
              "the text after it, with no copy. The fastest rounds.", "",
              "| build | stream | ours / peer, hash | ours / peer, late hash | ours / peer, strcmp "
              "| ours / peer, byte compare | bytewise / ours, interned | bytewise / ours, touched |",
              "|---|---|---:|---:|---:|---:|---:|---:|"]
    for arg in args:
        build, path = arg.split("=", 1)
        order, exact, times = read(path)
        for s in order:
            if not any(k in s for k in GAP_STREAMS) or not times[(s, "intern", "ours_bytewise")]:
                continue

            def over_peer(host):
                peers = [min(times[(s, host, p)]) for p in PEERS if exact.get((s, p)) and times[(s, host, p)]]
                ours = times[(s, host, "ours")]
                return f"{min(ours) / min(peers):.2f}" if ours and peers else "-"

            def bytewise(host):
                return f"{min(times[(s, host, 'ours_bytewise')]) / min(times[(s, host, 'ours')]):.2f}"

            lines.append(f"| {build} | `{s}` | {over_peer('hash')} | {over_peer('hash_late')} "
                         f"| {over_peer('lookup')} | {over_peer('lookup_bytes')} "
                         f"| {bytewise('intern')} | {bytewise('touch')} |")
    lines.append("")
    if counts:
        got = defaultdict(dict)
        for line in open(counts):
            stream, way, n = line.rstrip("\n").split("\t")
            got[stream][way] = int(n)
        lines += ["### Instructions per message", "",
                  "GCC, single precision, callgrind, the host touching the bytes (its loop and the call "
                  "counted in both): the target is ours at most 0.5 × std::to_chars on %e and %g of "
                  "random float bits.", "",
                  "| stream | ours | std::to_chars | ours / to_chars |", "|---|---:|---:|---:|"]
        for stream, ways in got.items():
            ratio = ways["ours"] / ways["to_chars"]
            lines.append(f"| `{stream}` | {ways['ours']} | {ways['to_chars']} | {ratio:.2f} |")
            if ratio > 0.5:
                misses["instructions above 0.5 × to_chars"].append(f"`{stream}` {ratio:.2f}")
        lines.append("")
    lines += ["### Against the targets", ""]
    targets = ["bands and random bits above 0.7 (single)", "bands and random bits above 1.0 (double)",
               "interned above 1.0", "%.1100f above 1.0", "slower than snprintf",
               "instructions above 0.5 × to_chars", "ours inexact"]
    for t in targets:
        got = misses.get(t, [])
        lines.append(f"- {t}: " + ("none" if not got else f"{len(got)}: " + "; ".join(got)))
    lines += ["", "Peers left out where their bytes differ from snprintf's: " + ("none." if not left_out else "; ".join(
        f"{build}, {p}: {len(streams)} streams (" + ", ".join(f"`{x}`" for x in streams[:4])
        + (", ..." if len(streams) > 4 else "") + ")" for (build, p), streams in left_out.items()) + "."), ""]
    with open(out, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Checks bench/report.py's reading of what scripts/bench measured, on small
made-up inputs: the compiler's call graph, whose template instances and
GCC's copies of one function each have a frame of their own and must each
be named apart; and the chart's ratios against the fastest peer whose bytes
are glibc's.
Usage: bench_report_test.py BENCH_FOLDER"""
import sys
import tempfile
from pathlib import Path

# Importing report.py must leave no compiled copy in the source tree.
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1] if len(sys.argv) > 1 else str(Path(__file__).parent.parent / "bench"))
import report  # noqa: E402

# As -fcallgraph-info=su writes it: two instances of one template, one
# function beside the copy GCC made of it for a caller, with the same
# signature and frame size, and a template with an enumerator argument.
GRAPH = r'''graph: { title: "quorfel.cpp"
node: { title: "/s/quorfel.cpp:_ZL13quorfel_floatP8_quorfelf" label: "void quorfel_float(t_quorfel*, t_floatarg)\n/s/quorfel.cpp:42:13\n48 bytes (static)" }
node: { title: "/s/quorfel.cpp:_ZN7quorfel6detail10fixed_textILb0ELb0EEEmPcdbm" label: "size_t quorfel::detail::fixed_text(char*, double, bool, uint64_t) [with bool usual = false; bool trimmed = false]\n/s/quorfel_float.h:301:25\n96 bytes (static)" }
node: { title: "/s/quorfel.cpp:_ZN7quorfel6detail10fixed_textILb1ELb1EEEmPcdbm" label: "size_t quorfel::detail::fixed_text(char*, double, bool, uint64_t) [with bool usual = true; bool trimmed = true]\n/s/quorfel_float.h:301:25\n16 bytes (static)" }
node: { title: "/s/quorfel.cpp:_ZN7quorfel6detail6helperEj" label: "unsigned int quorfel::detail::helper(unsigned int)\n/s/quorfel_digits.h:10:17\n8 bytes (static)" }
node: { title: "/s/quorfel.cpp:_ZN7quorfel6detail6helperEj.constprop.0" label: "unsigned int quorfel::detail::helper(unsigned int)\n/s/quorfel_digits.h:10:17\n8 bytes (static)" }
node: { title: "/s/quorfel.cpp:_ZN7quorfel6detail18format_number_fromILNS0_5startE1EEEmPKc.isra.0" label: "size_t quorfel::detail::format_number_from(const char*) [with start from = quorfel::detail::start::rest]\n/s/quorfel_format.h:202:25\n24 bytes (dynamic,bounded)" }
node: { title: "memcpy" label: "void* __builtin_memcpy(void*, const void*, long unsigned int)\n<built-in>" shape : ellipse }
edge: { sourcename: "/s/quorfel.cpp:_ZL13quorfel_floatP8_quorfelf" targetname: "/s/quorfel.cpp:_ZN7quorfel6detail10fixed_textILb1ELb1EEEmPcdbm" label: "/s/quorfel.cpp:44:5" }
edge: { sourcename: "/s/quorfel.cpp:_ZL13quorfel_floatP8_quorfelf" targetname: "/s/quorfel.cpp:_ZN7quorfel6detail10fixed_textILb0ELb0EEEmPcdbm" label: "/s/quorfel.cpp:45:5" }
edge: { sourcename: "/s/quorfel.cpp:_ZN7quorfel6detail10fixed_textILb0ELb0EEEmPcdbm" targetname: "/s/quorfel.cpp:_ZN7quorfel6detail6helperEj.constprop.0" label: "/s/quorfel_float.h:310:9" }
edge: { sourcename: "/s/quorfel.cpp:_ZN7quorfel6detail10fixed_textILb1ELb1EEEmPcdbm" targetname: "/s/quorfel.cpp:_ZN7quorfel6detail6helperEj" label: "/s/quorfel_float.h:310:9" }
edge: { sourcename: "/s/quorfel.cpp:_ZN7quorfel6detail6helperEj" targetname: "memcpy" label: "/s/quorfel_digits.h:12:5" }
}
'''

FRAMES = [
    ("fixed_text<usual=false, trimmed=false>", 96),
    ("quorfel_float", 48),
    ("format_number_from<from=start::rest>.isra.0", 24),
    ("fixed_text<usual=true, trimmed=true>", 16),
    ("helper", 8),
    ("helper.constprop.0", 8),
]
CHAIN = [("quorfel_float", 48), ("fixed_text<usual=false, trimmed=false>", 96), ("helper.constprop.0", 8)]

# Instructions net of the floor and times: on fixed_2 the cheapest peer's
# bytes are not glibc's, so the next one counts; percent has no target.
NET = {("fixed_2", "ours"): 240, ("fixed_2", "stb"): 200, ("fixed_2", "to_chars"): 600, ("fixed_2", "fmt"): 1000,
       ("percent", "ours"): 80, ("percent", "to_chars"): 40}
TIMES = {"fixed_2/ours": 12.0, "fixed_2/stb": 10.0, "fixed_2/to_chars": 30.0, "percent/ours": 3.0,
         "percent/to_chars": 1.5}
INEXACT = {("fixed_2", "stb")}
CHART = ["fixed_2 0.400 0.400 0.5", "percent 2.000 2.000 -"]


def main():
    faults = []
    checks = 0

    def check(what, want, got):
        nonlocal checks
        checks += 1
        if want != got:
            faults.append(f"{what}:\n  want {want}\n  got  {got}")

    with tempfile.TemporaryDirectory() as folder:
        graph = Path(folder) / "quorfel.cpp.ci"
        graph.write_text(GRAPH)
        entries, frames = report.stack_figures(graph)
    check("every frame, named apart", FRAMES, frames)
    check("the deepest chain below quorfel_float", CHAIN, next((e[4] for e in entries if e[0] == "quorfel_float"), None))

    chart = report.peer_chart_data([("fixed_2", "%.2f"), ("percent", "100%%")], NET, TIMES, INEXACT)
    check("the chart against the fastest exact peer", CHART, chart.splitlines()[1:])

    for fault in faults:
        print(f"FAIL: {fault}")
    print(f"bench report: {checks - len(faults)} passed, {len(faults)} failed")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

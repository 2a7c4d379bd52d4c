// Times our formatter, the C library's snprintf, the other peers and a
// hand-written conversion side by side, case by case, in one run.  The
// ratios come from the JSON that scripts/bench reads; each run's label is
// its case's format, so that a reader of the raw output can tell the cases
// apart.
#include "ways.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

namespace {

void run(benchmark::State &state, const bench::format_case *c, bench::runner fn)
{
    char buf[quorfel::output_size];
    unsigned i = 0;
    for (auto _ : state) {
        const bench::input &in = c->inputs[i++ % bench::input_count];
        benchmark::DoNotOptimize(fn(buf, *c, in));
        benchmark::ClobberMemory();
    }
    state.SetLabel(c->format[0] == 'a' ? "(896 literal bytes)%d" : c->format);
}

} // namespace

int main(int argc, char **argv)
{
    bench::make_peer_boxes();
    if (const bench::format_case *c = bench::first_disagreement()) {
        fprintf(stderr, "case %s: ours, snprintf and hand-written disagree; timings would compare different work\n", c->id);
        return 1;
    }
    for (unsigned i = 0; i < bench::case_count; ++i) {
        const bench::format_case *c = &bench::cases()[i];
        for (const bench::way &way : bench::ways) {
            if (way.fn == bench::run_floor || (way.fn == bench::run_hand && !c->hand))
                continue;
            std::string name = std::string(c->id) + "/" + way.name;
            benchmark::RegisterBenchmark(name.c_str(), run, c, way.fn);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

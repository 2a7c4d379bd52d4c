// The whole message as a patch sends it: the module loaded into the stand-in
// host, a number or a symbol into a box, one symbol out to a receiver.  The
// parts are timed on their own as well: interning a name that exists and one
// that does not, and the send through an outlet.
#include "pd_host.h"

#include <benchmark/benchmark.h>

#include <stdio.h>

namespace {

t_symbol *last_received;

void receive(t_pd *, t_symbol *s)
{
    last_received = s;
}

t_pd *new_receiver()
{
    static t_class *c = [] {
        t_class *c = class_new(gensym("bench-receiver"), nullptr, nullptr, sizeof(t_object),
            CLASS_DEFAULT, A_NULL);
        class_addsymbol(c, reinterpret_cast<t_method>(receive));
        return c;
    }();
    return pd_new(c);
}

// A box with its outlet connected to a receiver, freed in the right order.
struct patch
{
    t_pd *box;
    t_pd *receiver = new_receiver();

    explicit patch(const char *format) : box(host_new_object("quorfel", 1, &format))
    {
        host_connect(reinterpret_cast<t_object *>(box)->ob_outlet, receiver);
    }
    ~patch()
    {
        host_free_object(box);
        host_free_object(receiver);
    }
};

// Each run gets names that no earlier run made, so every one is new.
const char *fresh_prefix()
{
    static int run;
    static char prefix[32];
    snprintf(prefix, sizeof prefix, "run%d.", run++);
    return prefix;
}

void FloatToExistingSymbol(benchmark::State &state)
{
    patch p("file.%d");
    for (int i = 0; i < 64; ++i)
        pd_float(p.box, (t_float)i);
    int i = 0;
    for (auto _ : state) {
        pd_float(p.box, (t_float)(i++ & 63));
        benchmark::DoNotOptimize(last_received);
    }
}
BENCHMARK(FloatToExistingSymbol);

void FloatToNewSymbol(benchmark::State &state)
{
    char format[48];
    snprintf(format, sizeof format, "%sfile.%%d", fresh_prefix());
    patch p(format);
    // Floats hold whole numbers exactly up to 2^24, so each value is new.
    int i = 0;
    for (auto _ : state) {
        pd_float(p.box, (t_float)i++);
        benchmark::DoNotOptimize(last_received);
    }
}
// A fixed count: every iteration keeps a symbol for good.
BENCHMARK(FloatToNewSymbol)->Iterations(1 << 20);

void SymbolToExistingSymbol(benchmark::State &state)
{
    patch p("%s.wav");
    t_symbol *kick = gensym("kick");
    pd_symbol(p.box, kick);
    for (auto _ : state) {
        pd_symbol(p.box, kick);
        benchmark::DoNotOptimize(last_received);
    }
}
BENCHMARK(SymbolToExistingSymbol);

void InternExisting(benchmark::State &state)
{
    gensym("file.123");
    for (auto _ : state)
        benchmark::DoNotOptimize(gensym("file.123"));
}
BENCHMARK(InternExisting);

void InternNew(benchmark::State &state)
{
    const char *prefix = fresh_prefix();
    char name[64];
    int i = 0;
    for (auto _ : state) {
        snprintf(name, sizeof name, "%sfile.%d", prefix, i++);
        benchmark::DoNotOptimize(gensym(name));
    }
}
BENCHMARK(InternNew)->Iterations(1 << 20);

void Send(benchmark::State &state)
{
    patch p("file.%d");
    t_outlet *out = reinterpret_cast<t_object *>(p.box)->ob_outlet;
    t_symbol *s = gensym("file.7");
    for (auto _ : state) {
        outlet_symbol(out, s);
        benchmark::DoNotOptimize(last_received);
    }
}
BENCHMARK(Send);

} // namespace

int main(int argc, char **argv)
{
    char err[512];
    if (host_load_module(QUORFEL_MODULE_PATH, err, sizeof err)) {
        fprintf(stderr, "%s\n", err);
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Wall-clock time per message on streams like those a patch sends: each box
// gets a stream of varying values, and the host either interns every result
// in its symbol table (the stand-in host's gensym, as a box's outlet does)
// or only touches its bytes, which isolates the formatting.  Ours and the
// peers run interleaved, in a new order each round, and every way's bytes
// are checked against snprintf's on every value of a stream before any
// timing: a way that differs is timed but not compared.
//
//   quorfel-stream-bench [ROUNDS [PART [HOSTS]]]
//                           prints one line per stream, host, way and round:
//                           STREAM HOST WAY ROUND NS_PER_MESSAGE, after a line
//                           per stream and way: exact STREAM WAY yes|no; with
//                           PART, only the streams whose names contain it
//                           ("" for all); HOSTS, a comma-separated list of the
//                           hosts below, by default touch,intern
//   quorfel-stream-bench count STREAM WAY HOST PASSES
//                           runs PASSES passes of one stream in count_passes,
//                           for callgrind (--toggle-collect=count_passes)
//
// The values are as the host passes them: floats in the single-precision
// build, doubles in the double-precision one (PD_FLOATSIZE).
#include "pd_host.h"
#include "ways.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using bench::format_case;
using bench::input;
using bench::kind;

#if PD_FLOATSIZE == 64
constexpr bool double_host = true;
#else
constexpr bool double_host = false;
#endif

// Messages per stream: enough that no value repeats within a few thousand
// and the values do not all sit in the branch predictor's history.
constexpr size_t stream_length = 2048;

// A value as the host hands it to a box.
double as_host_number(double v) { return double_host ? v : (double)(float)v; }

struct stream
{
    std::string name;
    std::vector<const format_case *> boxes; // one a message, in turn
    std::vector<input> values;
    // Each message's result, stored apart as a symbol's text is: what the
    // lookup hosts compare the result with.
    std::vector<std::string> texts;
};

// The boxes outside cases(), each with a peer's box of its own.
std::vector<format_case *> stream_cases;

const format_case *box(const char *format, kind type)
{
    format_case *c = new format_case();
    c->id = strdup(format);
    c->format = strdup(format);
    c->c_format = type == kind::wide ? "%lld" : c->format;
    // After the named cases and the corpus, whose boxes the peers made first.
    c->index = (unsigned)(bench::every_case().size() + stream_cases.size());
    c->type = type;
    c->hand = nullptr;
    bench::add_to_chars_box(*c);
    bench::add_fmt_n_box(*c);
    stream_cases.push_back(c);
    return c;
}

std::mt19937_64 rng(20270104);

double uniform(double lo, double hi) { return lo + (hi - lo) * (double)(rng() >> 11) * 0x1p-53; }

// Spread evenly over the exponents from lo to hi.
double log_uniform(double lo, double hi) { return exp(uniform(log(lo), log(hi))); }

double random_bits()
{
    for (;;) {
        double v;
        if (double_host) {
            uint64_t bits = rng();
            memcpy(&v, &bits, sizeof v);
        } else {
            uint32_t bits = (uint32_t)rng();
            float f;
            memcpy(&f, &bits, sizeof f);
            v = f;
        }
        if (isfinite(v))
            return v;
    }
}

template <class Make>
stream numbers(std::string name, const format_case *c, Make make)
{
    stream s{std::move(name), {}, {}, {}};
    for (size_t i = 0; i < stream_length; ++i) {
        s.boxes.push_back(c);
        s.values.push_back(input{as_host_number(make(i)), nullptr});
    }
    return s;
}

// Names of 1 to 20 bytes, as symbols: letters, digits and a few marks.
std::vector<std::string> &names()
{
    static std::vector<std::string> all = [] {
        static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789-_.";
        std::vector<std::string> v;
        for (size_t i = 0; i < stream_length; ++i) {
            std::string s(1 + rng() % 20, ' ');
            for (char &c : s)
                c = alphabet[rng() % (sizeof alphabet - 1)];
            v.push_back(s);
        }
        return v;
    }();
    return all;
}

struct value_set
{
    const char *name;
    double (*make)(size_t);
};

std::vector<stream> make_streams()
{
    std::vector<stream> all;
    all.push_back(numbers("counter file.%d", box("file.%d", kind::integer), [](size_t i) { return (double)i; }));
    // A float holds whole numbers exactly up to 2^24; beyond it, the ones it has.
    all.push_back(numbers("random 32-bit %d", box("%d", kind::integer),
                          [](size_t) { return (double)(int32_t)rng(); }));
    all.push_back(numbers("beyond 32 bits %d", box("%d", kind::wide), [](size_t) {
        double v = trunc(log_uniform(2.2e9, 9e15));
        return rng() & 1 ? -v : v;
    }));
    {
        stream s{"names of 1-20 bytes %s", {}, {}, {}};
        const format_case *c = box("%s", kind::text);
        for (const std::string &n : names()) {
            s.boxes.push_back(c);
            s.values.push_back(input{0, n.c_str()});
        }
        all.push_back(s);
    }
    std::vector<value_set> sets = {
        {"uniform [0,1000)", [](size_t) { return uniform(0, 1000); }},
        {"[-1,1]", [](size_t) { return uniform(-1, 1); }},
        {"MIDI 0-127", [](size_t) { return (double)(rng() % 128); }},
        {"random bits", [](size_t) { return random_bits(); }},
    };
    // Magnitude bands of ten decades, over the host's whole range.
    static std::vector<std::pair<double, double>> bands;
    static std::vector<std::string> band_names;
    if (double_host) {
        for (int low = -300; low < 300; low += 100)
            bands.push_back({pow(10.0, low), pow(10.0, low + 100)});
    } else {
        bands = {{1e-38, 1e-30}, {1e-30, 1e-20}, {1e-20, 1e-10}, {1e-10, 1}, {1, 1e10}, {1e10, 1e20}, {1e20, 1e30},
            {1e30, 3e38}};
    }
    for (auto &b : bands) {
        char name[64];
        snprintf(name, sizeof name, "%.0e..%.0e", b.first, b.second);
        band_names.push_back(name);
    }
    static const char *const formats[] = {"%g", "%e", "%5.1e", "%f", "%.2f", "%.17g", "%a"};
    for (const char *f : formats) {
        const format_case *c = box(f, kind::real);
        for (const value_set &set : sets)
            all.push_back(numbers(std::string(set.name) + " " + f, c, set.make));
        for (size_t i = 0; i < bands.size(); ++i) {
            double lo = bands[i].first, hi = bands[i].second;
            all.push_back(numbers(band_names[i] + " " + f, c, [&](size_t) { return log_uniform(lo, hi); }));
        }
    }
    // The longest fixed texts, at the values the targets name.
    const format_case *long_fixed = box("%.1100f", kind::real);
    for (double v : {0.1, 1e-30, 1.0, 12345.678, 1e20, 3e38}) {
        char name[64];
        snprintf(name, sizeof name, "%g %%.1100f", v);
        all.push_back(numbers(name, long_fixed, [v](size_t) { return v; }));
    }
    // Ten boxes in one patch, each message to the next.
    {
        static const std::pair<const char *, kind> mixed[] = {{"file.%d", kind::integer}, {"%s.wav", kind::text},
            {"x-%03d", kind::integer}, {"%g", kind::real}, {"%.2f", kind::real}, {"%5.1e", kind::real},
            {"note-%02d.wav", kind::integer}, {"%e", kind::real}, {"%#x", kind::integer}, {"%.3f", kind::real}};
        std::vector<const format_case *> ten;
        for (const auto &m : mixed)
            ten.push_back(box(m.first, m.second));
        stream s{"ten boxes mixed", {}, {}, {}};
        for (size_t i = 0; i < stream_length; ++i) {
            const format_case *c = ten[i % 10];
            s.boxes.push_back(c);
            double v = c->type == kind::real ? uniform(0, 1000) : (double)(rng() % 1000);
            s.values.push_back(input{as_host_number(v), names()[i].c_str()});
        }
        all.push_back(s);
    }
    return all;
}

// Ours, its result then copied a byte at a time into the host's buffer:
// the same text with no word store reaching past a byte before the host
// reads it.  Beside ours it tells whether the word stores that overlap the
// bytes after them delay the host's reading of the result.
__attribute__((noinline, optimize("no-tree-vectorize"))) size_t run_ours_bytewise(
    char (&buf)[quorfel::output_size], const format_case &c, const input &in)
{
    char scratch[quorfel::output_size];
    size_t n = bench::run_ours(scratch, c, in);
    volatile char *to = buf;
    for (size_t i = 0; i <= n; ++i)
        to[i] = scratch[i];
    return n;
}

const bench::way ours_bytewise = {"ours_bytewise", run_ours_bytewise};

const bench::way *const timed[] = {&bench::ways[0], &bench::ways[1], &bench::ways[2], &bench::ways[3],
    &bench::ways[4], &bench::ways[5], &ours_bytewise};
constexpr size_t timed_count = sizeof timed / sizeof timed[0];

// Whether a way gives snprintf's bytes on every message of a stream.
bool exact(const bench::way &way, const stream &s)
{
    char a[quorfel::output_size], b[quorfel::output_size];
    for (size_t i = 0; i < s.values.size(); ++i) {
        size_t na = way.fn(a, *s.boxes[i], s.values[i]), nb = bench::run_snprintf(b, *s.boxes[i], s.values[i]);
        na = na < quorfel::output_limit ? na : quorfel::output_limit;
        nb = nb < quorfel::output_limit ? nb : quorfel::output_limit;
        if (na != nb || memcmp(a, b, na) != 0)
            return false;
    }
    return true;
}

// The hosts around a box: one interns every result, as an outlet's
// symbol is made; the other only reads its first and last byte.
// Three more take the interning apart: one only hashes the result's bytes,
// up to its zero, as the symbol table does first; in another each value
// passed depends on the first and last byte of the result before it, so
// that a message costs its latency, from the value to those bytes; the
// third hashes as the first does, but sends its loads only once the
// result's length is returned.  The processor sends the plain hash's
// loads, whose addresses it knows at once, ahead of the formatter's stores
// whose addresses it does not know yet; where such a store then turns out
// to write a byte one of them read, it starts again from that load.  A way
// slower than another through the hash but not through the late hash has
// such stores.
// The last two take the table's lookup alone: the result compared, with no
// hash first, to a stored copy of the same text, by the C library's strcmp
// (whose first loads are 16 or 32 bytes wide) and a byte at a time.  A load
// that covers several of the formatter's narrower stores still in flight
// cannot take its bytes from them and waits until they reach the cache; a
// way behind through the first and not through the second writes its
// result so.
enum class host { touch, intern, hash, chain, hash_late, lookup, lookup_bytes };
const char *const host_names[] = {"touch", "intern", "hash", "chain", "hash_late", "lookup", "lookup_bytes"};
constexpr int host_count = 7;

// Zero, but known only once v is: an address it is added to waits for v.
inline uintptr_t zero_after(uintptr_t v)
{
    __asm__("and $0, %0" : "+r"(v));
    return v;
}

uintptr_t sink;

double now_ns()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e9 + (double)t.tv_nsec;
}

template <host h>
__attribute__((noinline)) double run(const bench::way &way, const stream &s)
{
    char buf[quorfel::output_size];
    uintptr_t total = 0;
    double start = now_ns();
    for (size_t i = 0; i < s.values.size(); ++i) {
        input in = s.values[i];
        if (h == host::chain)
            in.number += (double)(total == 1); // never 1, which the compiler cannot know
        size_t n = way.fn(buf, *s.boxes[i], in);
        if (h == host::intern) {
            total += (uintptr_t)gensym(buf);
        } else if (h == host::hash) {
            uint64_t x = 14695981039346656037ull; // FNV-1a, as the stand-in host's table
            for (const char *p = buf; *p; ++p)
                x = (x ^ (unsigned char)*p) * 1099511628211ull;
            total += (uintptr_t)x;
        } else if (h == host::hash_late) {
            uint64_t x = 14695981039346656037ull;
            for (const char *p = buf + zero_after(n); *p; ++p)
                x = (x ^ (unsigned char)*p) * 1099511628211ull;
            total += (uintptr_t)x;
        } else if (h == host::lookup) {
            total += (uintptr_t)strcmp(s.texts[i].c_str(), buf);
        } else if (h == host::lookup_bytes) {
            const unsigned char *a = (const unsigned char *)s.texts[i].c_str(), *b = (const unsigned char *)buf;
            size_t k = 0;
            while (a[k] && a[k] == b[k])
                ++k;
            total += (uintptr_t)(a[k] - b[k]);
        } else {
            total += n + (unsigned char)buf[0] + (unsigned char)buf[n - (n != 0)];
        }
    }
    double took = now_ns() - start;
    sink += total;
    return took / (double)s.values.size();
}

} // namespace

extern "C" __attribute__((noinline)) void count_passes(const bench::way &way, const stream &s, bool intern,
                                                       int passes)
{
    for (int i = 0; i < passes; ++i)
        intern ? run<host::intern>(way, s) : run<host::touch>(way, s);
}

int main(int argc, char **argv)
{
    bench::make_peer_boxes();
    std::vector<stream> streams = make_streams();
    for (stream &s : streams)
        for (size_t i = 0; i < s.values.size(); ++i) {
            char text[quorfel::output_size];
            bench::run_snprintf(text, *s.boxes[i], s.values[i]);
            s.texts.push_back(text);
        }
    if (argc == 6 && !strcmp(argv[1], "count")) {
        for (const stream &s : streams)
            for (const bench::way *w : timed)
                if (s.name == argv[2] && !strcmp(w->name, argv[3])) {
                    bool intern = !strcmp(argv[4], "intern");
                    count_passes(*w, s, intern, 1); // makes the symbols, binds the calls
                    count_passes(*w, s, intern, atoi(argv[5]));
                    return 0;
                }
        fprintf(stderr, "no stream \"%s\" or way \"%s\"\n", argv[2], argv[3]);
        return 2;
    }
    int rounds = argc > 1 ? atoi(argv[1]) : 9;
    bool hosts[host_count] = {true, true};
    if (argc > 3)
        for (int h = 0; h < host_count; ++h)
            hosts[h] = strstr(("," + std::string(argv[3]) + ",").c_str(), ("," + std::string(host_names[h]) + ",").c_str());
    if (argc > 2)
        streams.erase(std::remove_if(streams.begin(), streams.end(),
                                     [&](const stream &s) { return s.name.find(argv[2]) == std::string::npos; }),
                      streams.end());
    for (const stream &s : streams)
        for (const bench::way *w : timed)
            printf("exact\t%s\t%s\t%s\n", s.name.c_str(), w->name, exact(*w, s) ? "yes" : "no");
    // A pass of every way and host first, which makes every result's symbol
    // and warms the code, so that each timed round interns existing names,
    // as a patch that runs a while does.
    for (const stream &s : streams)
        for (const bench::way *w : timed) {
            run<host::touch>(*w, s);
            run<host::intern>(*w, s);
        }
    std::mt19937 order_rng(7);
    size_t order[timed_count];
    for (size_t i = 0; i < timed_count; ++i)
        order[i] = i;
    for (int round = 0; round < rounds; ++round) {
        for (const stream &s : streams) {
            for (int h = 0; h < host_count; ++h) {
                if (!hosts[h])
                    continue;
                std::shuffle(order, order + timed_count, order_rng);
                for (size_t k : order) {
                    const bench::way &w = *timed[k];
                    double ns = h == 0 ? run<host::touch>(w, s)
                        : h == 1       ? run<host::intern>(w, s)
                        : h == 2       ? run<host::hash>(w, s)
                        : h == 3       ? run<host::chain>(w, s)
                        : h == 4       ? run<host::hash_late>(w, s)
                        : h == 5       ? run<host::lookup>(w, s)
                                       : run<host::lookup_bytes>(w, s);
                    printf("time\t%s\t%s\t%s\t%d\t%.2f\n", s.name.c_str(), host_names[h], w.name, round, ns);
                }
            }
        }
    }
    return sink == 42 ? 1 : 0;
}

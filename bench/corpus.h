// The format corpus: formats as patchers write them, generated from a small
// grammar with a fixed seed, so that the speed measured is that of the
// formats around the named cases and not of the named cases alone.  Each
// format is one conversion between two literal runs:
//   before  %  flags  width  .precision  letter  after
// every conversion letter in turn; no flag, each flag that the letter
// reads alone, or a common pair; a width of 0 to 12; no precision or one of
// 0 to 8; literal runs of 0 to 16 bytes (words, dots, dashes, underscores,
// %%).  Each format gets values that suit it: counters or random 32-bit
// integers for the integer letters, character codes for %c, names of 1 to
// 20 bytes for %s, ordinary floats for the floating letters.
#ifndef QUORFEL_BENCH_CORPUS_H
#define QUORFEL_BENCH_CORPUS_H

#include "bench_cases.h"

#include <string>
#include <vector>

namespace bench {

// Which target a corpus format is held to.
enum class family { integers, texts, floats };

inline const char *family_name(family f)
{
    return f == family::integers ? "integers" : f == family::texts ? "texts" : "floats";
}

constexpr unsigned corpus_per_letter = 30;
constexpr char corpus_letters[] = "diuoxXbBcseEfFgGaA";
constexpr unsigned corpus_count = corpus_per_letter * (sizeof corpus_letters - 1);

namespace corpus_grammar {

inline family family_of(char letter)
{
    switch (letter) {
    case 'c': case 's': return family::texts;
    case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': return family::floats;
    default: return family::integers;
    }
}

// The flags a letter reads, alone, and the pairs patchers combine; the
// first entry, no flag, is drawn as often as all the others together.
inline std::vector<const char *> flag_choices(char letter)
{
    switch (letter) {
    case 'd': case 'i': return {"-", "+", " ", "0", "-+", "+0", " 0", "- "};
    case 'u': return {"-", "0", "-0"};
    case 'o': case 'x': case 'X': case 'b': case 'B': return {"-", "#", "0", "#0", "-#"};
    case 'c': case 's': return {"-"};
    default: return {"-", "+", " ", "#", "0", "+0", "-+", "#0", " 0", "-#", "+#"};
    }
}

// Literal runs of 0 to 16 bytes, built from pieces patchers use.
inline std::string literal_run(uint32_t &seed)
{
    static const char *pieces[] = {"file", "note", "kick", "x", "level", "db", "take", "osc", "ch", "v",
        ".", ".", "-", "-", "_", "_", "%%", ".wav", ": ", "/"};
    // A third of the runs are empty, as where a format begins or ends with
    // its conversion.
    unsigned target = next_random(seed) % 3 == 0 ? 0 : 1 + next_random(seed) % 16;
    std::string s;
    while (s.size() < target) {
        std::string piece = pieces[next_random(seed) % (sizeof pieces / sizeof *pieces)];
        // %% is one byte of the result but two of the format; either counts.
        if (s.size() + piece.size() > 16)
            break;
        s += piece;
    }
    return s;
}

inline void fill_values(format_case &c, char letter, uint32_t seed)
{
    static std::vector<std::string> names; // stable: reserved once, never grown past it
    if (names.capacity() == 0)
        names.reserve(corpus_count * input_count);
    switch (family_of(letter)) {
    case family::floats: {
        // Ordinary values of either sign, as a float message carries them:
        // a thousandth to a million, mostly with few digits.
        for (input &in : c.inputs) {
            double t = (double)(next_random(seed) % 1000000) / 1000000.0;
            double v = 1e-3 * pow(1e9, t);
            if (next_random(seed) % 2)
                v = round(v * 100.0) / 100.0;
            if (next_random(seed) % 4 == 0)
                v = -v;
            in.number = (double)(float)v;
        }
        break;
    }
    case family::texts:
        if (letter == 'c') {
            for (input &in : c.inputs)
                in.number = (double)(32 + next_random(seed) % 95);
            break;
        }
        for (input &in : c.inputs) {
            unsigned n = 1 + next_random(seed) % 20;
            std::string name;
            for (unsigned i = 0; i < n; ++i)
                name += "abcdefghijklmnopqrstuvwxyz0123456789-_"[next_random(seed) % 38];
            names.push_back(name);
            in.text = names.back().c_str();
        }
        break;
    default:
        if (next_random(seed) % 2) {
            // A counter, as a patch steps through takes or files.
            uint32_t start = next_random(seed) % 1000;
            for (unsigned i = 0; i < input_count; ++i)
                c.inputs[i].number = (double)(start + i);
        } else {
            // Any 32-bit integer, as a float carries it.
            for (input &in : c.inputs)
                in.number = (double)(float)(int32_t)(next_random(seed) << 8 | next_random(seed) % 256);
        }
        break;
    }
}

} // namespace corpus_grammar

// The corpus, built once; its cases' indices follow the named cases', so
// the peers' boxes for both lie in one table.
inline std::vector<format_case> &corpus()
{
    static std::vector<format_case> all;
    static std::vector<std::string> formats, ids;
    if (!all.empty())
        return all;
    all.resize(corpus_count);
    formats.reserve(corpus_count);
    ids.reserve(corpus_count);
    uint32_t seed = 31;
    for (unsigned i = 0; i < corpus_count; ++i) {
        using namespace corpus_grammar;
        char letter = corpus_letters[i / corpus_per_letter];
        std::vector<const char *> flags = flag_choices(letter);
        std::string f = literal_run(seed) + "%";
        if (next_random(seed) % 2)
            f += flags[next_random(seed) % flags.size()];
        if (next_random(seed) % 3)
            f += std::to_string(1 + next_random(seed) % 12);
        if (letter != 'c' && next_random(seed) % 2)
            f += "." + std::to_string(next_random(seed) % 9);
        f += letter;
        f += literal_run(seed);
        formats.push_back(f);
        char id[16];
        snprintf(id, sizeof id, "c%03u", i);
        ids.push_back(id);
        format_case &c = all[i];
        c.id = ids.back().c_str();
        c.format = c.c_format = formats.back().c_str();
        c.index = case_count + i;
        c.type = letter == 's' ? kind::text : family_of(letter) == family::floats ? kind::real : kind::integer;
        c.hand = nullptr;
        fill_values(c, letter, seed + i);
    }
    return all;
}

// The family of the corpus's i-th format, by its letter.
inline family corpus_family(unsigned i)
{
    return corpus_grammar::family_of(corpus_letters[i / corpus_per_letter]);
}

} // namespace bench

#endif

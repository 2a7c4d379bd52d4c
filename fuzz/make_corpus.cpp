// Writes the fuzzer's seed corpus from the shared case table: one input per
// row, and for a number row also one through the integer entry, in the
// layout format_fuzz.cpp reads.
// Usage: quorfel-make-corpus CASES.tsv OUTPUT_DIR
#include "case_table.h"
#include "integer_from_float.h"
#include "quorfel_format.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

enum seed_kind : unsigned char { integer_seed = 0, float_seed = 1, text_seed = 2 };

std::string little_endian(uint64_t v, size_t bytes)
{
    std::string s;
    for (size_t i = 0; i < bytes; ++i)
        s += (char)(unsigned char)(v >> (8 * i));
    return s;
}

// Named after a hash of the bytes, so that rows added to the table add
// seeds without renaming the others.
bool write(const std::string &dir, const std::string &bytes)
{
    uint64_t hash = 14695981039346656037u;
    for (unsigned char c : bytes)
        hash = (hash ^ c) * 1099511628211u;
    char name[32];
    std::snprintf(name, sizeof name, "/case-%016llx", (unsigned long long)hash);
    FILE *f = std::fopen((dir + name).c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<cases::row> rows;
    if (!cases::load_tool_arguments(argc, argv, rows))
        return 2;
    for (const cases::row &r : rows) {
        bool ok;
        if (r.kind == 's') {
            ok = write(argv[2], std::string(1, (char)text_seed) + r.argument + '\0' + r.format);
        } else {
            // A number message carries a float, as the table's rows do.
            double v = (float)std::strtod(r.argument.c_str(), nullptr);
            uint64_t bits;
            std::memcpy(&bits, &v, sizeof bits);
            uint32_t integer = (uint32_t)quorfel::integer_from_float(v);
            ok = write(argv[2], std::string(1, (char)float_seed) + little_endian(bits, 8) + r.format)
                && write(argv[2], std::string(1, (char)integer_seed) + little_endian(integer, 4) + r.format);
        }
        if (!ok) {
            std::fprintf(stderr, "cannot write the seed for line %d into %s\n", r.line, argv[2]);
            return 1;
        }
    }
    return 0;
}

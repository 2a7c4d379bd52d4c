// Turns the shared case table into command lines for quorfel-run, one per
// distinct format with every input the table gives it, so that the stand-in
// host can be run over all of them (under valgrind, by scripts/test-valgrind).
// Each command line goes into a file of its own in OUTPUT_DIR, its arguments
// separated by zero bytes, as `xargs -0` reads them.
// Usage: case_arguments CASES.tsv OUTPUT_DIR
#include "case_table.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
    std::vector<cases::row> rows;
    if (!cases::load_tool_arguments(argc, argv, rows))
        return 2;
    std::vector<std::string> lines;
    std::map<std::string, size_t> line_of_format;
    for (const cases::row &r : rows) {
        auto found = line_of_format.find(r.format);
        if (found == line_of_format.end()) {
            found = line_of_format.emplace(r.format, lines.size()).first;
            // "--" keeps a format that starts with "--" from reading as an option.
            lines.push_back(std::string("--", 3) + r.format + '\0');
        }
        std::string &line = lines[found->second];
        if (r.kind == 's')
            line += std::string("-s", 3);
        line += r.argument + '\0';
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string path = std::string(argv[2]) + "/run-" + std::to_string(i);
        FILE *f = std::fopen(path.c_str(), "wb");
        bool ok = f && std::fwrite(lines[i].data(), 1, lines[i].size(), f) == lines[i].size();
        if (!f || std::fclose(f) != 0 || !ok) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    std::printf("%zu command lines for %zu cases\n", lines.size(), rows.size());
    return 0;
}

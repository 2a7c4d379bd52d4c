// The printf-style peers' code is compiled here once, out of line like the
// other ways, so each pays for one call.
#define STB_SPRINTF_IMPLEMENTATION
#define FMT_HEADER_ONLY
#include "ways.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_sprintf.h>
#pragma GCC diagnostic pop
#include <fmt/printf.h>

namespace bench {

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
size_t run_stb(char (&buf)[quorfel::output_size], const format_case &c, const input &in)
{
    return (size_t)with_argument(c, in, [&](auto a) { return stbsp_snprintf(buf, sizeof buf, c.c_format, a); });
}
#pragma GCC diagnostic pop

// fmt::sprintf as its users call it: it returns a std::string, whose
// allocation for results past the short-string size is part of its cost.
size_t run_fmt(char (&buf)[quorfel::output_size], const format_case &c, const input &in)
{
    std::string s = with_argument(c, in, [&](auto a) { return fmt::sprintf(c.c_format, a); });
    size_t n = s.size() < sizeof buf ? s.size() : sizeof buf - 1;
    memcpy(buf, s.data(), n);
    buf[n] = '\0';
    return n;
}

} // namespace bench

// Our formatter's result and the C library's for one format, for the tests
// that require the two to agree.
#ifndef QUORFEL_TESTS_C_LIBRARY_REFERENCE_H
#define QUORFEL_TESTS_C_LIBRARY_REFERENCE_H

#include "formatter_call.h"

#include <cstdio>
#include <string>

namespace compare {

inline std::string ours(const std::string &format, const quorfel::argument &arg)
{
    char buf[quorfel::output_size];
    size_t n = quorfel_test::format(buf, format.c_str(), arg);
    return std::string(buf, n);
}

// The C library's bytes, up to the first zero byte, as a result is.
template <typename T>
std::string reference(const std::string &format, T value)
{
    char buf[4096];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(buf, sizeof buf, format.c_str(), value);
#pragma GCC diagnostic pop
    return std::string(buf);
}

} // namespace compare

#endif

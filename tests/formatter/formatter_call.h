// The formatter as the tests call it: one copy, out of line.  The module's
// quorfel::format is always inlined into its caller, so a test that called
// it directly would compile the whole quick path again at every call, which
// takes minutes under the sanitizers.
#ifndef QUORFEL_TESTS_FORMATTER_CALL_H
#define QUORFEL_TESTS_FORMATTER_CALL_H

#include "case_table.h"
#include "quorfel_format.h"

namespace quorfel_test {

size_t format(char (&buf)[quorfel::output_size], const char *fmt, const quorfel::argument &arg);

// The argument a row of the case table gives the formatter: a symbol's
// text, or a float message's number, rounded to 32 bits as the host's float
// or, for the double-precision host (`float64`), as it was written.
inline quorfel::argument row_argument(const cases::row &r, bool float64 = false)
{
    double v = cases::number(r);
    return r.kind == 's' ? quorfel::text_argument(r.argument.c_str())
                         : quorfel::number_argument(float64 ? v : (double)(float)v);
}

} // namespace quorfel_test

#endif

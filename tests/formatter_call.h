// The formatter as the tests call it: one copy, out of line.  The module's
// quorfel::format is always inlined into its caller, so a test that called
// it directly would compile the whole quick path again at every call, which
// takes minutes under the sanitizers.
#ifndef QUORFEL_TESTS_FORMATTER_CALL_H
#define QUORFEL_TESTS_FORMATTER_CALL_H

#include "quorfel_format.h"

namespace quorfel_test {

size_t format(char (&buf)[quorfel::output_size], const char *fmt, const quorfel::argument &arg);

} // namespace quorfel_test

#endif

/*
 * Forwards each call unchanged; the array reference makes the compiler reject wrongly sized
 * buffers.
 */
#include "formatter_call.h"

size_t quorfel_test::format(char (&buf)[quorfel::output_size], const char *fmt, const quorfel::argument &arg)
{
    return quorfel::format(buf, fmt, arg);
}

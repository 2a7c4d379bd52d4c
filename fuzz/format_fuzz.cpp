// Fuzzes the formatter with any format and any argument.
//
// Input: the first byte picks the argument's kind (its value modulo 3:
// integer, float, text).  An integer takes the next 4 bytes and a float the
// next 8, little-endian, as bits, so NaNs, infinities and subnormals come up;
// a text takes every byte up to the next zero byte, which is dropped.  The
// rest, up to any zero byte, is the format.
//
// Checked for every input: the result is at most 999 bytes and zero-
// terminated, the same input gives the same result whatever the buffer held
// before and whatever the numeric locale (one whose decimal point takes two
// bytes, where installed), the same text alone as behind literal text that
// brings it up to the limit and past it (so the quick and the careful writer
// agree), the reader's quick reads give the records of its full reading,
// and where the format is one well-defined conversion of the
// argument's kind (or none), the result is glibc's.  The sanitizers check
// the rest: no crash, no read or write outside the call's own memory, no
// undefined behaviour.
#include "agreement.h"
#include "formatter_call.h"
#include "well_defined.h"

#include <locale.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>
#include <string>

namespace {

uint64_t little_endian(const uint8_t *data, size_t size, size_t bytes)
{
    uint64_t v = 0;
    for (size_t i = 0; i < bytes && i < size; ++i)
        v |= (uint64_t)data[i] << (8 * i);
    return v;
}

// A copy of exactly the string's bytes and its zero, so that AddressSanitizer
// catches a read past the zero.
std::unique_ptr<char[]> exact_copy(const uint8_t *data, size_t size)
{
    const void *zero = memchr(data, 0, size);
    size_t n = zero ? (size_t)((const uint8_t *)zero - data) : size;
    std::unique_ptr<char[]> s(new char[n + 1]);
    memcpy(s.get(), data, n);
    s[n] = '\0';
    return s;
}

void print_escaped(const char *label, const char *s, size_t n)
{
    fprintf(stderr, "%s \"", label);
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)s[i];
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\')
            fputc(c, stderr);
        else
            fprintf(stderr, "\\x%02x", c);
    }
    fprintf(stderr, "\" (%zu bytes)\n", n);
}

struct subject
{
    const char *format;
    quorfel::argument arg;
    well_defined::kind kind;
};

[[noreturn]] void fail(const char *what, const subject &in, const char *result, size_t n)
{
    fprintf(stderr, "\n%s\n", what);
    print_escaped("format", in.format, strlen(in.format));
    if (in.kind == well_defined::kind::integer)
        fprintf(stderr, "integer %d\n", (int)in.arg.integer);
    else if (in.kind == well_defined::kind::real)
        fprintf(stderr, "float %a (%.17g)\n", in.arg.real, in.arg.real);
    else
        print_escaped("text", in.arg.text, strlen(in.arg.text));
    print_escaped("result", result, n);
    abort();
}

// A locale whose decimal point is longer than the dot that replaces it.
locale_t wide_point_locale;

size_t shown(size_t n) { return n < quorfel::output_limit ? n : quorfel::output_limit; }

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    wide_point_locale = newlocale(LC_NUMERIC_MASK, "ps_AF.UTF-8", (locale_t)0);
    if (!wide_point_locale)
        fprintf(stderr, "note: ps_AF.UTF-8 is not installed; the locale is not varied\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    auto k = (well_defined::kind)(data[0] % 3);
    ++data;
    --size;

    std::unique_ptr<char[]> text;
    quorfel::argument arg;
    switch (k) {
    case well_defined::kind::integer: {
        arg = quorfel::integer_argument((int32_t)(uint32_t)little_endian(data, size, 4));
        size_t used = size < 4 ? size : 4;
        data += used;
        size -= used;
        break;
    }
    case well_defined::kind::real: {
        uint64_t bits = little_endian(data, size, 8);
        double v;
        memcpy(&v, &bits, sizeof v);
        arg = quorfel::number_argument(v);
        size_t used = size < 8 ? size : 8;
        data += used;
        size -= used;
        break;
    }
    case well_defined::kind::text: {
        text = exact_copy(data, size);
        arg = quorfel::text_argument(text.get());
        size_t used = strlen(text.get());
        used += used < size; // the zero that ends the text
        data += used;
        size -= used;
        break;
    }
    }
    std::unique_ptr<char[]> format = exact_copy(data, size);
    const subject in{format.get(), arg, k};

    // Buffers full of different junk: a result that depended on what was
    // there before would differ between the two runs.
    char first[quorfel::output_size], second[quorfel::output_size];
    memset(first, 0x55, sizeof first);
    memset(second, 0xaa, sizeof second);
    size_t n = quorfel_test::format(first, format.get(), arg);
    if (n > quorfel::output_limit || memchr(first, '\0', n + 1) != first + n)
        fail("result is not a zero-terminated text of at most 999 bytes", in, first, shown(n));
    size_t again = quorfel_test::format(second, format.get(), arg);
    if (again != n || memcmp(first, second, n) != 0)
        fail("the same input gave another result", in, second, shown(again));
    if (wide_point_locale) {
        locale_t previous = uselocale(wide_point_locale);
        again = quorfel_test::format(second, format.get(), arg);
        uselocale(previous);
        if (again != n || memcmp(first, second, n) != 0)
            fail("another numeric locale gave another result", in, second, shown(again));
    }

    std::string disagreement = agreement::check(format.get(), arg, true);
    if (!disagreement.empty())
        fail(("the two writers disagree: " + disagreement).c_str(), in, first, n);
    disagreement = agreement::check_reader(format.get());
    if (!disagreement.empty())
        fail(("the reader's quick and full readings disagree: " + disagreement).c_str(), in, first, n);
    disagreement = agreement::check_fields(format.get(), arg);
    if (!disagreement.empty())
        fail(("the quick and careful fields disagree: " + disagreement).c_str(), in, first, n);

    if (well_defined::classify(format.get(), k, arg.text ? arg.text : "")) {
        std::string differs = well_defined::check(std::string(first, n), format.get(), arg, k);
        if (!differs.empty())
            fail(("the result is not glibc's: " + differs).c_str(), in, first, n);
    }
    return 0;
}

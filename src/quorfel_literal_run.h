// Finding and copying a literal run: the format text from a point up to its
// next '%' or its terminating zero.  The instance keeps nothing but its
// format, so every message finds its runs again; they are read a machine
// word at a time, each word tested for both bytes at once.
#ifndef QUORFEL_LITERAL_RUN_H
#define QUORFEL_LITERAL_RUN_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_inline.h"

#if !defined(__GNUC__)
#error "the word-at-a-time run reader needs GCC's or clang's attributes and builtins"
#endif

// The aligned load reads bytes past the format's terminating zero (see
// load_aligned): the address and thread sanitizers must not check it, and
// a function they skip cannot be inlined into one they check.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUORFEL_RUN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUORFEL_RUN_SANITIZED 1
#endif
#endif

namespace quorfel {
namespace detail {

using run_word = uintptr_t;
// A word that the compiler lets alias the format's chars.
typedef run_word __attribute__((may_alias)) aliased_run_word;

constexpr size_t run_word_size = sizeof(run_word);
constexpr run_word run_ones = ~run_word(0) / 255;
constexpr run_word run_highs = run_ones * 0x80;
constexpr run_word run_percents = run_ones * '%';

// The word of format text at `a`, which is aligned to a word, with its
// first byte in the lowest bits whatever the machine's byte order.
//
// It may read past the terminating zero, up to the end of the zero's own
// word, and before `p` back to the start of its word; never anything else.
// Memory is mapped and protected in pages whose size is a multiple of the
// word's (4 KB at least on every system, 64 KB in WebAssembly), so an
// aligned word that holds one readable byte lies wholly in a readable page
// and the read cannot fault.  The bytes outside the text are never used:
// run_ends marks them only above a true end, and the copy stores them only
// into the result's slack.  The sanitizers would flag the read as past the
// text's object, so they skip this function, and only it.
#if defined(QUORFEL_RUN_SANITIZED)
__attribute__((no_sanitize("address", "thread"))) __attribute__((noinline)) inline
#else
QUORFEL_ALWAYS_INLINE
#endif
run_word load_aligned(const char *a)
{
    run_word w = *reinterpret_cast<const aliased_run_word *>(a);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = sizeof w == 8 ? (run_word)__builtin_bswap64(w) : (run_word)__builtin_bswap32((uint32_t)w);
#endif
    return w;
}

// Stores the word `w` (first byte lowest) at `to`, any alignment.
QUORFEL_ALWAYS_INLINE void store_word(char *to, run_word w)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    w = sizeof w == 8 ? (run_word)__builtin_bswap64(w) : (run_word)__builtin_bswap32((uint32_t)w);
#endif
    memcpy(to, &w, sizeof w);
}

// The bytes of `w` that end a run, a '%' or a zero, as their high bits.
// A byte's borrow can mark the byte above a true end too, but never one
// below the first, which is all the reader uses.
QUORFEL_ALWAYS_INLINE run_word run_ends(run_word w)
{
    run_word x = w ^ run_percents;
    return (((w - run_ones) & ~w) | ((x - run_ones) & ~x)) & run_highs;
}

// The bytes of a word before the run's first, `skip` of them, as bytes
// that end nothing.  They are set before the test, not cleared from its
// result: a '%' among them would mark a '$' after it by its borrow.
QUORFEL_ALWAYS_INLINE run_word before_run(size_t skip)
{
    return ((run_word)1 << (8 * skip)) - 1;
}

// The offset of the first byte marked in `ends`, which is not zero.
QUORFEL_ALWAYS_INLINE size_t first_end(run_word ends)
{
    return (size_t)(sizeof ends == 8 ? __builtin_ctzll((unsigned long long)ends)
                                     : __builtin_ctz((unsigned)ends)) / 8;
}

// Where the run from `p` ends: its first '%' or its terminating zero.
QUORFEL_ALWAYS_INLINE const char *run_end(const char *p)
{
    size_t skip = (size_t)((uintptr_t)p % run_word_size);
    const char *a = p - skip;
    run_word ends = run_ends(load_aligned(a) | before_run(skip));
    while (ends == 0) {
        a += run_word_size;
        ends = run_ends(load_aligned(a));
    }
    return a + first_end(ends);
}

// Copies the run from `p` to `to` and moves both past it; true unless its
// bytes would reach `to_end`, in which case both stop where the copy did,
// at the start of a word of the run, having copied all before it.  Whole
// words are stored: up to a word less a byte past the run's end and, at
// the first, past where the copy stops; `to` must have a word of room.
QUORFEL_ALWAYS_INLINE bool copy_run(char *&to, const char *&p, const char *to_end)
{
    size_t skip = (size_t)((uintptr_t)p % run_word_size);
    const char *a = p - skip;
    run_word w = load_aligned(a);
    run_word ends = run_ends(w | before_run(skip));
    store_word(to, w >> (8 * skip));
    // Where the byte at `a` goes.
    char *t = to - skip;
    while (ends == 0) {
        a += run_word_size;
        t += run_word_size;
        if (QUORFEL_RARELY(t + run_word_size > to_end)) {
            to = t;
            p = a;
            return false;
        }
        w = load_aligned(a);
        ends = run_ends(w);
        store_word(t, w);
    }
    size_t n = first_end(ends);
    to = t + n;
    p = a + n;
    return true;
}

} // namespace detail
} // namespace quorfel

#endif

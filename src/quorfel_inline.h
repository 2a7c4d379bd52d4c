// How the formatter's headers ask the compiler to inline or not: the quick
// writer is inlined into the caller, so that each quick read specialises it;
// the careful writer and the rare conversions stay out of line, so that the
// usual path carries neither their code nor their frames.  QUORFEL_RARELY
// marks a test that the usual path passes, so that the compiler lays that
// path out straight, without jumps taken on every byte.  QUORFEL_ASSUME
// tells the compiler a fact it cannot see, such as the range of a value read
// from a table, so that it drops the tests that the fact settles.  The
// formatter is built by GCC and clang (every target's toolchain is one of
// them), whose attributes and builtins it uses throughout.
#ifndef QUORFEL_INLINE_H
#define QUORFEL_INLINE_H

#if !defined(__GNUC__)
#error "the formatter is written for GCC and clang"
#endif

#define QUORFEL_ALWAYS_INLINE __attribute__((always_inline)) inline
#define QUORFEL_NOINLINE __attribute__((noinline)) inline
#define QUORFEL_INLINE_LAMBDA __attribute__((always_inline))
#define QUORFEL_RARELY(c) __builtin_expect(!!(c), 0)
#define QUORFEL_ASSUME(c) ((c) ? (void)0 : __builtin_unreachable())

// A value the compiler may not see through: the work on it stays where it
// is written rather than being hoisted out of a loop and done whether or not
// it is needed.
template <class T>
QUORFEL_ALWAYS_INLINE T opaque(T v)
{
    __asm__("" : "+r"(v));
    return v;
}

#endif

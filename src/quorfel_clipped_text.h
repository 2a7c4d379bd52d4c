// A text written in place as far as its room allows, with its whole length
// counted: the careful floating conversion makes texts that may run past
// the 999-byte limit, and the field's padding is measured against all of it.
#ifndef QUORFEL_CLIPPED_TEXT_H
#define QUORFEL_CLIPPED_TEXT_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "quorfel_digits.h"
#include "quorfel_inline.h"
#include "quorfel_short_copy.h"

namespace quorfel {
namespace detail {

class clipped_text
{
public:
    clipped_text(char *at, size_t room) : at_(at), room_(room) {}

    void put(char c)
    {
        if (length_ < room_)
            at_[length_] = c;
        ++length_;
    }

    void put(const char *s, size_t n)
    {
        if (length_ < room_)
            copy_bytes(at_ + length_, s, n < room_ - length_ ? n : room_ - (size_t)length_);
        length_ += n;
    }

    void fill(char c, uint64_t n)
    {
        // A few, as a short precision's zeros, go down as one 16-byte store
        // where the room holds it, with no call; mostly there are none, and
        // then the C library is not called either.
        if (n <= 16 && place(16)) {
            char run[16];
            memset(run, c, sizeof run);
            memcpy(at_ + length_, run, sizeof run);
            length_ += n;
            return;
        }
        if (n != 0 && length_ < room_)
            memset(at_ + length_, c, n < room_ - length_ ? (size_t)n : room_ - (size_t)length_);
        length_ += n;
    }

    // Where a piece of up to n bytes may be made in place, at the text's
    // end, or null where the room may not hold them all; placed() then
    // takes in the piece's first `used` bytes.
    char *place(size_t n) { return length_ <= room_ && room_ - (size_t)length_ >= n ? at_ + length_ : nullptr; }
    void placed(size_t used) { length_ += used; }

    // The n digits of v (n at most 20), made in place where the room holds
    // them and the bytes the word stores pass.
    QUORFEL_ALWAYS_INLINE void put_decimal(uint64_t v, unsigned n)
    {
        if (char *at = place(n + 7)) {
            store_decimal64(at, v, n);
            placed(n);
        } else {
            char digits[20 + 7];
            store_decimal64(digits, v, n);
            put(digits, n);
        }
    }

    // Whether the room is used up, so that what follows is only counted.
    bool full() const { return length_ >= room_; }

    uint64_t length() const { return length_; }
    // The bytes stored, at most the room.
    size_t written() const { return length_ < room_ ? (size_t)length_ : room_; }

private:
    char *at_;
    size_t room_;
    uint64_t length_ = 0;
};

} // namespace detail
} // namespace quorfel

#endif

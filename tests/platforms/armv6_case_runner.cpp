// quorfel-cases-armv6: the case table run through the module's own objects
// on an ARMv6 core (the first Raspberry Pi, the Zero; qemu-arm -cpu arm1176).
// The C library and loader of the usual armhf systems are ARMv7 Thumb-2
// code, which such a core cannot run, so this program brings all it needs:
// its start, its system calls, the memory and string functions the module
// takes from the C library, a stand-in for the host's functions, and an
// exact reading of the table's decimal numbers.  It is linked statically
// with nothing else, so every instruction it runs is the module's or its own.
// Each row becomes a box made with the row's format, one float or symbol
// message sent to it, and the symbol it sends compared with the expected text.
// The table's form is that of tests/formatter/case_table.h.
// usage: quorfel-cases-armv6 CASES.tsv
#include "m_pd.h"

#include <stddef.h>
#include <stdint.h>

extern "C" void quorfel_setup(void);

// ---- System calls (ARM EABI Linux) ----------------------------------------

namespace {

long system_call(long number, long a, long b, long c)
{
    register long r7 __asm__("r7") = number;
    register long r0 __asm__("r0") = a;
    register long r1 __asm__("r1") = b;
    register long r2 __asm__("r2") = c;
    __asm__ volatile("svc #0" : "+r"(r0) : "r"(r7), "r"(r1), "r"(r2) : "memory");
    return r0;
}

enum { sys_exit_group = 248, sys_read = 3, sys_write = 4, sys_open = 5, sys_close = 6 };

[[noreturn]] void exit_with(int status)
{
    for (;;)
        system_call(sys_exit_group, status, 0, 0);
}

} // namespace

// ---- What the module takes from the C library -----------------------------

extern "C" {

void *memcpy(void *to, const void *from, size_t n)
{
    unsigned char *d = (unsigned char *)to;
    const unsigned char *s = (const unsigned char *)from;
    while (n--)
        *d++ = *s++;
    return to;
}

void *memmove(void *to, const void *from, size_t n)
{
    unsigned char *d = (unsigned char *)to;
    const unsigned char *s = (const unsigned char *)from;
    if (d < s)
        while (n--)
            *d++ = *s++;
    else
        while (n--)
            d[n] = s[n];
    return to;
}

void *memset(void *to, int c, size_t n)
{
    unsigned char *d = (unsigned char *)to;
    while (n--)
        *d++ = (unsigned char)c;
    return to;
}

int memcmp(const void *a, const void *b, size_t n)
{
    const unsigned char *x = (const unsigned char *)a, *y = (const unsigned char *)b;
    for (; n; --n, ++x, ++y)
        if (*x != *y)
            return *x - *y;
    return 0;
}

size_t strlen(const char *s)
{
    size_t n = 0;
    while (s[n])
        ++n;
    return n;
}

size_t strnlen(const char *s, size_t limit)
{
    size_t n = 0;
    while (n < limit && s[n])
        ++n;
    return n;
}

char *strchr(const char *s, int c)
{
    for (;; ++s) {
        if (*s == (char)c)
            return (char *)s;
        if (!*s)
            return nullptr;
    }
}

char *strchrnul(const char *s, int c)
{
    while (*s && *s != (char)c)
        ++s;
    return (char *)s;
}

} // extern "C"

// ---- Output ---------------------------------------------------------------

namespace {

char out_buffer[4096];
size_t out_used;

void flush()
{
    for (size_t done = 0; done < out_used;) {
        long n = system_call(sys_write, 1, (long)(out_buffer + done), (long)(out_used - done));
        if (n <= 0)
            exit_with(2);
        done += (size_t)n;
    }
    out_used = 0;
}

void put(const char *s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (out_used == sizeof out_buffer)
            flush();
        out_buffer[out_used++] = s[i];
    }
}

void put(const char *s)
{
    put(s, strlen(s));
}

void put_number(unsigned long n)
{
    char digits[12];
    int i = sizeof digits;
    do
        digits[--i] = (char)('0' + n % 10);
    while (n /= 10);
    put(digits + i, sizeof digits - i);
}

[[noreturn]] void stop(const char *why, const char *what)
{
    put("quorfel-cases-armv6: ");
    put(why);
    put(what);
    put("\n");
    flush();
    exit_with(2);
}

// A field on one line, escaped as the table writes it, shortened.
void put_shown(const char *s, size_t n)
{
    static const char hex[] = "0123456789abcdef";
    for (size_t i = 0; i < n; ++i) {
        if (i == 80) {
            put("...");
            break;
        }
        unsigned char c = (unsigned char)s[i];
        if (c == '\\')
            put("\\\\");
        else if (c >= 0x20 && c < 0x7f)
            put((const char *)&c, 1);
        else {
            char e[4] = {'\\', 'x', hex[c >> 4], hex[c & 15]};
            put(e, 4);
        }
    }
    put(" (");
    put_number(n);
    put(" bytes)");
}

} // namespace

// ---- The host's functions, for one class and one box at a time ------------

struct _class
{
    t_newmethod new_method;
    size_t size;
    t_method float_method;
    t_method symbol_method;
};

struct _outlet
{
    t_symbol *type;
    t_symbol *last;
    int count;
};

namespace {

_class the_class;
bool class_made;
_outlet the_outlet;
alignas(8) unsigned char box_memory[1024];

// Symbols live as long as the program: their texts in one pool, found again
// through a hash table of chains.
t_symbol symbols[1 << 14];
size_t symbols_used;
char symbol_texts[1 << 23];
size_t symbol_texts_used;
t_symbol *symbol_chains[1 << 12];

} // namespace

extern "C" {

t_symbol *gensym(const char *s)
{
    uint32_t hash = 2166136261u;
    size_t n = 0;
    for (; s[n]; ++n)
        hash = (hash ^ (unsigned char)s[n]) * 16777619u;
    t_symbol **chain = &symbol_chains[hash % (sizeof symbol_chains / sizeof *symbol_chains)];
    for (t_symbol *y = *chain; y; y = y->s_next)
        if (!memcmp(y->s_name, s, n + 1))
            return y;
    if (symbols_used == sizeof symbols / sizeof *symbols || n + 1 > sizeof symbol_texts - symbol_texts_used)
        stop("out of room for symbols", "");
    char *text = (char *)memcpy(symbol_texts + symbol_texts_used, s, n + 1);
    symbol_texts_used += n + 1;
    t_symbol *y = &symbols[symbols_used++];
    *y = t_symbol{text, nullptr, *chain};
    return *chain = y;
}

t_class *class_new(t_symbol *, t_newmethod new_method, t_method, size_t size, int, t_atomtype, ...)
{
    if (class_made || size > sizeof box_memory)
        stop("the module makes a second class or one too large", "");
    class_made = true;
    the_class.new_method = new_method;
    the_class.size = size;
    return &the_class;
}

void class_doaddfloat(t_class *c, t_method fn)
{
    c->float_method = fn;
}

void class_addsymbol(t_class *c, t_method fn)
{
    c->symbol_method = fn;
}

t_pd *pd_new(t_class *c)
{
    memset(box_memory, 0, c->size);
    t_pd *x = (t_pd *)box_memory;
    *x = c;
    return x;
}

t_outlet *outlet_new(t_object *owner, t_symbol *type)
{
    the_outlet = _outlet{type, nullptr, 0};
    return owner->ob_outlet = &the_outlet;
}

void outlet_symbol(t_outlet *x, t_symbol *s)
{
    x->last = s;
    ++x->count;
}

} // extern "C"

// ---- Reading the table ----------------------------------------------------

namespace {

char table[1 << 22];

// A field's text with the table's escapes undone, into `out` (of `room`
// bytes); the length, or -1 when malformed.
long unescape(const char *in, size_t n, char *out, size_t room)
{
    size_t used = 0;
    for (size_t i = 0; i < n; ++i) {
        unsigned long repeat = 1;
        char c = in[i];
        if (c == '\\') {
            if (++i == n)
                return -1;
            if (in[i] == '{') {
                repeat = 0;
                while (++i < n && in[i] >= '0' && in[i] <= '9')
                    repeat = repeat * 10 + (unsigned long)(in[i] - '0');
                if (i + 1 >= n || in[i] != '}' || repeat > room)
                    return -1;
                c = in[++i];
                if (c == '\\' && ++i == n)
                    return -1;
            }
            if (c == '\\') {
                switch (in[i]) {
                case 't': c = '\t'; break;
                case 'n': c = '\n'; break;
                case '\\': c = '\\'; break;
                case 'x': {
                    if (i + 2 >= n)
                        return -1;
                    int value = 0;
                    for (int k = 1; k <= 2; ++k) {
                        char h = in[i + k];
                        int digit = h >= '0' && h <= '9' ? h - '0'
                            : h >= 'a' && h <= 'f'       ? h - 'a' + 10
                            : h >= 'A' && h <= 'F'       ? h - 'A' + 10
                                                         : -1;
                        if (digit < 0)
                            return -1;
                        value = value * 16 + digit;
                    }
                    c = (char)value;
                    i += 2;
                    break;
                }
                default: return -1;
                }
            }
        }
        if (repeat > room - used)
            return -1;
        memset(out + used, c, repeat);
        used += repeat;
    }
    return (long)used;
}

// ---- Decimal text to the nearest double, exactly --------------------------

// Unsigned numbers of up to `words` 32-bit words, least significant first.
struct big
{
    static const int words = 160;
    uint32_t w[words];
    int n; // words in use; the top one is not zero
};

void set_small(big &x, uint32_t v)
{
    x.w[0] = v;
    x.n = v != 0;
}

void multiply_add(big &x, uint32_t m, uint32_t a)
{
    uint64_t carry = a;
    for (int i = 0; i < x.n; ++i) {
        carry += (uint64_t)x.w[i] * m;
        x.w[i] = (uint32_t)carry;
        carry >>= 32;
    }
    if (carry) {
        if (x.n == big::words)
            stop("a number too long to read", "");
        x.w[x.n++] = (uint32_t)carry;
    }
}

int bit_length(const big &x)
{
    return x.n ? 32 * x.n - __builtin_clz(x.w[x.n - 1]) : 0;
}

bool bit(const big &x, int i)
{
    return i / 32 < x.n && (x.w[i / 32] >> (i % 32) & 1);
}

void shift_left_one(big &x, bool in)
{
    uint32_t carry = in;
    for (int i = 0; i < x.n; ++i) {
        uint32_t out = x.w[i] >> 31;
        x.w[i] = x.w[i] << 1 | carry;
        carry = out;
    }
    if (carry) {
        if (x.n == big::words)
            stop("a number too long to read", "");
        x.w[x.n++] = carry;
    }
}

int compare(const big &a, const big &b)
{
    if (a.n != b.n)
        return a.n < b.n ? -1 : 1;
    for (int i = a.n - 1; i >= 0; --i)
        if (a.w[i] != b.w[i])
            return a.w[i] < b.w[i] ? -1 : 1;
    return 0;
}

void subtract(big &a, const big &b) // a >= b
{
    uint32_t borrow = 0;
    for (int i = 0; i < a.n; ++i) {
        uint64_t d = (uint64_t)a.w[i] - (i < b.n ? b.w[i] : 0) - borrow;
        a.w[i] = (uint32_t)d;
        borrow = (uint32_t)(d >> 32) & 1;
    }
    while (a.n && !a.w[a.n - 1])
        --a.n;
}

double from_bits(uint64_t bits)
{
    double d;
    memcpy(&d, &bits, sizeof d);
    return d;
}

// digits × 10^exponent, digits the significant decimal digits of a number
// that is not zero: its value as a whole number times 2^e, and whether a
// fraction below it is lost; then its top 64 bits as q, and those rounded to
// 53 bits (fewer where the number is subnormal), to nearest, ties to even.
double nearest_double(const char *digits, int count, long exponent)
{
    const uint64_t infinity = 0x7ff0000000000000ull;
    if (count + exponent > 310)
        return from_bits(infinity);
    if (count + exponent < -330)
        return 0.0;
    static big m, d, r, whole;
    set_small(m, 0);
    for (int i = 0; i < count; ++i)
        multiply_add(m, 10, (uint32_t)(digits[i] - '0'));
    bool lost = false;
    long e = 0;
    if (exponent >= 0) {
        for (long i = 0; i < exponent; ++i)
            multiply_add(m, 5, 0);
        whole = m;
        e = exponent;
    } else {
        // m·2^s / 5^-exponent, with s giving the quotient 64 bits or more.
        set_small(d, 1);
        for (long i = 0; i < -exponent; ++i)
            multiply_add(d, 5, 0);
        int s = bit_length(d) - bit_length(m) + 64;
        if (s < 0)
            s = 0;
        set_small(r, 0);
        set_small(whole, 0);
        for (int i = bit_length(m) - 1 + s; i >= 0; --i) {
            shift_left_one(r, i >= s && bit(m, i - s));
            bool one = compare(r, d) >= 0;
            if (one)
                subtract(r, d);
            shift_left_one(whole, one);
        }
        lost = r.n != 0;
        e = exponent - s;
    }
    uint64_t q = 0;
    int below = bit_length(whole) > 64 ? bit_length(whole) - 64 : 0;
    for (int i = bit_length(whole) - 1; i >= below; --i)
        q = q << 1 | bit(whole, i);
    for (int i = 0; i < below && !lost; ++i)
        lost = bit(whole, i);
    e += below;
    // Keep 53 bits, fewer where the number is subnormal.
    int length = 64 - __builtin_clzll(q);
    long drop = length - 53;
    if (e + drop < -1074)
        drop = -1074 - e;
    uint64_t mantissa;
    if (drop > 64)
        mantissa = 0;
    else if (drop > 0) {
        uint64_t half = (uint64_t)1 << (drop - 1);
        uint64_t rest = drop == 64 ? q : q & (((uint64_t)1 << drop) - 1);
        mantissa = drop == 64 ? 0 : q >> drop;
        if (rest > half || (rest == half && (lost || (mantissa & 1))))
            ++mantissa;
    } else
        mantissa = q << -drop;
    e += drop;
    if (mantissa >> 53) {
        mantissa >>= 1;
        ++e;
    }
    if (!(mantissa >> 52))
        return from_bits(mantissa); // subnormal (or zero): e is -1074
    long biased = e + 52 + 1023;
    if (biased >= 2047)
        return from_bits(infinity);
    return from_bits((uint64_t)biased << 52 | (mantissa & ((1ull << 52) - 1)));
}

// A float row's number: nan, inf or a decimal number, its sign read apart;
// false when the text is none of these.
bool read_number(const char *s, size_t n, double &value)
{
    bool negative = n && *s == '-';
    if (negative)
        ++s, --n;
    else if (n && *s == '+')
        ++s, --n;
    double magnitude;
    if (n == 3 && !memcmp(s, "nan", 3))
        magnitude = from_bits(0x7ff8000000000000ull);
    else if (n == 3 && !memcmp(s, "inf", 3))
        magnitude = from_bits(0x7ff0000000000000ull);
    else {
        static char digits[800];
        int count = 0;
        long exponent = 0;
        bool any = false, point = false;
        size_t i = 0;
        for (; i < n && ((s[i] >= '0' && s[i] <= '9') || (s[i] == '.' && !point)); ++i) {
            if (s[i] == '.') {
                point = true;
                continue;
            }
            any = true;
            if (s[i] == '0' && count == 0) {
                exponent -= point;
                continue;
            }
            if (count == (int)sizeof digits)
                return false;
            digits[count++] = s[i];
            exponent -= point;
        }
        if (!any)
            return false;
        if (i < n && (s[i] == 'e' || s[i] == 'E')) {
            bool down = ++i < n && s[i] == '-';
            if (i < n && (s[i] == '-' || s[i] == '+'))
                ++i;
            if (i == n)
                return false;
            long e = 0;
            for (; i < n && s[i] >= '0' && s[i] <= '9'; ++i)
                e = e < 100000 ? e * 10 + (s[i] - '0') : e;
            exponent += down ? -e : e;
        }
        if (i != n)
            return false;
        magnitude = count ? nearest_double(digits, count, exponent) : 0.0;
    }
    value = negative ? -magnitude : magnitude;
    return true;
}

// ---- Running the rows -----------------------------------------------------

// One row of the table, its fields unescaped into buffers of their own.
struct row
{
    char kind; // 'f' or 's'
    double number;
    char format[1 << 16], argument[1 << 16], expected[1 << 16];
    size_t format_length, argument_length, expected_length;
};

// Reads the row on one line of the table; false when it is malformed.
bool read_row(const char *line, size_t n, row &r)
{
    // The format, the kind, the argument, the expected text, a note.
    const char *field[5];
    size_t length[5];
    int fields = 0;
    for (size_t start = 0;;) {
        size_t tab = start;
        while (tab < n && line[tab] != '\t')
            ++tab;
        if (fields == 5)
            return false;
        field[fields] = line + start;
        length[fields++] = tab - start;
        if (tab == n)
            break;
        start = tab + 1;
    }
    if (fields < 4 || length[1] != 1 || (*field[1] != 'f' && *field[1] != 's'))
        return false;
    r.kind = *field[1];
    long format = unescape(field[0], length[0], r.format, sizeof r.format - 1);
    long argument = unescape(field[2], length[2], r.argument, sizeof r.argument - 1);
    long expected = unescape(field[3], length[3], r.expected, sizeof r.expected - 1);
    // A host with 64-bit floats expects the note's text where there is one.
    static char float64_expected[sizeof r.expected];
    long float64 = -1;
    if (fields == 5) {
        if (length[4] < 8 || memcmp(field[4], "float64:", 8))
            return false;
        float64 = unescape(field[4] + 8, length[4] - 8, float64_expected, sizeof float64_expected - 1);
        if (float64 < 0)
            return false;
#if PD_FLOATSIZE == 64
        expected = float64;
        memcpy(r.expected, float64_expected, (size_t)float64);
#endif
    }
    if (format < 0 || argument < 0 || expected < 0)
        return false;
    r.format_length = (size_t)format;
    r.argument_length = (size_t)argument;
    r.expected_length = (size_t)expected;
    r.format[format] = r.argument[argument] = 0;
    r.number = 0;
    return r.kind == 's' || read_number(r.argument, r.argument_length, r.number);
}

// What the box made of a row's message.
struct outcome
{
    const char *text;
    int messages;
    bool typed; // the outlet's type is the symbol "symbol"
};

outcome run_row(const row &r, t_symbol *symbol_type)
{
    outcome o{"", 0, true};
    void *box = ((void *(*)(t_symbol *))the_class.new_method)(gensym(r.format));
    if (box) {
        if (r.kind == 's')
            ((void (*)(void *, t_symbol *))the_class.symbol_method)(box, gensym(r.argument));
        else
            ((void (*)(void *, t_float))the_class.float_method)(box, (t_float)r.number);
        o.typed = the_outlet.type == symbol_type;
        o.messages = the_outlet.count;
        if (the_outlet.last)
            o.text = the_outlet.last->s_name;
    }
    return o;
}

bool passes(const row &r, const outcome &o)
{
    return o.typed && o.messages == 1 && strlen(o.text) == r.expected_length
        && !memcmp(o.text, r.expected, r.expected_length);
}

void report(unsigned long line, const row &r, const outcome &o)
{
    put("cases.tsv:");
    put_number(line);
    put(": format ");
    put_shown(r.format, r.format_length);
    put(r.kind == 's' ? ", symbol " : ", float ");
    put_shown(r.argument, r.argument_length);
    put("\n");
    if (!o.typed)
        put("  the outlet's type is not the symbol \"symbol\"\n");
    put("  expected ");
    put_shown(r.expected, r.expected_length);
    put("\n  got      ");
    put_shown(o.text, strlen(o.text));
    put(" (");
    put_number((unsigned long)o.messages);
    put(" messages)\n");
}

int run(const char *path)
{
    long fd = system_call(sys_open, (long)path, 0, 0);
    if (fd < 0)
        stop("cannot open ", path);
    size_t size = 0;
    for (long n; (n = system_call(sys_read, fd, (long)(table + size), (long)(sizeof table - 1 - size))) > 0;)
        size += (size_t)n;
    system_call(sys_close, fd, 0, 0);
    if (size == sizeof table - 1)
        stop("table too large: ", path);

    quorfel_setup();
    if (!class_made || !the_class.float_method || !the_class.symbol_method)
        stop("the module made no class with float and symbol methods", "");
    t_symbol *symbol_type = gensym("symbol");
    static row r;
    unsigned long passed = 0, failed = 0, line = 0;
    for (size_t start = 0, next; start < size; start = next) {
        size_t end = start;
        while (end < size && table[end] != '\n')
            ++end;
        next = end + 1;
        ++line;
        if (end > start && table[end - 1] == '\r')
            --end;
        if (end == start || table[start] == '#')
            continue;
        if (!read_row(table + start, end - start, r)) {
            put("quorfel-cases-armv6: cases.tsv:");
            put_number(line);
            put(": malformed case\n");
            flush();
            exit_with(2);
        }
        outcome o = run_row(r, symbol_type);
        if (passes(r, o))
            ++passed;
        else {
            ++failed;
            report(line, r, o);
        }
    }
    put_number(passed);
    put(" passed, ");
    put_number(failed);
    put(" failed\n");
    flush();
    return failed ? 1 : 0;
}

} // namespace

// The kernel starts the program with argc, then the arguments, on the stack.
extern "C" [[noreturn]] void quorfel_cases_main(int argc, char **argv)
{
    if (argc != 2)
        stop("usage: quorfel-cases-armv6 CASES.tsv", "");
    exit_with(run(argv[1]));
}

__asm__(".text\n.arm\n.globl _start\n.type _start, %function\n_start:\n"
        "    ldr r0, [sp]\n"
        "    add r1, sp, #4\n"
        "    bl quorfel_cases_main\n"
        ".size _start, . - _start\n");

// Telling module files apart by their first bytes: the ELF, PE and Mach-O
// headers say which system and CPU a module was built for.
#include "module_file.h"

#include <errno.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>

namespace module_file {
namespace {

#if defined(_WIN32)
constexpr file_form native_form = file_form::pe;
#elif defined(__APPLE__)
constexpr file_form native_form = file_form::mach_o;
#else
constexpr file_form native_form = file_form::elf;
#endif

// Only the ELF, PE and Mach-O forms get here, since refusal() returns earlier for the rest; the
// default covers both plain and fat Mach-O.
const char *system_name(file_form f)
{
    switch (f) {
    case file_form::elf: return "Linux";
    case file_form::pe: return "Windows";
    default: return "macOS";
    }
}

// One CPU under the number each file format gives it. The shared name is what lets refusal()
// compare a PE or Mach-O module with a host CPU that is known by its ELF number.
struct cpu_code
{
    uint32_t elf, pe, mach_o;
    const char *name;
};

const cpu_code cpu_codes[] = {
    {62, 0x8664, 0x01000007, "x86-64"},
    {3, 0x14c, 7, "i386"},
    {183, 0xaa64, 0x0100000c, "ARM64"},
    {40, 0x1c4, 12, "32-bit ARM"},
};

// `field` picks the column to search, so 0x8664 in `pe` and 62 in `elf` both give "x86-64". A code
// not in the table still gets a name, which matches no listed CPU and can be shown in a report.
std::string cpu_name(uint32_t cpu_code::*field, uint32_t code)
{
    for (const cpu_code &c : cpu_codes)
        if (c.*field == code)
            return c.name;
    return "machine type " + std::to_string(code);
}

// This host's CPU, by its ELF machine number; 0 where the CPU is not checked.
#if defined(__x86_64__) || defined(_M_X64)
constexpr uint32_t native_machine = 62;
#elif defined(__i386__) || defined(_M_IX86)
constexpr uint32_t native_machine = 3;
#elif defined(__aarch64__) || defined(_M_ARM64)
constexpr uint32_t native_machine = 183;
#elif defined(__arm__) || defined(_M_ARM)
constexpr uint32_t native_machine = 40;
#else
constexpr uint32_t native_machine = 0;
#endif

// Both readers take n from 1 to 4, and the caller must have checked that the bytes exist. Here the
// last byte is the highest: 64 86 gives 0x86, then 0x8664.
uint32_t little(const unsigned char *p, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; i--)
        v = v << 8 | p[i];
    return v;
}

uint32_t big(const unsigned char *p, int n)
{
    uint32_t v = 0;
    for (int i = 0; i < n; i++)
        v = v << 8 | p[i];
    return v;
}

// Bytes from 0x80 up pass, so UTF-8 text counts as text; a zero byte or another control character
// does not.
bool reads_as_text(const unsigned char *p, size_t n)
{
    for (size_t i = 0; i < n; i++)
        if ((p[i] < 0x20 && p[i] != '\t' && p[i] != '\n' && p[i] != '\r') || p[i] == 0x7f)
            return false;
    return true;
}

// Reads at most `limit` bytes from the start of the file.
bool read_start(const char *path, size_t limit, std::string &bytes, int &error)
{
    FILE *f = fopen(path, "rb");
    if (!f) {
        error = errno;
        return false;
    }
    char buf[4096];
    size_t n;
    // Whole chunks are appended, so `limit` holds exactly only for multiples of the buffer size,
    // as both callers pass.
    while (bytes.size() < limit && (n = fread(buf, 1, sizeof buf, f)) > 0)
        bytes.append(buf, n);
    bool failed = ferror(f);
    // Saved before fclose, which may change errno.
    error = errno;
    fclose(f);
    return !failed;
}

kind classify_bytes(const unsigned char *p, size_t n)
{
    if (n == 0)
        return {file_form::empty, {}, 0};
    // The machine field is the two bytes at offset 18, hence the 20-byte minimum. Byte 5 gives the
    // byte order, 2 meaning big-endian.
    if (n >= 20 && !memcmp(p, "\x7f" "ELF", 4)) {
        uint32_t machine = p[5] == 2 ? big(p + 18, 2) : little(p + 18, 2);
        return {file_form::elf, {cpu_name(&cpu_code::elf, machine)}, 0};
    }
    if (n >= 0x40 && p[0] == 'M' && p[1] == 'Z') {
        // The DOS header keeps the offset of the PE header at 0x3c. Since n is at least 0x40 here,
        // n - 6 cannot wrap, and the test leaves room for the four signature bytes and the
        // two-byte machine code.
        uint32_t pe = little(p + 0x3c, 4);
        if (pe <= n - 6 && !memcmp(p + pe, "PE\0\0", 4))
            return {file_form::pe, {cpu_name(&cpu_code::pe, little(p + pe + 4, 2))}, 0};
    }
    if (n >= 8) {
        // The magic is read as big-endian, so a match in normal order means a big-endian file and
        // a reversed one a little-endian file; the CPU field is then read the same way.
        uint32_t magic = big(p, 4);
        if (magic == 0xfeedface || magic == 0xfeedfacf)
            return {file_form::mach_o, {cpu_name(&cpu_code::mach_o, big(p + 4, 4))}, 0};
        if (magic == 0xcefaedfe || magic == 0xcffaedfe)
            return {file_form::mach_o, {cpu_name(&cpu_code::mach_o, little(p + 4, 4))}, 0};
        // A Java class file starts with the same magic number, followed by a
        // version of 45 or more where a fat file has its count of parts.
        uint32_t parts = big(p + 4, 4);
        if ((magic == 0xcafebabe || magic == 0xcafebabf) && parts > 0 && parts < 45) {
            // Entries follow an 8-byte header and begin with their CPU type; the 64-bit table has
            // the longer ones. Two 20-byte entries need 8 + 40 = 48 bytes, and the loop stops at
            // the first entry that does not fit.
            size_t entry = magic == 0xcafebabe ? 20 : 32;
            kind k{file_form::fat_mach_o, {}, 0};
            for (uint32_t i = 0; i < parts && 8 + entry * (i + 1) <= n; i++)
                k.cpus.push_back(cpu_name(&cpu_code::mach_o, big(p + 8 + entry * i, 4)));
            return k;
        }
    }
    return {reads_as_text(p, n) ? file_form::text : file_form::other, {}, 0};
}

// Three names come out as "A, B and C", two as "A and B", one alone.
std::string cpu_list(const std::vector<std::string> &cpus)
{
    std::string s;
    for (size_t i = 0; i < cpus.size(); i++)
        s += (i == 0 ? "" : i + 1 == cpus.size() ? " and " : ", ") + cpus[i];
    return s;
}

// The constructor's name as the file imports it: whole, not part of a
// longer name.
bool imports(const std::string &bytes, const char *name)
{
    // The terminating zero is part of the search, so "class_new" is not found inside
    // "class_new64".
    std::string whole(name, strlen(name) + 1);
    for (size_t at = bytes.find(whole); at != std::string::npos; at = bytes.find(whole, at + 1)) {
        unsigned char before = at ? (unsigned char)bytes[at - 1] : 0;
        bool part_of_name = (before >= 'a' && before <= 'z') || (before >= 'A' && before <= 'Z')
            || (before >= '0' && before <= '9') || before == '_';
        if (!part_of_name)
            return true;
    }
    return false;
}

} // namespace

kind classify(const char *path)
{
    struct stat st;
    if (stat(path, &st) != 0)
        return {file_form::unreadable, {}, errno};
    // On some systems fopen succeeds on a folder and only reading fails, so folders are told apart
    // first.
    if (S_ISDIR(st.st_mode))
        return {file_form::folder, {}, 0};
    std::string bytes;
    int error = 0;
    if (!read_start(path, 4096, bytes, error))
        return {file_form::unreadable, {}, error};
    return classify_bytes(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size());
}

// Checks go from form to system to CPU, so the reason given is the most basic one that applies.
std::string refusal(const kind &k)
{
    switch (k.form) {
    case file_form::unreadable: return std::string("cannot open: ") + strerror(k.error);
    case file_form::folder: return "is a folder, not a module file";
    case file_form::empty: return "is empty, not a loadable module";
    case file_form::text: return "is text, not a loadable module";
    case file_form::other: return "is not a loadable module";
    default: break;
    }
    bool native = k.form == native_form
        || (native_form == file_form::mach_o && k.form == file_form::fat_mach_o);
#if defined(QUORFEL_MACHO_LOADER)
    // Built with tests/platforms/macho's loader, this host runs macOS modules too.
    native = native || k.form == file_form::mach_o || k.form == file_form::fat_mach_o;
#endif
    std::string cpus = cpu_list(k.cpus);
    if (!native)
        return "is a module for " + std::string(system_name(k.form)) + " (" + cpus
            + "), and this host loads " + system_name(native_form) + " modules";
    if (!native_machine)
        return {};
    std::string native_cpu = cpu_name(&cpu_code::elf, native_machine);
    // One matching part is enough: a fat file for x86-64 and ARM64 passes on an ARM64 host.
    for (const std::string &cpu : k.cpus)
        if (cpu == native_cpu)
            return {};
    return "is a module for " + cpus + ", and this host runs on " + native_cpu;
}

std::string precision_refusal(const char *path)
{
#if PD_FLOATSIZE == 64
    const char *own = "class_new64", *other = "class_new";
    const char *why = "this module is for the single-precision host; "
                      "a build without -DPD_FLOATSIZE=64 runs it";
#else
    const char *own = "class_new", *other = "class_new64";
    const char *why = "this module is for the double-precision host; "
                      "a build with -DPD_FLOATSIZE=64 runs it";
#endif
    std::string bytes;
    int error = 0;
    constexpr size_t most = 64u << 20; // far more than any module
    // An empty result makes host_load_module report the loader's own message instead.
    if (!read_start(path, most, bytes, error))
        return {};
    // A file that names both constructors, or neither, is not blamed on precision.
    return imports(bytes, other) && !imports(bytes, own) ? why : std::string();
}

} // namespace module_file

// The macOS module run on Linux: the slice for this CPU is mapped as dyld
// would map it (segments at their offsets, rebased, every bind and lazy bind
// resolved at load, then protected), the host's names are bound to the
// stand-in host and libSystem's to the C library, through the shims below
// where the two systems differ.  Only what a bundle built by lld with
// opcode fixups uses is read; anything else is refused by name.
#include "macho_loader.h"

#include "m_pd.h"

#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>

#include <string>
#include <vector>

namespace {

// Opens a module behind a handle shaped like dlopen's. macho_dlopen looks at the first four bytes:
// other formats go to dlopen, while a Mach-O file is read whole and this_slice picks the part for
// this CPU. loading::load then walks the load commands, copies the segments into one mapping, runs
// the rebase and bind opcodes through reader, sets protections, collects exports and calls the
// initializers, in that order. The resulting image serves macho_dlsym until macho_dlclose frees
// it. Failures on the way travel up as false or null, with the reason kept in last_error.
const uint32_t fat_magic = 0xcafebabe;      // big-endian on disk
const uint32_t macho_magic_64 = 0xfeedfacf; // little-endian on disk
const uint32_t cpu_x86_64 = 0x01000007;
const uint32_t cpu_arm64 = 0x0100000c;
const uint32_t mh_bundle = 8;
const uint32_t lc_symtab = 0x2;
const uint32_t lc_load_dylib = 0xc;
const uint32_t lc_segment_64 = 0x19;
const uint32_t lc_dyld_info_only = 0x80000022;
const uint32_t lc_dyld_chained_fixups = 0x80000034;
const uint32_t sg_read_only = 0x10;
const uint32_t s_mod_init_func_pointers = 0x9;

#if defined(__x86_64__)
const uint32_t this_cpu = cpu_x86_64;
#elif defined(__aarch64__)
const uint32_t this_cpu = cpu_arm64;
#else
#error "macOS modules run on x86_64 and arm64 only"
#endif

// This and the four structs after it are laid over raw file bytes, so field order and widths must
// match the format exactly. Natural alignment adds no padding: this one is 72 bytes, section_64 is
// 80 and nlist_64 is 16.
struct segment_command_64
{
    uint32_t cmd, cmdsize;
    char segname[16];
    uint64_t vmaddr, vmsize, fileoff, filesize;
    uint32_t maxprot, initprot, nsects, flags;
};

struct section_64
{
    char sectname[16], segname[16];
    uint64_t addr, size;
    uint32_t offset, align, reloff, nreloc, flags, reserved1, reserved2, reserved3;
};

struct dyld_info_command
{
    uint32_t cmd, cmdsize;
    uint32_t rebase_off, rebase_size, bind_off, bind_size;
    uint32_t weak_bind_off, weak_bind_size, lazy_bind_off, lazy_bind_size;
    uint32_t export_off, export_size;
};

struct symtab_command
{
    uint32_t cmd, cmdsize, symoff, nsyms, stroff, strsize;
};

struct nlist_64
{
    uint32_t n_strx;
    uint8_t n_type, n_sect;
    uint16_t n_desc;
    uint64_t n_value;
};

// What a handle points to. An open handle has either dl or base set, and macho_dlsym and
// macho_dlclose choose their path by that. Nothing here may point into the file buffer, which is
// gone once macho_dlopen returns; hence exports copies its names.
struct image
{
    void *dl = nullptr; // a file that was not Mach-O, opened by dlopen
    uint8_t *base = nullptr;
    size_t size = 0;
    std::vector<std::pair<std::string, uintptr_t>> exports;
};

// One string for the whole process, overwritten by each failure that is recorded.
std::string last_error;

// Returns false so that a check can record its reason and leave in one statement, as in "return
// !r.bad || fail(...)", where fail runs only if the reader went bad.
bool fail(const std::string &why)
{
    last_error = why;
    return false;
}

uint32_t big_endian(const uint8_t *p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// --- Where libSystem and glibc differ -----------------------------------

// glibc keeps its stack guard in thread storage on x86_64 and exports none.
uintptr_t stack_chk_guard = 0x2f8a5c3e9d17b604u;

// Gives the module's import of this name something to bind to. Since load resolves the lazy stream
// up front, a call arrives here only through a slot which that stream did not cover, and there is
// no target to continue to.
[[noreturn]] void stub_binder()
{
    fputs("macho loader: a lazy bind was left for dyld_stub_binder\n", stderr);
    abort();
}

#if defined(__aarch64__)
// Apple's arm64 convention passes every variadic argument in an 8-byte
// stack slot, named ones in registers.  A function of ours with eight
// register parameters finds slot 0, 1, ... as its ninth, tenth, ...
typedef uint64_t reg;

// class_new: the argument types after the first, closed by 0, are slots.
t_class *apple_class_new(t_symbol *name, t_newmethod newmethod, t_method freemethod,
    size_t size, int flags, int arg1, reg, reg,
    uint64_t s0, uint64_t s1, uint64_t s2, uint64_t s3, uint64_t s4)
{
    // Each slot is 8 bytes wide but carries an int, so the cast keeps the low half.
    int t[] = {(int)s0, (int)s1, (int)s2, (int)s3, (int)s4, 0};
    // Slots after the closing 0 hold whatever was on the stack, so all from the terminator on are
    // cleared. With arg1 = 1 and slots 2, 0, 77, 5, 9, t becomes 2, 0, 0, 0, 0, 0. If arg1 is
    // itself 0, every slot is cleared.
    for (int i = 0, done = arg1 == 0; i < 6; ++i) {
        done = done || t[i] == 0;
        if (done)
            t[i] = 0;
    }
    return class_new(name, newmethod, freemethod, size, flags, (t_atomtype)arg1,
        t[0], t[1], t[2], t[3], t[4], t[5]);
}
#endif

struct shim
{
    const char *name;
    void *address;
};

const shim shims[] = {
    {"__stack_chk_guard", &stack_chk_guard},
    {"dyld_stub_binder", reinterpret_cast<void *>(stub_binder)},
#if defined(__aarch64__)
#if PD_FLOATSIZE == 64
    {"class_new64", reinterpret_cast<void *>(apple_class_new)},
#else
    {"class_new", reinterpret_cast<void *>(apple_class_new)},
#endif
#endif
};

// A name the module imports (without Mach-O's leading '_'), bound to its
// shim, else to the stand-in host or the C library.  QUORFEL_MACHO_WITHOUT
// names a shim to leave out, to show that a run without it fails.
void *resolve(const char *name)
{
    const char *without = getenv("QUORFEL_MACHO_WITHOUT");
    // Shims are searched first, so one wins even where the process exports the same name. A shim
    // left out falls through to dlsym.
    for (const shim &s : shims)
        if (strcmp(s.name, name) == 0 && !(without && strcmp(without, name) == 0))
            return s.address;
    // Finds only names in dynamic symbol tables, so the host program has to export its functions
    // for a module to bind to them.
    return dlsym(RTLD_DEFAULT, name);
}

// --- The file ----------------------------------------------------------

struct reader
{
    const uint8_t *p, *end;
    bool bad = false;

    // Reads seven bits per byte, lowest first, until a byte with the top bit clear. The bytes e5
    // 8e 26 give 101 + (14 << 7) + (38 << 14) = 624485. Bits past 64 are dropped but their bytes
    // are still consumed; running out of input sets bad.
    uint64_t uleb()
    {
        uint64_t v = 0;
        for (int shift = 0; p < end; shift += 7) {
            uint8_t b = *p++;
            if (shift < 64)
                v |= (uint64_t)(b & 0x7f) << shift;
            if (!(b & 0x80))
                return v;
        }
        bad = true;
        return v;
    }

    // As uleb, but bit 0x40 of the last byte is the sign and is extended upwards. The single byte
    // 78 gives 120, then 120 | -128 = -8.
    int64_t sleb()
    {
        int64_t v = 0;
        int shift = 0;
        uint8_t b = 0x80;
        while (p < end && (b & 0x80)) {
            b = *p++;
            if (shift < 64)
                v |= (int64_t)(b & 0x7f) << shift;
            shift += 7;
        }
        if (b & 0x80)
            bad = true;
        else if (shift < 64 && (b & 0x40))
            v |= -((int64_t)1 << shift);
        return v;
    }

    // Returns a pointer into the file buffer, not a copy, so it is good only while that buffer
    // lives. Without a zero byte before end it sets bad and returns an empty string, never null.
    const char *cstring()
    {
        const char *s = reinterpret_cast<const char *>(p);
        while (p < end && *p)
            ++p;
        if (p == end) {
            bad = true;
            return "";
        }
        ++p;
        return s;
    }
};

struct loading
{
    const uint8_t *file;
    size_t size;
    // Indexed by the segment numbers in the opcodes, so it has to hold every segment command in
    // file order, including those with a vmsize of 0.
    std::vector<const segment_command_64 *> segments;
    // The address range the segments cover, in the file's own addresses. Starting at the extremes
    // makes low >= high the sign that no segment takes up memory.
    uint64_t low = UINT64_MAX, high = 0;
    image *img;

    // The address of a pointer-sized slot inside a segment, or null.
    uint8_t *slot(uint64_t segment, uint64_t offset)
    {
        if (segment >= segments.size() || offset + 8 > segments[segment]->vmsize)
            return nullptr;
        // File addresses become memory addresses by subtracting low and adding base: with low 0, a
        // segment at 0x4000 and offset 0x18, the slot is base + 0x4018.
        return img->base + (segments[segment]->vmaddr - low) + offset;
    }

    // Adds the distance between the linked and the mapped address to each listed pointer. Opcodes
    // up to 0x40 only change segment and offset, which carry over from one opcode to the next;
    // 0x50 to 0x80 then patch a run of slots.
    bool rebase(reader r)
    {
        uint64_t segment = 0, offset = 0;
        while (r.p < r.end && !r.bad) {
            uint8_t op = *r.p & 0xf0, imm = *r.p & 0x0f;
            ++r.p;
            uint64_t times = 0, skip = 0;
            switch (op) {
            case 0x00: return true;
            case 0x10: // type
                if (imm != 1)
                    return fail("rebase of a type other than pointer");
                continue;
            case 0x20: segment = imm; offset = r.uleb(); continue;
            case 0x30: offset += r.uleb(); continue;
            case 0x40: offset += imm * 8; continue;
            case 0x50: times = imm; break;
            case 0x60: times = r.uleb(); break;
            case 0x70: times = 1; skip = r.uleb(); break;
            case 0x80: times = r.uleb(); skip = r.uleb(); break;
            default: return fail("unknown rebase opcode");
            }
            for (uint64_t i = 0; i < times; ++i) {
                uint8_t *at = slot(segment, offset);
                if (!at)
                    return fail("rebase outside its segment");
                uint64_t v;
                memcpy(&v, at, 8);
                // With low 0 and base 0x7f0000000000, a stored 0x4010 becomes 0x7f0000004010. The
                // arithmetic is unsigned, so it also holds when low is above base.
                v += (uint64_t)(uintptr_t)img->base - low;
                memcpy(at, &v, 8);
                // The slot itself is 8 bytes and skip is the gap after it: times 3 and skip 8
                // patch offset, offset + 16 and offset + 32.
                offset += 8 + skip;
            }
        }
        return !r.bad || fail("rebase opcodes cut short");
    }

    // The bind and lazy bind streams; a lazy one has a DONE after each bind.
    bool bind(reader r, bool lazy)
    {
        // Segment, offset, addend and name persist between opcodes, so a later bind may restate
        // only what differs from the one before.
        uint64_t segment = 0, offset = 0;
        int64_t addend = 0;
        const char *name = nullptr;
        while (r.p < r.end && !r.bad) {
            uint8_t op = *r.p & 0xf0, imm = *r.p & 0x0f;
            ++r.p;
            uint64_t times = 0, skip = 0;
            switch (op) {
            case 0x00:
                // In the lazy stream DONE only separates entries. Returning at the first one would
                // leave the remaining lazy slots unbound.
                if (!lazy)
                    return true;
                continue;
            case 0x10: continue; // library ordinal: every name has one namespace here
            case 0x20: r.uleb(); continue;
            case 0x30: continue;
            case 0x40: name = r.cstring(); continue;
            case 0x50:
                if (imm != 1)
                    return fail("bind of a type other than pointer");
                continue;
            case 0x60: addend = r.sleb(); continue;
            case 0x70: segment = imm; offset = r.uleb(); continue;
            case 0x80: offset += r.uleb(); continue;
            case 0x90: times = 1; break;
            case 0xa0: times = 1; skip = r.uleb(); break;
            // Here the immediate counts pointers to skip: imm 2 makes skip 16, so offset moves on
            // by 24.
            case 0xb0: times = 1; skip = imm * 8; break;
            case 0xc0: times = r.uleb(); skip = r.uleb(); break;
            default: return fail("unknown bind opcode");
            }
            if (!name)
                return fail("bind without a name");
            // C names carry a leading '_'; dyld's own do not.
            void *target = resolve(name[0] == '_' ? name + 1 : name);
            if (!target)
                return fail(std::string("nothing here provides ") + name);
            for (uint64_t i = 0; i < times; ++i) {
                uint8_t *at = slot(segment, offset);
                if (!at)
                    return fail("bind outside its segment");
                uint64_t v = (uint64_t)(uintptr_t)target + (uint64_t)addend;
                memcpy(at, &v, 8);
                offset += 8 + skip;
            }
        }
        return !r.bad || fail("bind opcodes cut short");
    }

    reader stream(uint32_t off, uint32_t length)
    {
        // The sum is taken in 64 bits so that it cannot wrap. A range outside the slice gives an
        // empty reader already marked bad, which rebase and bind report as cut short; an absent
        // stream of length 0 is merely empty and succeeds.
        if ((uint64_t)off + length > size)
            return reader{file, file, true};
        return reader{file + off, file + off + length};
    }

    // Runs once per loading object. On failure it may leave a mapping in img, which the caller
    // releases through macho_dlclose.
    bool load()
    {
        if (size < 32)
            return fail("too short for a Mach-O header");
        uint32_t h[8];
        memcpy(h, file, sizeof h);
        if (h[0] != macho_magic_64)
            return fail("not a 64-bit Mach-O file");
        if (h[1] != this_cpu)
            return fail("a slice for another CPU");
        if (h[3] != mh_bundle)
            return fail("not a bundle (MH_BUNDLE)");
        const dyld_info_command *info = nullptr;
        const symtab_command *symtab = nullptr;
        std::vector<const section_64 *> initializers;
        const uint8_t *lc = file + 32, *lc_end = lc + h[5];
        if (h[5] > size - 32)
            return fail("load commands past the end of the file");
        for (uint32_t i = 0; i < h[4]; ++i) {
            uint32_t cmd[2];
            if (lc + 8 > lc_end)
                return fail("load commands cut short");
            memcpy(cmd, lc, 8);
            // The minimum of 8 guarantees that the walk moves forward with every command.
            if (cmd[1] < 8 || lc + cmd[1] > lc_end)
                return fail("a load command of a bad size");
            if (cmd[0] == lc_segment_64) {
                auto seg = reinterpret_cast<const segment_command_64 *>(lc);
                if (seg->fileoff + seg->filesize > size || seg->filesize > seg->vmsize)
                    return fail("a segment past the end of the file");
                segments.push_back(seg);
                if (seg->vmsize) {
                    low = seg->vmaddr < low ? seg->vmaddr : low;
                    high = seg->vmaddr + seg->vmsize > high ? seg->vmaddr + seg->vmsize : high;
                }
                // The section headers follow directly after their segment command.
                auto sect = reinterpret_cast<const section_64 *>(seg + 1);
                for (uint32_t k = 0; k < seg->nsects; ++k)
                    if ((sect[k].flags & 0xff) == s_mod_init_func_pointers)
                        initializers.push_back(&sect[k]);
            } else if (cmd[0] == lc_dyld_info_only) {
                info = reinterpret_cast<const dyld_info_command *>(lc);
            } else if (cmd[0] == lc_symtab) {
                symtab = reinterpret_cast<const symtab_command *>(lc);
            } else if (cmd[0] == lc_dyld_chained_fixups) {
                return fail("chained fixups, which this loader does not apply");
            } else if (cmd[0] == lc_load_dylib) {
                // The third word of the command is the offset of the library's name, counted from
                // the start of the command.
                const char *lib = reinterpret_cast<const char *>(lc) + reinterpret_cast<const uint32_t *>(lc)[2];
                if (strcmp(lib, "/usr/lib/libSystem.B.dylib") != 0)
                    return fail(std::string("needs ") + lib);
            }
            lc += cmd[1];
        }
        if (!info || !symtab || segments.empty() || low >= high)
            return fail("no dyld info, symbol table or segments");

        const long page = 4096;
        // Rounds up to whole pages: a span of 0x5001 becomes 0x6000.
        img->size = (size_t)((high - low + page - 1) & ~(uint64_t)(page - 1));
        // Writable at first, because the copy and the fixups below write into segments that end up
        // read-only or executable. One mapping for all segments keeps the distances between them,
        // on which the code's relative addressing depends.
        void *m = mmap(nullptr, img->size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            return fail("cannot map the segments");
        img->base = static_cast<uint8_t *>(m);
        // Where vmsize exceeds filesize, the rest stays zero from the anonymous mapping, as
        // zero-filled data needs.
        for (auto seg : segments)
            memcpy(img->base + (seg->vmaddr - low), file + seg->fileoff, seg->filesize);

        if (!rebase(stream(info->rebase_off, info->rebase_size))
            || !bind(stream(info->bind_off, info->bind_size), false)
            || !bind(stream(info->weak_bind_off, info->weak_bind_size), false)
            || !bind(stream(info->lazy_bind_off, info->lazy_bind_size), true))
            return false;

        // Has to come after the last bind, since a write into a protected segment would fault.
        // Segments flagged sg_read_only are marked writable in the file only for the fixups, so an
        // initprot of 3 becomes plain read here.
        for (auto seg : segments) {
            int prot = (seg->initprot & 1 ? PROT_READ : 0) | (seg->initprot & 4 ? PROT_EXEC : 0);
            if ((seg->initprot & 2) && !(seg->flags & sg_read_only))
                prot |= PROT_WRITE;
            if (seg->vmsize && mprotect(img->base + (seg->vmaddr - low), seg->vmsize, prot) != 0)
                return fail(std::string("cannot protect segment ") + std::string(seg->segname, strnlen(seg->segname, 16)));
        }

        if ((uint64_t)symtab->symoff + (uint64_t)symtab->nsyms * sizeof(nlist_64) > size
            || (uint64_t)symtab->stroff + symtab->strsize > size)
            return fail("symbol table past the end of the file");
        for (uint32_t i = 0; i < symtab->nsyms; ++i) {
            nlist_64 n;
            memcpy(&n, file + symtab->symoff + i * sizeof n, sizeof n);
            // The exact comparison leaves out undefined imports (0x01) and private externals
            // (0x1f).
            bool external_defined = n.n_type == 0x0f; // N_EXT and N_SECT alone
            if (!external_defined || n.n_strx >= symtab->strsize)
                continue;
            const char *s = reinterpret_cast<const char *>(file + symtab->stroff + n.n_strx);
            if (s[0] == '_' && n.n_value >= low && n.n_value < high)
                img->exports.emplace_back(s + 1, (uintptr_t)(img->base + (n.n_value - low)));
        }

        // Last of all, because initializers are module code: they need their pointers rebased,
        // their imports bound and their pages executable. The entries are read from the mapped
        // image, not the file, where they would still be unrebased.
        for (auto sect : initializers)
            for (uint64_t k = 0; k + 8 <= sect->size; k += 8) {
                void (*init)(void);
                memcpy(&init, img->base + (sect->addr - low) + k, sizeof init);
                init();
            }
        return true;
    }
};

// The slice for this CPU: the file itself or one part of a universal file.
bool this_slice(const std::vector<uint8_t> &file, size_t &offset, size_t &size)
{
    offset = 0;
    size = file.size();
    if (file.size() < 8 || big_endian(file.data()) != fat_magic)
        return true;
    uint32_t n = big_endian(file.data() + 4);
    for (uint32_t i = 0; i < n && 8 + (size_t)(i + 1) * 20 <= file.size(); ++i) {
        const uint8_t *arch = file.data() + 8 + i * 20;
        if (big_endian(arch) != this_cpu)
            continue;
        offset = big_endian(arch + 8);
        size = big_endian(arch + 12);
        if ((uint64_t)offset + size > file.size())
            return fail("a slice past the end of the universal file");
        return true;
    }
    return fail("a universal file without a slice for this CPU");
}

// A file that cannot be opened or is shorter than four bytes counts as not Mach-O, so dlopen gets
// to report the error.
bool is_macho(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (!f)
        return false;
    uint8_t m[4] = {0, 0, 0, 0};
    size_t got = fread(m, 1, 4, f);
    fclose(f);
    uint32_t le = (uint32_t)m[0] | (uint32_t)m[1] << 8 | (uint32_t)m[2] << 16 | (uint32_t)m[3] << 24;
    return got == 4 && (big_endian(m) == fat_magic || le == macho_magic_64);
}

} // namespace

void *macho_dlopen(const char *path)
{
    if (!is_macho(path)) {
        void *dl = dlopen(path, RTLD_NOW);
        if (!dl) {
            const char *e = dlerror();
            last_error = e ? e : "unknown error";
            return nullptr;
        }
        image *img = new image;
        img->dl = dl;
        return img;
    }
    std::vector<uint8_t> file;
    // If this open fails, the buffer stays empty and load rejects it as too short.
    if (FILE *f = fopen(path, "rb")) {
        uint8_t chunk[65536];
        for (size_t got; (got = fread(chunk, 1, sizeof chunk, f)) > 0;)
            file.insert(file.end(), chunk, chunk + got);
        fclose(f);
    }
    size_t offset, size;
    if (!this_slice(file, offset, size))
        return nullptr;
    image *img = new image;
    // The loading object points into file, so file has to outlive load; the image does not need it
    // afterwards.
    loading l{file.data() + offset, size, {}, UINT64_MAX, 0, img};
    if (!l.load()) {
        macho_dlclose(img);
        return nullptr;
    }
    return img;
}

// Takes names without the leading '_', as load stored them, and returns the first match. The
// handle must come from macho_dlopen and still be open.
void *macho_dlsym(void *handle, const char *name)
{
    image *img = static_cast<image *>(handle);
    if (img->dl)
        return dlsym(img->dl, name);
    for (auto &e : img->exports)
        if (e.first == name)
            return reinterpret_cast<void *>(e.second);
    return nullptr;
}

// Also cleans up after a failed load, where base is still null if the failure came before the
// mapping. Pointers obtained through macho_dlsym are dead afterwards.
void macho_dlclose(void *handle)
{
    image *img = static_cast<image *>(handle);
    if (img->dl)
        dlclose(img->dl);
    if (img->base)
        munmap(img->base, img->size);
    delete img;
}

// The pointer is valid until the next recorded failure changes the string. Reading it does not
// clear it, unlike dlerror.
const char *macho_dlerror(void)
{
    return last_error.c_str();
}

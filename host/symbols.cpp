// Host instances: each has its own symbol table and the memory its symbols
// live in, and each thread names the instance its calls go to.
#include "host_parts.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

namespace {

// FNV-1a, which also measures the text on the way.
uint64_t hash_text(const char *s, size_t *length)
{
    uint64_t h = 14695981039346656037ull;
    const char *p = s;
    for (; *p; ++p)
        h = (h ^ (unsigned char)*p) * 1099511628211ull;
    *length = p - s;
    return h;
}

// Symbols are never freed while their instance lives, so they are carved
// from large blocks: a box that sends a new name for every message makes a
// new symbol every time.  Each block begins with the address of the one
// before, so the instance can release them all at once.
struct arena
{
    static constexpr size_t block_size = 64 * 1024;
    // The link to the block before, padded so that symbols stay aligned.
    static constexpr size_t link_size =
        (sizeof(void *) + alignof(t_symbol) - 1) & ~(alignof(t_symbol) - 1);
    void *blocks = nullptr;
    char *next = nullptr;
    size_t left = 0;

    char *new_block(size_t size)
    {
        char *block = static_cast<char *>(host::allocate(link_size + size));
        *reinterpret_cast<void **>(block) = blocks;
        blocks = block;
        return block + link_size;
    }

    char *carve(size_t size)
    {
        size = (size + alignof(t_symbol) - 1) & ~(alignof(t_symbol) - 1);
        if (size > block_size / 4)
            return new_block(size);
        if (size > left) {
            next = new_block(block_size);
            left = block_size;
        }
        char *p = next;
        next += size;
        left -= size;
        return p;
    }

    void release()
    {
        while (blocks) {
            void *before = *static_cast<void **>(blocks);
            free(blocks);
            blocks = before;
        }
    }
};

// Chained through s_next; the table doubles when it holds as many symbols as
// it has buckets, which keeps chains short.
struct symbol_table
{
    t_symbol **buckets = nullptr;
    size_t mask = 0;
    size_t count = 0;

    void insert(t_symbol *sym, uint64_t hash)
    {
        t_symbol **bucket = &buckets[hash & mask];
        sym->s_next = *bucket;
        *bucket = sym;
        ++count;
    }

    void grow()
    {
        t_symbol **old = buckets;
        size_t old_size = mask + 1;
        size_t size = old ? 2 * old_size : 1024;
        buckets = static_cast<t_symbol **>(host::allocate(size * sizeof *buckets));
        mask = size - 1;
        count = 0;
        size_t length;
        for (size_t i = 0; old && i < old_size; ++i) {
            for (t_symbol *sym = old[i], *next; sym; sym = next) {
                next = sym->s_next;
                insert(sym, hash_text(sym->s_name, &length));
            }
        }
        free(old);
    }
};

} // namespace

struct _host_instance
{
    symbol_table symbols;
    arena memory;
};

namespace {

// The instance of a host that runs only one, and of every thread that has
// not named another.
t_host_instance first_instance;
// Every gensym reads it.  Programs link the host when they start and never
// open it later, so its thread-local data can take the quicker initial-exec
// model.
#if defined(__ELF__)
[[gnu::tls_model("initial-exec")]]
#endif
thread_local t_host_instance *current;

} // namespace

namespace host {

[[noreturn]] static void out_of_memory()
{
    fputs("pd: out of memory\n", stderr);
    abort();
}

void *allocate(size_t size)
{
    void *p = calloc(1, size);
    if (!p)
        out_of_memory();
    return p;
}

t_host_instance &current_instance()
{
    return current ? *current : first_instance;
}

} // namespace host

t_host_instance *host_new_instance(void)
{
    return new (host::allocate(sizeof(t_host_instance))) t_host_instance;
}

void host_set_instance(t_host_instance *instance)
{
    current = instance;
}

void host_free_instance(t_host_instance *instance)
{
    if (current == instance)
        current = nullptr;
    instance->memory.release();
    free(instance->symbols.buckets);
    free(instance);
}

t_symbol *gensym(const char *s)
{
    t_host_instance &instance = host::current_instance();
    symbol_table &symbols = instance.symbols;
    if (!symbols.buckets)
        symbols.grow();
    size_t length;
    uint64_t hash = hash_text(s, &length);
    for (t_symbol *sym = symbols.buckets[hash & symbols.mask]; sym; sym = sym->s_next)
        if (!strcmp(sym->s_name, s))
            return sym;
    if (symbols.count > symbols.mask)
        symbols.grow();
    char *block = instance.memory.carve(sizeof(t_symbol) + length + 1);
    t_symbol *sym = reinterpret_cast<t_symbol *>(block);
    char *text = block + sizeof(t_symbol);
    memcpy(text, s, length + 1);
    *sym = t_symbol{text, nullptr, nullptr};
    symbols.insert(sym, hash);
    return sym;
}

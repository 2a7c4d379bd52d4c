// Measures how deep a message goes into the stack: the module loaded into
// the stand-in host, a box made with each case's format, and every input of
// the case sent to it as a message, each on a stack of its own that is
// filled with a pattern first; the lowest byte no longer holding the pattern
// marks the depth.  The same message to a box of a class whose method does
// nothing gives the host's own part, the floor.  Prints one line a case:
// CASE DEPTH FLOOR, in bytes.  The host's float decides what reaches the
// module: in a single-precision host, a number as a float carries it.
#include "bench_cases.h"
#include "pd_host.h"

#include <stdio.h>
#include <string.h>
#include <ucontext.h>

namespace {

constexpr size_t stack_size = 256 * 1024;
constexpr unsigned char pattern = 0xa5;
alignas(64) unsigned char message_stack[stack_size];
ucontext_t caller, message;

t_pd *box;
const bench::format_case *running;
const bench::input *sent;

void send_message()
{
    if (running->type == bench::kind::text)
        pd_symbol(box, gensym(sent->text));
    else
        pd_float(box, (t_float)sent->number);
}

// The bytes of its own stack that one message used.
size_t depth_of_message(t_pd *to, const bench::format_case &c, const bench::input &in)
{
    box = to;
    running = &c;
    sent = &in;
    memset(message_stack, pattern, stack_size);
    getcontext(&message);
    message.uc_stack.ss_sp = message_stack;
    message.uc_stack.ss_size = stack_size;
    message.uc_link = &caller;
    makecontext(&message, send_message, 0);
    swapcontext(&caller, &message);
    size_t untouched = 0;
    while (untouched < stack_size && message_stack[untouched] == pattern)
        ++untouched;
    return stack_size - untouched;
}

void ignore_float(t_pd *, t_floatarg) {}
void ignore_symbol(t_pd *, t_symbol *) {}

t_class *quiet_class(const char *name)
{
    t_class *c = class_new(gensym(name), nullptr, nullptr, sizeof(t_object), CLASS_DEFAULT, A_NULL);
    class_doaddfloat(c, reinterpret_cast<t_method>(ignore_float));
    class_addsymbol(c, reinterpret_cast<t_method>(ignore_symbol));
    return c;
}

} // namespace

int main()
{
    char err[512];
    if (host_load_module(QUORFEL_MODULE_PATH, err, sizeof err)) {
        fprintf(stderr, "%s\n", err);
        return 1;
    }
    t_class *floor_class = quiet_class("stack-floor");
    t_pd *receiver = pd_new(quiet_class("stack-receiver"));
    t_pd *floor = pd_new(floor_class);
    for (unsigned i = 0; i < bench::case_count; ++i) {
        const bench::format_case &c = bench::cases()[i];
        t_pd *b = host_new_object("quorfel", 1, &c.format);
        if (!b)
            return 1;
        host_connect(reinterpret_cast<t_object *>(b)->ob_outlet, receiver);
        // Each message once before, so that the symbols it makes exist and
        // the calls it makes are bound: what is measured is the module's
        // message, not the host's first time.
        for (const bench::input &in : c.inputs)
            depth_of_message(b, c, in);
        size_t deepest = 0, floor_depth = 0;
        for (const bench::input &in : c.inputs) {
            size_t d = depth_of_message(b, c, in), f = depth_of_message(floor, c, in);
            deepest = d > deepest ? d : deepest;
            floor_depth = f > floor_depth ? f : floor_depth;
        }
        printf("%s %zu %zu\n", c.id, deepest, floor_depth);
        host_free_object(b);
    }
    host_free_object(floor);
    host_free_object(receiver);
    return 0;
}

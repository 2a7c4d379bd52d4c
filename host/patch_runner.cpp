// Running a patch file: boxes become instances in the stand-in host, message
// boxes become small senders, and print boxes write what they receive.
#include "patch_runner.h"

#include "message_paths.h"
#include "patch_boxes.h"
#include "patch_file.h"
#include "pd_host.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Larger files are not patches anyone wrote; refusing them keeps a stray
// argument from filling memory.
constexpr size_t max_patch_bytes = 64u << 20;

struct printer
{
    t_object obj;
    t_symbol *label;
};

t_class *printer_class;

void *printer_new(t_symbol *label)
{
    printer *x = reinterpret_cast<printer *>(pd_new(printer_class));
    x->label = *label->s_name ? label : gensym("print");
    return x;
}

void printer_float(printer *x, t_floatarg f)
{
    printf("%s: %g\n", x->label->s_name, (double)f);
}

void printer_symbol(printer *x, t_symbol *s)
{
    printf("%s: symbol %s\n", x->label->s_name, s->s_name);
}

void make_printer_class()
{
    printer_class = class_new(gensym("print"), reinterpret_cast<t_newmethod>(reinterpret_cast<t_method>(printer_new)),
        nullptr, sizeof(printer), CLASS_DEFAULT, A_DEFSYM, A_NULL);
    class_doaddfloat(printer_class, reinterpret_cast<t_method>(printer_float));
    class_addsymbol(printer_class, reinterpret_cast<t_method>(printer_symbol));
}

void refuse(const char *path, const patch::connection &k, const char *why)
{
    fprintf(stderr, "quorfel-run: %s:%d: cannot connect %zu %zu to %zu %zu: %s\n",
        path, k.line, k.source, k.outlet, k.sink, k.inlet, why);
}

bool read_file(const char *path, std::string &text)
{
    FILE *f = fopen(path, "rb");
    if (!f) {
        fprintf(stderr, "quorfel-run: %s: cannot open: %s\n", path, strerror(errno));
        return false;
    }
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= max_patch_bytes)
        text.append(buf, n);
    bool failed = ferror(f);
    int why = errno;
    fclose(f);
    if (failed) {
        fprintf(stderr, "quorfel-run: %s: cannot read: %s\n", path, strerror(why));
        return false;
    }
    if (text.size() > max_patch_bytes) {
        fprintf(stderr, "quorfel-run: %s: larger than %zu bytes, not a patch\n", path, max_patch_bytes);
        return false;
    }
    return true;
}

} // namespace

int run_patch(const char *path)
{
    std::string text;
    if (!read_file(path, text))
        return 2;
    patch::file file;
    patch::error err;
    if (!patch::parse(text, file, err)) {
        fprintf(stderr, "quorfel-run: %s:%d: %s\n", path, err.line, err.message.c_str());
        return 2;
    }

    make_printer_class();

    // One instance per box that does something here; null for the rest.
    std::vector<std::vector<t_pd *>> instances(file.canvases.size());
    // Boxes that exist but are not run (atoms, subpatches, objects that could
    // not be created): their connections are dropped without a word, as the
    // boxes have been reported already or cannot pass messages here.
    std::vector<std::vector<bool>> inert(file.canvases.size());
    bool all_created = true;
    for (size_t c = 0; c < file.canvases.size(); c++) {
        for (const patch::box &b : file.canvases[c].boxes) {
            t_pd *x = nullptr;
            bool quiet = true;
            if (b.kind == patch::box::object && !b.atoms.empty()) {
                x = patch::object_box_new(b.atoms);
                all_created = all_created && x;
            } else if (b.kind == patch::box::message) {
                x = patch::message_box_new(&b.atoms);
            } else if (b.kind == patch::box::comment) {
                quiet = false; // a comment has no inlets or outlets to connect
            }
            instances[c].push_back(x);
            inert[c].push_back(!x && quiet);
        }
    }

    // Connections are checked for loops and depth before any is made, and
    // refusals reported in file order.  Boxes are numbered across canvases.
    struct wire
    {
        const patch::connection *k;
        t_outlet *out; // null when there is no such outlet or inlet
        t_pd *to;
    };
    std::vector<wire> wires;
    std::vector<patch::edge> edges;
    size_t first_box = 0;
    for (size_t c = 0; c < file.canvases.size(); c++) {
        const patch::canvas &canvas = file.canvases[c];
        size_t n = canvas.boxes.size();
        for (const patch::connection &k : canvas.connections) {
            if (k.source < n && k.sink < n && (inert[c][k.source] || inert[c][k.sink]))
                continue;
            t_pd *from = k.source < n ? instances[c][k.source] : nullptr;
            t_pd *to = k.sink < n ? instances[c][k.sink] : nullptr;
            // Every class here has one inlet.
            t_outlet *out = from && to && k.inlet == 0
                ? host_outlet(reinterpret_cast<t_object *>(from), (int)k.outlet) : nullptr;
            wires.push_back(wire{&k, out, to});
            if (out)
                edges.push_back(patch::edge{first_box + k.source, first_box + k.sink});
        }
        first_box += n;
    }
    std::vector<patch::verdict> verdicts = patch::check_paths(first_box, edges);
    size_t e = 0;
    // A refused wire leaves the patch other than written, as a box that
    // could not be created does: the run goes on, and says so at the end.
    bool all_connected = true;
    for (const wire &w : wires) {
        patch::verdict v = w.out ? verdicts[e++] : patch::verdict::keep;
        all_connected = all_connected && w.out && v == patch::verdict::keep;
        if (!w.out)
            refuse(path, *w.k, "there is no such outlet or inlet");
        else if (v == patch::verdict::keep)
            host_connect(w.out, w.to);
        else if (v == patch::verdict::closes_loop)
            refuse(path, *w.k, "it would close a loop");
        else if (v == patch::verdict::too_deep)
            refuse(path, *w.k, "the chain of boxes would be too long");
        else
            refuse(path, *w.k, "messages would reach a box by too many paths");
    }

    for (const patch::box_ref &r : file.messages)
        patch::message_box_click(instances[r.canvas][r.box]);

    for (std::vector<t_pd *> &canvas : instances)
        for (t_pd *x : canvas)
            if (x)
                host_free_object(x);
    return all_created && all_connected ? 0 : 1;
}

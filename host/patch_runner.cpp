// Running a patch file: boxes become instances in the stand-in host, message
// boxes become small senders, and print boxes write what they receive.
#include "patch_runner.h"

#include "message_paths.h"
#include "patch_file.h"
#include "pd_host.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

// Larger files are not patches anyone wrote; refusing them keeps a stray
// argument from filling memory.
constexpr size_t max_patch_bytes = 64u << 20;

// The classes that a patch may hold besides the module's own.
constexpr const char *runnable_classes[] = {"quorfel", "print"};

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

// A message box is an object of its own whose one outlet sends its contents,
// when it is clicked and whenever a number or symbol reaches it.  Dollar
// arguments are sent as the text they are, not replaced.
struct message_box
{
    t_object obj;
    const std::vector<patch::atom> *contents;
};

t_class *message_box_class;

std::string number_text(double v)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string atom_text(const patch::atom &a)
{
    return a.kind == patch::atom::number ? number_text(a.value) : a.text;
}

// Box texts go into one-line reports whatever bytes they hold.
std::string one_line(const std::vector<patch::atom> &atoms)
{
    std::string s;
    for (const patch::atom &a : atoms) {
        if (!s.empty())
            s += ' ';
        for (char c : atom_text(a))
            s += ((unsigned char)c < 0x20 || c == 0x7f) ? '?' : c;
    }
    return s;
}

t_host_arg host_arg(const patch::atom &a)
{
    return a.kind == patch::atom::number ? t_host_arg{A_FLOAT, (t_float)a.value, nullptr}
                                         : t_host_arg{A_SYMBOL, 0, gensym(a.text.c_str())};
}

// A message whose first atom is a number is a list; otherwise its first
// atom is the selector.
void deliver(t_outlet *out, const std::vector<patch::atom> &m)
{
    std::vector<t_host_arg> args;
    for (const patch::atom &a : m)
        args.push_back(host_arg(a));
    bool list = m[0].kind == patch::atom::number;
    int argc = (int)args.size();
    for (t_outconnect *oc = out->o_connections; oc; oc = oc->oc_next) {
        if (list)
            host_list(oc->oc_to, argc, args.data());
        else
            host_message_with(oc->oc_to, args[0].a_symbol, argc - 1, args.data() + 1);
    }
}

// Commas separate the messages a box sends; after a semicolon, each message
// begins with the name of a receiver, and the stand-in host has none.
void click(t_object *box, const std::vector<patch::atom> &contents)
{
    bool to_receiver = false;
    std::vector<patch::atom> m;
    auto send = [&] {
        if (m.empty())
            return;
        if (to_receiver)
            fprintf(stderr, "%s: no such object\n", one_line({m[0]}).c_str());
        else
            deliver(box->ob_outlet, m);
        m.clear();
    };
    for (const patch::atom &a : contents) {
        if (a.kind == patch::atom::comma || a.kind == patch::atom::semicolon) {
            send();
            to_receiver = to_receiver || a.kind == patch::atom::semicolon;
        } else {
            m.push_back(a);
        }
    }
    send();
}

void message_box_float(message_box *x, t_floatarg)
{
    click(&x->obj, *x->contents);
}

void message_box_symbol(message_box *x, t_symbol *)
{
    click(&x->obj, *x->contents);
}

void make_message_box_class()
{
    message_box_class = class_new(gensym("message"), nullptr, nullptr, sizeof(message_box),
        CLASS_DEFAULT, A_NULL);
    class_doaddfloat(message_box_class, reinterpret_cast<t_method>(message_box_float));
    class_addsymbol(message_box_class, reinterpret_cast<t_method>(message_box_symbol));
}

bool runnable(const std::string &name)
{
    for (const char *c : runnable_classes)
        if (name == c)
            return true;
    return false;
}

t_pd *create_object(const std::vector<patch::atom> &atoms)
{
    const patch::atom &name = atoms[0];
    t_class *c = name.kind == patch::atom::symbol && runnable(name.text)
        ? host_find_class(name.text.c_str()) : nullptr;
    t_pd *x = nullptr;
    if (c && atoms.size() - 1 <= HOST_MAXARGS) {
        t_host_arg args[HOST_MAXARGS];
        for (size_t i = 1; i < atoms.size(); i++)
            args[i - 1] = host_arg(atoms[i]);
        x = host_construct(c, (int)atoms.size() - 1, args);
    }
    if (!x)
        fprintf(stderr, "%s ... couldn't create\n", one_line(atoms).c_str());
    return x;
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
        fprintf(stderr, "quorfel-run: %s: cannot open\n", path);
        return false;
    }
    char buf[1 << 16];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0 && text.size() <= max_patch_bytes)
        text.append(buf, n);
    bool failed = ferror(f);
    fclose(f);
    if (failed) {
        fprintf(stderr, "quorfel-run: %s: cannot read\n", path);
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
    make_message_box_class();

    // One instance per box that does something here; null for the rest.
    std::vector<std::vector<t_pd *>> instances(file.canvases.size());
    // Boxes that exist but are not run (atoms, subpatches, objects that could
    // not be created): their connections are dropped without a word, as the
    // boxes have been reported already or cannot pass messages here.
    std::vector<std::vector<bool>> inert(file.canvases.size());
    for (size_t c = 0; c < file.canvases.size(); c++) {
        for (const patch::box &b : file.canvases[c].boxes) {
            t_pd *x = nullptr;
            bool quiet = true;
            if (b.kind == patch::box::object && !b.atoms.empty()) {
                x = create_object(b.atoms);
            } else if (b.kind == patch::box::message) {
                x = pd_new(message_box_class);
                reinterpret_cast<message_box *>(x)->contents = &b.atoms;
                outlet_new(reinterpret_cast<t_object *>(x), nullptr);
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
    for (const wire &w : wires) {
        patch::verdict v = w.out ? verdicts[e++] : patch::verdict::keep;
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
        click(reinterpret_cast<t_object *>(instances[r.canvas][r.box]),
            file.canvases[r.canvas].boxes[r.box].atoms);

    for (std::vector<t_pd *> &canvas : instances)
        for (t_pd *x : canvas)
            if (x)
                host_free_object(x);
    return 0;
}

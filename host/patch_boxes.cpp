// Object and message boxes made from a box's atoms.
#include "patch_boxes.h"

#include <stdio.h>

namespace patch {
namespace {

// The classes that a patch may hold besides the module's own.
constexpr const char *runnable_classes[] = {"quorfel", "print"};

std::string number_text(double v)
{
    char buf[64];
    snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A number atom carries its value and no text, so its text is made here, with %g's six significant
// digits: 1234567 shows as 1.23457e+06.
std::string atom_text(const atom &a)
{
    return a.kind == atom::number ? number_text(a.value) : a.text;
}

// A comma or semicolon keeps a type of its own, which no creation argument
// takes.
t_host_arg host_arg(const atom &a)
{
    switch (a.kind) {
    case atom::number:
        return t_host_arg{A_FLOAT, (t_float)a.value, nullptr};
    case atom::comma:
        return t_host_arg{A_COMMA, 0, nullptr};
    case atom::semicolon:
        return t_host_arg{A_SEMI, 0, nullptr};
    default:
        return t_host_arg{A_SYMBOL, 0, gensym(a.text.c_str())};
    }
}

bool runnable(const std::string &name)
{
    for (const char *c : runnable_classes)
        if (name == c)
            return true;
    return false;
}

// obj must stay the first member: the t_pd pointer that pd_new returns is cast both to message_box
// and to t_object.
struct message_box
{
    t_object obj;
    const std::vector<atom> *contents;
};

t_class *message_box_class;

// m must not be empty, since its first atom decides the route. click guarantees that and strips
// commas and semicolons, so a first atom that is not a number is a symbol and serves as the
// selector.
void deliver(t_outlet *out, const std::vector<atom> &m)
{
    std::vector<t_host_arg> args;
    for (const atom &a : m)
        args.push_back(host_arg(a));
    bool list = m[0].kind == atom::number;
    int argc = (int)args.size();
    for (t_outconnect *oc = out->o_connections; oc; oc = oc->oc_next) {
        if (list)
            host_list(oc->oc_to, argc, args.data());
        else
            host_message_with(oc->oc_to, args[0].a_symbol, argc - 1, args.data() + 1);
    }
}

void click(message_box *x)
{
    // Once set by a semicolon this stays set for the rest of the contents. "1, 2; foo bar"
    // delivers 1, then 2, then reports "foo: no such object".
    bool to_receiver = false;
    std::vector<atom> m;
    auto send = [&] {
        if (m.empty())
            return;
        if (to_receiver)
            fprintf(stderr, "%s: no such object\n", one_line({m[0]}).c_str());
        else
            deliver(x->obj.ob_outlet, m);
        m.clear();
    };
    // The contents are walked in place while messages go out, so nothing reached by a delivery may
    // change them before the click ends.
    for (const atom &a : *x->contents) {
        if (a.kind == atom::comma || a.kind == atom::semicolon) {
            send();
            to_receiver = to_receiver || a.kind == atom::semicolon;
        } else {
            m.push_back(a);
        }
    }
    send();
}

// The incoming value is ignored; its arrival only triggers the click.
void message_box_float(message_box *x, t_floatarg)
{
    click(x);
}

void message_box_symbol(message_box *x, t_symbol *)
{
    click(x);
}

} // namespace

std::string one_line(const std::vector<atom> &atoms)
{
    std::string s;
    for (const atom &a : atoms) {
        if (!s.empty())
            s += ' ';
        // Control characters become '?', so a line break inside an atom cannot split the report.
        for (char c : atom_text(a))
            s += ((unsigned char)c < 0x20 || c == 0x7f) ? '?' : c;
    }
    return s;
}

t_pd *object_box_new(const std::vector<atom> &atoms)
{
    const atom &name = atoms[0];
    // A first atom that is a number, or a name outside runnable_classes, leaves c null and ends in
    // the same report as a failed construction.
    t_class *c = name.kind == atom::symbol && runnable(name.text)
        ? host_find_class(name.text.c_str()) : nullptr;
    t_pd *x = nullptr;
    // The count is checked before the fixed array is filled. atoms must hold at least the name, or
    // the subtraction would wrap.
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

t_pd *message_box_new(const std::vector<atom> *contents)
{
    // The class is registered with the first message box and shared by later ones. It has no
    // constructor, as boxes are made with pd_new and filled in below.
    if (!message_box_class) {
        message_box_class = class_new(gensym("message"), nullptr, nullptr, sizeof(message_box),
            CLASS_DEFAULT, A_NULL);
        class_doaddfloat(message_box_class, reinterpret_cast<t_method>(message_box_float));
        class_addsymbol(message_box_class, reinterpret_cast<t_method>(message_box_symbol));
    }
    t_pd *x = pd_new(message_box_class);
    reinterpret_cast<message_box *>(x)->contents = contents;
    // click sends through the first outlet, so the box needs this one before it is clicked.
    outlet_new(reinterpret_cast<t_object *>(x), nullptr);
    return x;
}

void message_box_click(t_pd *box)
{
    click(reinterpret_cast<message_box *>(box));
}

} // namespace patch

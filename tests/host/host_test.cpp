// The built module loaded into the stand-in host, its boxes driven the way a
// patch drives them, and the host's own bookkeeping that those results rest on.
#include "pd_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads the module under test once per process and hands out its class. Tests call this first,
// because new_quorfel looks the class up by name and needs the module loaded.
t_class *quorfel_class()
{
    static t_class *c = [] {
        char err[512] = "";
        // A failed load is reported with ADD_FAILURE, since the ASSERT macros return void and
        // cannot be used in a lambda that returns a value. The lookup still runs, and callers stop
        // on a null class.
        if (host_load_module(QUORFEL_MODULE_PATH, err, sizeof err))
            ADD_FAILURE() << err;
        return host_find_class("quorfel");
    }();
    return c;
}

// A receiver that keeps every symbol it is sent, as any module's class would.
struct capture
{
    // Must stay the first member: the t_pd pointer that pd_new returns is cast straight to
    // capture.
    t_object obj;
    // A pointer, not a vector: pd_new makes the object from the size given to class_new, so no C++
    // constructor would run for a vector held here. The vector belongs to the receiver.
    std::vector<t_symbol *> *got;
};

t_class *capture_class()
{
    static t_class *c = [] {
        t_class *c = class_new(gensym("capture"), nullptr, nullptr,
            sizeof(capture), CLASS_DEFAULT, A_NULL);
        // The unary plus turns the captureless lambda into a plain function pointer, which
        // reinterpret_cast needs. Symbol is the only method added, so a float sent here has no
        // method to go to.
        class_addsymbol(c, reinterpret_cast<t_method>(+[](capture *x, t_symbol *s) {
            x->got->push_back(s);
        }));
        return c;
    }();
    return c;
}

// Owns one capture object and the list it fills. The object holds the address of this struct's own
// vector, so a receiver must stay where it was made and must not be copied.
struct receiver
{
    std::vector<t_symbol *> got;
    t_pd *pd = pd_new(capture_class());

    receiver() { reinterpret_cast<capture *>(pd)->got = &got; }
    ~receiver() { host_free_object(pd); }
};

// A box, freed before the receivers declared ahead of it.
struct box
{
    t_pd *pd;

    // Accepts null, so that a test can wrap a failed creation and then stop with ASSERT_NE; the
    // destructor skips it.
    explicit box(t_pd *x) : pd(x) {}
    ~box()
    {
        if (pd)
            host_free_object(pd);
    }
    t_object *object() const { return reinterpret_cast<t_object *>(pd); }
    // Connects the first outlet. It dereferences pd, so the test must have checked pd for null
    // before.
    void connect(receiver &r) const { host_connect(object()->ob_outlet, r.pd); }
};

// Makes a box from one creation word, the way box text would. An empty format still counts as one
// word, which differs from a box with no argument.
t_pd *new_quorfel(const char *format)
{
    return host_new_object("quorfel", 1, &format);
}

// One message to send, as table data. Only number reads value; text and selector read word.
struct message
{
    enum { number, text, selector } kind;
    t_float value;
    const char *word;
};

// Short builders for the tables: F is a float message, S a symbol message, M a bare selector
// without arguments.
message F(t_float f) { return {message::number, f, nullptr}; }
message S(const char *s) { return {message::text, 0, s}; }
message M(const char *s) { return {message::selector, 0, s}; }

// Delivers a message by its kind. A selector goes through host_message with nothing after it, so
// M("float") reaches the float method with no value given, and the table below expects "file.0"
// from it.
void send(t_pd *x, const message &m)
{
    switch (m.kind) {
    case message::number: pd_float(x, m.value); break;
    case message::text: pd_symbol(x, gensym(m.word)); break;
    case message::selector: host_message(x, gensym(m.word)); break;
    }
}

// Copies out the symbols' texts, so that a failed comparison prints words, not addresses.
std::vector<std::string> texts(const std::vector<t_symbol *> &symbols)
{
    std::vector<std::string> out;
    for (t_symbol *s : symbols)
        out.push_back(s->s_name);
    return out;
}

TEST(QuorfelModule, RegistersOneClassTakingAnOptionalFormat)
{
    t_class *c = quorfel_class();
    ASSERT_NE(c, nullptr);
    // Mirrors the layout expected of the module's object, a t_object and one symbol pointer. Only
    // its size is used, so a field added to the module's object that changes the size fails here.
    struct instance
    {
        t_object obj;
        t_symbol *format;
    };
    EXPECT_EQ(c->c_name, gensym("quorfel"));
    EXPECT_NE(c->c_new, nullptr);
    EXPECT_EQ(c->c_free, nullptr);
    EXPECT_EQ(c->c_size, sizeof(instance));
    EXPECT_EQ(c->c_flags, 0);
    // Fatal on a mismatch, because the next lines index c_args by this count: one optional symbol,
    // then the A_NULL that ends the list.
    ASSERT_EQ(c->c_nargs, 1);
    EXPECT_EQ(c->c_args[0], A_DEFSYM);
    EXPECT_EQ(c->c_args[1], A_NULL);
    EXPECT_NE(c->c_float, nullptr);
    EXPECT_NE(c->c_symbol, nullptr);
}

TEST(QuorfelModule, BoxHasOneSymbolOutletAndNoInlet)
{
    ASSERT_NE(quorfel_class(), nullptr);
    box b(new_quorfel("file.%d"));
    ASSERT_NE(b.pd, nullptr);
    // The first word of any Pd object is its class pointer, so dereferencing the t_pd gives the
    // class.
    EXPECT_EQ(*b.pd, quorfel_class());
    ASSERT_EQ(host_count_outlets(b.object()), 1);
    t_outlet *o = host_outlet(b.object(), 0);
    EXPECT_EQ(o->o_type, gensym("symbol"));
    EXPECT_EQ(o->o_owner, b.object());
    // Messages go to the object itself, as send does; ob_inlet would list only extra inlets.
    EXPECT_EQ(b.object()->ob_inlet, nullptr);
}

TEST(QuorfelModule, SendsOneSymbolPerMessage)
{
    ASSERT_NE(quorfel_class(), nullptr);
    struct row
    {
        // The same format can meet either message: an empty one gives the empty symbol for a float
        // and for a symbol alike. M("symbol") carries no text, so "%s.wav" leaves ".wav".
        const char *format;
        message in;
        const char *out;
    } rows[] = {
        {"file.%d", F(3), "file.3"},
        {"%s.wav", S("kick"), "kick.wav"},
        {"%x", F(255), "ff"},
        {"", F(3), ""},
        {"", S("kick"), ""},
        {"file.%d", M("float"), "file.0"},
        {"%s.wav", M("symbol"), ".wav"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(std::string("format '") + r.format + "', expecting '" + r.out + "'");
        // A new receiver and box for each row, so that the count below covers one message only.
        // The receiver comes first because the box, destroyed first, is connected to it.
        receiver out;
        box b(new_quorfel(r.format));
        ASSERT_NE(b.pd, nullptr);
        b.connect(out);
        send(b.pd, r.in);
        ASSERT_EQ(out.got.size(), 1u);
        // Comparing pointers is enough: within an instance gensym gives one symbol for one text.
        EXPECT_EQ(out.got[0], gensym(r.out));
    }
}

TEST(QuorfelModule, SymbolWithoutTextGivesNumberedFiles)
{
    ASSERT_NE(quorfel_class(), nullptr);
    // A symbol whose s_name is null cannot be written as a creation word, so it is passed as a
    // typed argument through host_construct. It is declared before the box and so outlives it.
    t_symbol nameless = {nullptr, nullptr, nullptr};
    t_host_arg arg = {A_SYMBOL, 0, &nameless};
    receiver out;
    box b(host_construct(quorfel_class(), 1, &arg));
    ASSERT_NE(b.pd, nullptr);
    b.connect(out);
    pd_float(b.pd, 3);
    pd_float(b.pd, 4);
    // The box falls back to numbering: 3 gives "file.3" and 4 gives "file.4".
    EXPECT_EQ(texts(out.got), (std::vector<std::string>{"file.3", "file.4"}));
}

TEST(QuorfelModule, BoxWithoutArgumentSendsTheEmptySymbol)
{
    ASSERT_NE(quorfel_class(), nullptr);
    receiver out;
    box b(host_new_object("quorfel", 0, nullptr));
    ASSERT_NE(b.pd, nullptr);
    b.connect(out);
    pd_float(b.pd, 1);
    pd_symbol(b.pd, gensym("kick"));
    pd_float(b.pd, -2.5);
    t_symbol *empty = gensym("");
    EXPECT_STREQ(empty->s_name, "");
    // Three messages, three sends: the box still answers each one, with the instance's own empty
    // symbol and not with null.
    EXPECT_EQ(out.got, (std::vector<t_symbol *>{empty, empty, empty}));
}

TEST(QuorfelModule, BoxesSideBySideKeepTheirOwnFormats)
{
    ASSERT_NE(quorfel_class(), nullptr);
    receiver numbered, named;
    box a(new_quorfel("file.%d"));
    box b(new_quorfel("%s.wav"));
    ASSERT_NE(a.pd, nullptr);
    ASSERT_NE(b.pd, nullptr);
    a.connect(numbered);
    b.connect(named);
    // The messages alternate between the boxes, so a format or result shared between them would
    // show up in the other's list.
    pd_float(a.pd, 1);
    pd_symbol(b.pd, gensym("kick"));
    pd_float(a.pd, 2);
    pd_symbol(b.pd, gensym("snare"));
    EXPECT_EQ(texts(numbered.got), (std::vector<std::string>{"file.1", "file.2"}));
    EXPECT_EQ(texts(named.got), (std::vector<std::string>{"kick.wav", "snare.wav"}));
}

TEST(QuorfelModule, OutletReachesEveryConnectedReceiver)
{
    ASSERT_NE(quorfel_class(), nullptr);
    receiver first, second;
    box b(new_quorfel("file.%d"));
    ASSERT_NE(b.pd, nullptr);
    b.connect(first);
    b.connect(second);
    pd_float(b.pd, 7);
    EXPECT_EQ(first.got, (std::vector<t_symbol *>{gensym("file.7")}));
    EXPECT_EQ(second.got, first.got);
}

TEST(QuorfelModule, ReportsMessagesWithoutAMethod)
{
    ASSERT_NE(quorfel_class(), nullptr);
    struct row
    {
        // True sends the message to an unconnected receiver, whose class has no float method; this
        // shows that the report names the class that was addressed.
        bool to_receiver;
        message in;
        const char *line;
    } rows[] = {
        {false, M("bang"), "quorfel: no method for 'bang'\n"},
        // An empty list acts as bang.
        {false, M("list"), "quorfel: no method for 'bang'\n"},
        {false, M("kick"), "quorfel: no method for 'kick'\n"},
        {true, F(1), "capture: no method for 'float'\n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.line);
        receiver out, target;
        box b(new_quorfel("file.%d"));
        ASSERT_NE(b.pd, nullptr);
        b.connect(out);
        // Capturing starts after the objects are made and connected, so the text compared comes
        // from the one message alone.
        testing::internal::CaptureStderr();
        send(r.to_receiver ? target.pd : b.pd, r.in);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), r.line);
        EXPECT_TRUE(out.got.empty());
        EXPECT_TRUE(target.got.empty());
    }
}

TEST(QuorfelModule, RefusesMoreThanOneCreationWord)
{
    ASSERT_NE(quorfel_class(), nullptr);
    const char *words[] = {"file.%d", "extra"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(host_new_object("quorfel", 2, words), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
        "quorfel: too many arguments (at most 1)\n");
}

// A file holding the given bytes, for headers of modules built elsewhere.
std::string file_of(const char *name, const std::string &bytes)
{
    // TempDir ends in a path separator, so the name is simply appended. An older file of that name
    // is overwritten.
    std::string path = testing::TempDir() + name;
    FILE *f = fopen(path.c_str(), "wb");
    // Not fatal, because ASSERT cannot be used in a function returning a value; the check below
    // keeps a null file from being written to.
    EXPECT_NE(f, nullptr) << path;
    if (f) {
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
    }
    return path;
}

// The first bytes of a module of each kind: the header fields that name the
// system and the CPU, zeros elsewhere.
std::string elf_header(unsigned char machine)
{
    // 64 bytes is the size of a 64-bit ELF header. After the magic, 2 means 64-bit and 1
    // little-endian. The literal is split after \x7f because the E would otherwise be read as
    // another hex digit.
    std::string h(64, '\0');
    h.replace(0, 6, "\x7f" "ELF\x02\x01");
    // Low byte of the 16-bit machine field at offset 18; the high byte stays zero, so only machine
    // numbers below 256 can be made, such as 183 for ARM64.
    h[18] = (char)machine;
    return h;
}

std::string pe_header(unsigned char machine_low, unsigned char machine_high)
{
    std::string h(0x100, '\0');
    h.replace(0, 2, "MZ");
    // The field at 0x3c gives the offset of the PE signature, here 0x40. The machine field follows
    // the four signature bytes, low byte first: 0x64, 0x86 reads as 0x8664, x86-64.
    h[0x3c] = 0x40;
    // The explicit length keeps the two zero bytes, which a plain C string would lose.
    h.replace(0x40, 4, std::string("PE\0\0", 4));
    h[0x44] = (char)machine_low;
    h[0x45] = (char)machine_high;
    return h;
}

TEST(HostLoading, SaysWhatIsWrongWithTheFile)
{
    const std::string missing = "/nonexistent/dir/quorfel.pd_linux";
    const std::string folder = testing::TempDir();
    // The rows for other systems and CPUs are compiled only on x86-64 Linux, because the messages
    // name the host. In the universal row the count is 2, and each 20-byte entry is a CPU type
    // followed by 16 zero bytes.
    struct row
    {
        std::string path;
        std::string message; // what follows "PATH: "
    } rows[] = {
        {missing, "cannot open: No such file or directory"},
        {folder, "is a folder, not a module file"},
        {NOT_A_MODULE_PATH, "is text, not a loadable module"},
        {file_of("empty", ""), "is empty, not a loadable module"},
        // A Java class file begins as a fat Mach-O file does.
        {file_of("java.class", std::string("\xca\xfe\xba\xbe\0\0\0\x34\0\0", 10)),
            "is not a loadable module"},
        {NOSETUP_MODULE_PATH, "no function nosetup_setup"},
        {NOCLASS_MODULE_PATH, "noclass_setup registered no class"},
#if defined(__linux__) && defined(__x86_64__)
        {file_of("arm64.so", elf_header(183)), "is a module for ARM64, and this host runs on x86-64"},
        {file_of("armhf.so", elf_header(40)), "is a module for 32-bit ARM, and this host runs on x86-64"},
        {file_of("sparc.so", elf_header(43)),
            "is a module for machine type 43, and this host runs on x86-64"},
        {file_of("win64.dll", pe_header(0x64, 0x86)),
            "is a module for Windows (x86-64), and this host loads Linux modules"},
        {file_of("win32.dll", pe_header(0x4c, 0x01)),
            "is a module for Windows (i386), and this host loads Linux modules"},
        {file_of("mac.pd_darwin", std::string("\xcf\xfa\xed\xfe\x0c\0\0\x01", 8) + std::string(24, '\0')),
            "is a module for macOS (ARM64), and this host loads Linux modules"},
        {file_of("universal.pd_darwin",
             std::string("\xca\xfe\xba\xbe\0\0\0\x02" "\x01\0\0\x07", 12) + std::string(16, '\0')
                 + std::string("\x01\0\0\x0c", 4) + std::string(16, '\0')),
            "is a module for macOS (x86-64 and ARM64), and this host loads Linux modules"},
#endif
#ifdef OTHER_PRECISION_MODULE_PATH
#if PD_FLOATSIZE == 64
        {OTHER_PRECISION_MODULE_PATH,
            "this module is for the single-precision host; a build without -DPD_FLOATSIZE=64 runs it"},
#else
        {OTHER_PRECISION_MODULE_PATH,
            "this module is for the double-precision host; a build with -DPD_FLOATSIZE=64 runs it"},
#endif
#endif
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.path);
        char err[512] = "";
        EXPECT_NE(host_load_module(r.path.c_str(), err, sizeof err), 0);
        // Compares the whole message, so the path must lead it exactly as it was passed in.
        EXPECT_EQ(std::string(err), r.path + ": " + r.message);
    }
}

// The constructor's record of what it was handed.
struct probe_args
{
    t_float f1;
    t_symbol *s1;
    t_float f2;
    t_symbol *s2;
};
// Global because the constructor is a captureless lambda and has no other way to hand its
// arguments to the test.
probe_args probed;

TEST(HostObjects, HandsCreationWordsOverInTheirTypes)
{
    // Static, so that the captureless lambda may name it and the class is registered once. The
    // lambda reads it only when an object is made, after the initialisation is done.
    static t_class *probe = class_new(gensym("probe"),
        reinterpret_cast<t_newmethod>(reinterpret_cast<t_method>(
            +[](t_floatarg f1, t_symbol *s1, t_floatarg f2, t_symbol *s2) -> void * {
                probed = {f1, s1, f2, s2};
                return pd_new(probe);
            })),
        nullptr, sizeof(t_object), CLASS_DEFAULT, A_FLOAT, A_SYMBOL, A_DEFFLOAT,
        A_DEFSYM, A_NULL);
    ASSERT_NE(probe, nullptr);
    struct row
    {
        // Words are converted by the declared type of their place, not by their look: "7" in
        // second place arrives as the symbol "7". Words left out at the end take the defaults, 0
        // and the empty symbol; the first two places have none.
        std::vector<const char *> words;
        probe_args expected;
        const char *error; // null when the object is made
    } rows[] = {
        {{"1.5", "a"}, {1.5, gensym("a"), 0, gensym("")}, nullptr},
        {{"-2", "7", "1e3", "b"}, {-2, gensym("7"), 1000, gensym("b")}, nullptr},
        {{"+.5", "", ".25"}, {0.5, gensym(""), 0.25, gensym("")}, nullptr},
        {{"1"}, {}, "probe: argument 2 is missing\n"},
        {{"0x10", "a"}, {}, "probe: argument 1 must be a number, not '0x10'\n"},
        {{"1", "a", "inf"}, {}, "probe: argument 3 must be a number, not 'inf'\n"},
        {{"1", "a", "2", "b", "c"}, {}, "probe: too many arguments (at most 4)\n"},
    };
    for (const row &r : rows) {
        SCOPED_TRACE(r.words.empty() ? "" : r.words[0]);
        // Cleared for each row, so that values from an earlier object cannot pass for this one's.
        probed = {};
        testing::internal::CaptureStderr();
        t_pd *x = host_new_object("probe", (int)r.words.size(), r.words.data());
        std::string err = testing::internal::GetCapturedStderr();
        if (r.error) {
            EXPECT_EQ(x, nullptr);
            EXPECT_EQ(err, r.error);
            continue;
        }
        ASSERT_NE(x, nullptr) << err;
        host_free_object(x);
        // Exact comparison works because the expected floats, such as 1.5, 0.25 and 1000, have
        // exact binary forms in either precision.
        EXPECT_EQ(probed.f1, r.expected.f1);
        EXPECT_EQ(probed.s1, r.expected.s1);
        EXPECT_EQ(probed.f2, r.expected.f2);
        EXPECT_EQ(probed.s2, r.expected.s2);
    }
}

TEST(HostSymbols, SameTextIsTheSameSymbol)
{
    t_symbol *symbol = gensym("symbol");
    EXPECT_STREQ(symbol->s_name, "symbol");
    EXPECT_EQ(gensym("symbol"), symbol);
    EXPECT_STREQ(gensym("")->s_name, "");

    char buf[] = "kick";
    t_symbol *kick = gensym(buf);
    // Changing the buffer after the call shows that gensym keeps its own copy of the text; the
    // buffer now reads "pick" and must give a different symbol.
    buf[0] = 'p';
    EXPECT_STREQ(kick->s_name, "kick");
    EXPECT_EQ(gensym("kick"), kick);
    EXPECT_NE(gensym(buf), kick);

    // Enough symbols that the table has to grow several times over.
    std::vector<t_symbol *> made;
    for (int i = 0; i < 200000; ++i)
        made.push_back(gensym(("n" + std::to_string(i)).c_str()));
    // A second pass after all insertions: symbols are held by pointer everywhere, so growth of the
    // table must neither move nor duplicate them. ASSERT stops at the first mismatch, not after
    // thousands.
    for (int i = 0; i < 200000; ++i) {
        std::string text = "n" + std::to_string(i);
        ASSERT_EQ(gensym(text.c_str()), made[i]) << text;
        ASSERT_EQ(made[i]->s_name, text);
    }
    EXPECT_EQ(gensym("kick"), kick);
    EXPECT_EQ(gensym("symbol"), symbol);
}

// Several host instances in one process: symbols and boxes are each
// instance's own, classes are shared, and each thread's calls go to the
// instance it set.
TEST(HostInstances, EachHasItsOwnSymbolsAndAllShareTheClasses)
{
    ASSERT_NE(quorfel_class(), nullptr);
    // Registers the class while the first instance is current. Its name comes from gensym, so if
    // it were first made below, the name would belong to the instance that this test frees.
    capture_class();
    t_symbol *first_kick = gensym("kick");
    t_host_instance *other = host_new_instance();
    host_set_instance(other);
    t_symbol *other_kick = gensym("kick");
    EXPECT_NE(other_kick, first_kick);
    EXPECT_EQ(gensym("kick"), other_kick);
    EXPECT_STREQ(other_kick->s_name, "kick");
    EXPECT_EQ(host_find_class("quorfel"), quorfel_class());
    t_symbol *other_name;
    {
        receiver out;
        box b(new_quorfel("file.%d"));
        ASSERT_NE(b.pd, nullptr);
        EXPECT_EQ(host_outlet(b.object(), 0)->o_type, gensym("symbol"));
        b.connect(out);
        pd_float(b.pd, 3);
        ASSERT_EQ(out.got.size(), 1u);
        other_name = out.got[0];
        EXPECT_EQ(other_name, gensym("file.3"));
    }
    // Null selects the first instance again, as the next check confirms. This happens before the
    // other instance is freed, so no freed instance is left current on this thread.
    host_set_instance(nullptr);
    EXPECT_EQ(gensym("kick"), first_kick);
    // Only the address of other_name is compared, and while its instance still exists.
    EXPECT_NE(gensym("file.3"), other_name);
    host_free_instance(other);
    EXPECT_EQ(gensym("kick"), first_kick);
}

// Stricter than strtod, which would take "inf", "nan", "0x10" and a leading space. At least one
// digit is needed beside the point, so "3." and ".5" pass and "." fails; an exponent needs digits
// of its own, so "1e+" fails.
TEST(HostWords, RecognisesDecimalNumbersOnly)
{
    for (const char *yes : {"3", "-2.5", ".5", "1e3", "+4", "3.", "1E-7", "007"})
        EXPECT_TRUE(host_is_number(yes)) << yes;
    for (const char *no : {"", "-", ".", "e3", "1e", "1e+", "0x10", "inf", "nan",
             "-inf", " 3", "3 ", "1.2.3", "3f", "++4"})
        EXPECT_FALSE(host_is_number(no)) << no;
}

} // namespace

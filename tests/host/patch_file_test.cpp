// The patch file reader: what it makes of the format, the one error line it
// gives for anything else, and that no bytes at all can upset it.
#include "message_paths.h"
#include "patch_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace {

// Binary mode hands the parser the bytes as they lie on disk, line endings included. If the file
// can't be opened, the result is an empty string, which the parser refuses, so TheHelpPatchParses
// then fails.
std::string help_patch()
{
    std::ifstream in(QUORFEL_HELP_PATCH, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// EXPECT_TRUE is used because a fatal ASSERT can't stand in a function that returns a value. After
// a failed parse the caller therefore goes on with whatever is in f, which is why several tests
// assert sizes before they index.
patch::file parsed(const std::string &text)
{
    patch::file f;
    patch::error err;
    EXPECT_TRUE(patch::parse(text, f, err)) << "line " << err.line << ": " << err.message;
    return f;
}

// In the outer canvas the message box is 0, the restored subpatch 1 and quorfel 2. The boxes
// inside the subpatch have numbers of their own and don't shift these, so "connect 0 0 2 0" ends
// at quorfel.
TEST(PatchFile, BoxesAreNumberedPerCanvasWithASubpatchCountedWhereRestored)
{
    patch::file f = parsed(
        "#N canvas 0 0 400 300 12;\n"
        "#X msg 10 10 1;\n"
        "#N canvas 0 0 200 100 inner 0;\n"
        "#X obj 5 5 print in;\n"
        "#X text 5 30 hello;\n"
        "#X restore 10 40 pd inner;\n"
        "#X obj 10 70 quorfel file.%d;\n"
        "#X connect 0 0 2 0;\n");
    ASSERT_EQ(f.canvases.size(), 2u);
    const patch::canvas &top = f.canvases[0], &inner = f.canvases[1];
    ASSERT_EQ(top.boxes.size(), 3u);
    EXPECT_EQ(top.boxes[0].kind, patch::box::message);
    EXPECT_EQ(top.boxes[1].kind, patch::box::subpatch);
    // A subpatch box holds the index of its canvas in f.canvases, where canvases stand in the
    // order they were opened.
    EXPECT_EQ(top.boxes[1].canvas, 1u);
    EXPECT_EQ(top.boxes[2].kind, patch::box::object);
    EXPECT_EQ(top.boxes[2].atoms[1].text, "file.%d");
    EXPECT_EQ(top.boxes[2].line, 7);
    EXPECT_EQ(inner.name, "inner");
    ASSERT_EQ(inner.boxes.size(), 2u);
    EXPECT_EQ(inner.boxes[0].atoms[0].text, "print");
    ASSERT_EQ(top.connections.size(), 1u);
    EXPECT_EQ(top.connections[0].sink, 2u);
    EXPECT_TRUE(inner.connections.empty());
}

TEST(PatchFile, EscapesNumbersAndDisplayOptions)
{
    // C++ halves the backslashes, so the parser sees \, and \; and \$1. The bare comma after inf
    // starts the display options, so "f 20" adds no atoms and the count stays at 13.
    patch::file f = parsed(
        "#N canvas 0 0 400 300 12;\n"
        "#X msg 10 10 1 \\, symbol a\\ b \\; r 2 \\$1 -1.5e2 0x10 +3 . inf, f 20;\n");
    const std::vector<patch::atom> &a = f.canvases[0].boxes[0].atoms;
    ASSERT_EQ(a.size(), 13u);
    EXPECT_EQ(a[0].kind, patch::atom::number);
    EXPECT_EQ(a[0].value, 1);
    EXPECT_EQ(a[1].kind, patch::atom::comma);
    EXPECT_EQ(a[3].text, "a b");
    EXPECT_EQ(a[4].kind, patch::atom::semicolon);
    EXPECT_EQ(a[7].text, "$1");
    EXPECT_EQ(a[8].value, -150);
    EXPECT_EQ(a[9].kind, patch::atom::symbol); // hexadecimal stays text
    EXPECT_EQ(a[10].value, 3);
    EXPECT_EQ(a[11].text, ".");
    EXPECT_EQ(a[12].text, "inf");
    ASSERT_EQ(f.messages.size(), 1u);
}

// A backslash before a digit keeps the word a symbol, although an unescaped 7 would be read as a
// number.
TEST(PatchFile, EscapedDigitsStayText)
{
    patch::file f = parsed("#N canvas 0 0 1 1 12; #X obj 0 0 print \\7;");
    EXPECT_EQ(f.canvases[0].boxes[0].atoms[1].kind, patch::atom::symbol);
}

// The text box in the subpatch takes number 0 there, so message b is box 1 of canvas 1. Message c
// is box 2 of the outer canvas, after a and the restored subpatch.
TEST(PatchFile, MessageBoxesAreListedInFileOrderAcrossCanvases)
{
    patch::file f = parsed(
        "#N canvas 0 0 1 1 12;\n#X msg 0 0 a;\n#N canvas 0 0 1 1 sub 0;\n"
        "#X text 0 0 t;\n#X msg 0 0 b;\n#X restore 0 0 pd sub;\n#X msg 0 0 c;\n");
    ASSERT_EQ(f.messages.size(), 3u);
    EXPECT_EQ(f.messages[0].canvas, 0u);
    EXPECT_EQ(f.messages[1].canvas, 1u);
    EXPECT_EQ(f.messages[1].box, 1u);
    EXPECT_EQ(f.messages[2].box, 2u);
}

// Only print counts as a box. A skipped record that took a number would shift the ends of every
// later connection. The struct record also shows that such a record may stand before the first
// canvas.
TEST(PatchFile, RecordsThatOnlyShowOrLoadAreSkipped)
{
    patch::file f = parsed(
        "#N struct s float x;\n#N canvas 0 0 1 1 12;\n#X declare -lib x;\n"
        "#X coords 0 1 100 -1 200 140 1;\n#A set 1 2 3;\n#X f 30;\n#X obj 0 0 print;\n");
    EXPECT_EQ(f.canvases[0].boxes.size(), 1u);
}

TEST(PatchFile, TheHelpPatchParses)
{
    patch::file f = parsed(help_patch());
    ASSERT_EQ(f.canvases.size(), 2u);
    EXPECT_EQ(f.canvases[1].name, "META");
}

// Typed text, as quorfel-run reads a line or a format: a bare comma or
// semicolon is an atom, where in a file it would start display options or
// end the record, and an escaped one is text, where in a file it is the atom.
TEST(BoxText, CommasSemicolonsAndEscapesAsTyped)
{
    std::vector<patch::atom> a;
    patch::error err;
    ASSERT_TRUE(patch::read_box_text(" 1, symbol a\\ b;r \\, \\; \\5 -2e1\t", a, err));
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a[0].kind, patch::atom::number);
    EXPECT_EQ(a[1].kind, patch::atom::comma);
    EXPECT_EQ(a[3].text, "a b");
    EXPECT_EQ(a[4].kind, patch::atom::semicolon);
    EXPECT_EQ(a[6].kind, patch::atom::symbol);
    EXPECT_EQ(a[6].text, ",");
    EXPECT_EQ(a[7].kind, patch::atom::symbol);
    EXPECT_EQ(a[7].text, ";");
    EXPECT_EQ(a[8].kind, patch::atom::symbol); // an escaped digit stays text
    EXPECT_EQ(a[9].value, -20);
    // The vector still holds the ten atoms read above, so this also checks that old contents are
    // dropped. Blank text is a success with no atoms, not an error.
    ASSERT_TRUE(patch::read_box_text(" \t ", a, err));
    EXPECT_TRUE(a.empty());
    // The explicit length keeps the zero byte in the string; built from the pointer alone, it
    // would end after "a".
    ASSERT_FALSE(patch::read_box_text(std::string("a\0b", 3), a, err));
    EXPECT_NE(err.message.find("zero byte"), std::string::npos);
}

struct bad_patch
{
    const char *text;
    int line;
    const char *message; // a part of the error message
};

class BadPatch : public testing::TestWithParam<bad_patch> {};

TEST_P(BadPatch, GivesOneErrorWithItsLine)
{
    patch::file f;
    patch::error err;
    ASSERT_FALSE(patch::parse(GetParam().text, f, err));
    EXPECT_EQ(err.line, GetParam().line);
    EXPECT_NE(err.message.find(GetParam().message), std::string::npos) << err.message;
    EXPECT_EQ(err.message.find('\n'), std::string::npos);
}

// Some cases sit close to valid input: 1e300 is whole but too large for a box number, and an
// escaped # makes plain text, not the start of a record. The last case shows that tabs and line
// breaks both separate words.
INSTANTIATE_TEST_SUITE_P(Cases, BadPatch, testing::Values(
    bad_patch{"", 1, "not a patch"},
    bad_patch{"hello world", 1, "no closing ';'"},
    bad_patch{"#X obj 0 0 print;", 1, "must begin with #N canvas"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#X obj 0 0 print", 2, "no closing ';'"},
    bad_patch{"#N canvas 0 0 1 1 12;\n\n#X obj 0 0 print;\nprint;", 4, "found 'print'"},
    bad_patch{"#N canvas 0 0 1;", 1, "four numbers"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#X obj zero 0 print;", 2, "position"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#X msg 0;", 2, "position"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#X floatatom;", 2, "position"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#X connect 0 0 1;", 2, "four whole numbers"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#X connect 0 0.5 1 0;", 2, "four whole numbers"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#X connect -1 0 1 0;", 2, "four whole numbers"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#X connect 0 0 1e300 0;", 2, "four whole numbers"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#X restore 0 0 pd x;", 2, "without a subpatch"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#N canvas 0 0 1 1 sub 0;\n#X obj 0 0 print;", 2,
        "'sub' is never restored"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#X frobnicate 1 2;", 2, "unknown record '#X frobnicate'"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#N graph 1 2;", 2, "unknown record '#N graph'"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#X;", 2, "without a name"},
    bad_patch{"#N canvas 0 0 1 1 12;\n\\#X obj 0 0 print;", 2, "found '#X'"},
    bad_patch{"#N canvas 0 0 1 1 12;\n#X\tx\ny\n\x01\x7f;", 2, "unknown record '#X x'"}));

// This can't be a row of the table above, whose texts are C strings and would end at the zero
// byte.
TEST(BadPatch, ZeroByteInsideTheTextIsFound)
{
    std::string text = "#N canvas 0 0 1 1 12;\n#X obj 0 0 a";
    // Appended as a single character, because appending a string literal stops at its first zero.
    text += '\0';
    text += "b;\n";
    patch::file f;
    patch::error err;
    ASSERT_FALSE(patch::parse(text, f, err));
    EXPECT_EQ(err.line, 2);
    EXPECT_NE(err.message.find("zero byte"), std::string::npos);
}

TEST(BadPatch, QuotedWordsStayShortAndPrintable)
{
    patch::file f;
    patch::error err;
    // The offending word is an escape character, "[31m" and 500 letters, so quoting it whole would
    // break both the length limit and the check for control characters.
    ASSERT_FALSE(patch::parse("\x1b[31m" + std::string(500, 'x') + ";", f, err));
    EXPECT_LT(err.message.size(), 120u);
    for (char c : err.message)
        EXPECT_GE((unsigned char)c, 0x20u);
}

// Any prefix of a real patch is either a patch or one error whose line lies
// within the text.
TEST(PatchFileFuzz, EveryTruncationOfTheHelpPatch)
{
    std::string text = help_patch();
    int lines = 1;
    // The bound is inclusive, so both the empty text and the whole patch are tried.
    for (size_t n = 0; n <= text.size(); n++) {
        patch::file f;
        patch::error err;
        if (!patch::parse(text.substr(0, n), f, err)) {
            ASSERT_GE(err.line, 1);
            ASSERT_LE(err.line, lines) << "truncated at " << n;
        }
        // Counted after the check, because the prefix of n bytes doesn't yet hold text[n].
        if (n < text.size() && text[n] == '\n')
            lines++;
    }
}

TEST(PatchFileFuzz, MutatedHelpPatches)
{
    const std::string text = help_patch();
    // The zero byte in the middle is one of the choices; taking 1 from sizeof drops only the
    // terminator.
    const char alphabet[] = "#NX;,\\ \n0123456789.-eabc$\0\xff";
    // The fixed seed, and plain remainders in place of library distributions, repeat the same
    // edits on every run, so a failure can be reproduced.
    std::mt19937 random(20260101);
    for (int round = 0; round < 3000; round++) {
        std::string t = text;
        int edits = 1 + random() % 8;
        for (int e = 0; e < edits; e++) {
            size_t at = random() % t.size();
            char c = alphabet[random() % (sizeof alphabet - 1)];
            switch (random() % 3) {
            case 0: t[at] = c; break;
            case 1: t.insert(t.begin() + at, c); break;
            // Erasing past the end is allowed: the string cuts the length to what is left.
            default: t.erase(at, 1 + random() % 40); break;
            }
            // The next edit takes a remainder by the size, which must not be zero.
            if (t.empty())
                t = ";";
        }
        patch::file f;
        patch::error err;
        if (patch::parse(t, f, err))
            continue;
        ASSERT_GE(err.line, 1);
        ASSERT_EQ(err.message.find('\n'), std::string::npos);
    }
}

TEST(MessagePaths, LoopsAreCutWhereTheyClose)
{
    using v = patch::verdict;
    // 0 -> 1 -> 2 -> 0 closes a loop; 3 -> 3 is a box fed by itself; the
    // diamond 4 -> 5 -> 7, 4 -> 6 -> 7 has no loop.
    std::vector<patch::edge> edges{{0, 1}, {1, 2}, {2, 0}, {3, 3},
        {4, 5}, {4, 6}, {5, 7}, {6, 7}};
    // Verdicts come back in the order of the edges. In the first loop only 2 -> 0 is cut, the edge
    // that leads back to a box already on the path.
    std::vector<v> got = patch::check_paths(8, edges);
    EXPECT_EQ(got, (std::vector<v>{v::keep, v::keep, v::closes_loop, v::closes_loop,
        v::keep, v::keep, v::keep, v::keep}));
}

// With a limit of 4 there would be 6 boxes and 5 edges: edge 3 is cut, and edge 4 is kept as the
// start of a new chain.
TEST(MessagePaths, ChainsStopAtTheLongestAllowed)
{
    size_t boxes = patch::max_chain + 2;
    std::vector<patch::edge> edges;
    for (size_t i = 0; i + 1 < boxes; i++)
        edges.push_back({i, i + 1});
    std::vector<patch::verdict> got = patch::check_paths(boxes, edges);
    // max_chain boxes take max_chain - 1 edges; the next one is cut, and a
    // new chain starts behind the cut.
    for (size_t i = 0; i < edges.size(); i++)
        EXPECT_EQ(got[i], i + 1 == patch::max_chain ? patch::verdict::too_deep : patch::verdict::keep)
            << "edge " << i;
}

// Rows of two boxes, each sending to both of the next row: the messages from
// one click double with every row, until edges are cut.
TEST(MessagePaths, FanOutStopsBeforeTheMessagesExplode)
{
    // Uncut, each box in row r would be reached in 2^(r-1) ways, which is 2^38 for the last row.
    const size_t rows = 40;
    std::vector<patch::edge> edges;
    for (size_t r = 0; r + 1 < rows; r++)
        for (size_t from = 2 * r; from < 2 * r + 2; from++)
            for (size_t to = 2 * r + 2; to < 2 * r + 4; to++)
                edges.push_back({from, to});
    std::vector<patch::verdict> got = patch::check_paths(2 * rows, edges);
    // Over the kept edges, count the ways a click on the first box reaches each.
    std::vector<unsigned long long> ways(2 * rows, 0);
    ways[0] = 1;
    // One pass is enough because the edges are stored row by row, so the count of a sending box is
    // final before it is used.
    for (size_t e = 0; e < edges.size(); e++)
        if (got[e] == patch::verdict::keep)
            ways[edges[e].to] += ways[edges[e].from];
    for (size_t b = 0; b < ways.size(); b++)
        EXPECT_LE(ways[b], patch::max_paths) << "box " << b;
    // Without a cut the bound above would hold only because the rows were too few to reach it.
    EXPECT_NE(std::find(got.begin(), got.end(), patch::verdict::too_many_paths), got.end());
    // The first rows, well within the limit, keep all their edges.
    for (size_t e = 0; e < 4 * 8; e++)
        EXPECT_EQ(got[e], patch::verdict::keep) << "edge " << e;
}

TEST(MessagePaths, AMillionBoxesInAChainNeedNoDeepStack)
{
    const size_t boxes = 1000000;
    std::vector<patch::edge> edges;
    for (size_t i = 0; i + 1 < boxes; i++)
        edges.push_back({i + 1, i}); // walked from the far end first
    // With a limit of 4 and 10 boxes, 9 / 4 gives 2 cuts and runs of 4, 4 and 2 boxes.
    std::vector<patch::verdict> got = patch::check_paths(boxes, edges);
    // Each cut ends a run of max_chain boxes.
    EXPECT_EQ(std::count(got.begin(), got.end(), patch::verdict::too_deep),
        (long)((boxes - 1) / patch::max_chain));
}

} // namespace

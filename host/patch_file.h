// Reading the host's text patch format into canvases, boxes and connections.
//
// Patch files come from anywhere, so the reader accepts any bytes: whatever
// is not a patch it can make sense of gives one error with its line number.
#ifndef QUORFEL_HOST_PATCH_FILE_H
#define QUORFEL_HOST_PATCH_FILE_H

#include <cstddef>
#include <string>
#include <vector>

namespace patch {

struct atom
{
    enum kind_t { number, symbol, comma, semicolon };
    kind_t kind;
    double value;     // for a number
    std::string text; // for a symbol, escapes removed
};

struct box
{
    enum kind_t { object, message, comment, atom_box, subpatch, scalar };
    kind_t kind;
    int line;
    // An object's class name and arguments, a message's or a comment's
    // contents; nothing for the other kinds.
    std::vector<atom> atoms;
    size_t canvas; // the canvas a subpatch box stands for
};

struct connection
{
    int line;
    size_t source, outlet, sink, inlet;
};

struct canvas
{
    std::string name; // empty for the top canvas
    std::vector<box> boxes;
    std::vector<connection> connections;
};

struct box_ref
{
    size_t canvas, box;
};

struct file
{
    // In the order their #N canvas records appear: the top one first.
    std::vector<canvas> canvases;
    // Every message box, in file order.
    std::vector<box_ref> messages;
};

struct error
{
    int line;
    std::string message;
};

// Reads a whole patch file's text.  Returns false and fills `err` when the
// text is not a patch.
bool parse(const std::string &text, file &out, error &err);

// Reads the text of one box as a user types it, such as a message box's
// "1, symbol a\ b": words split at spaces, tabs and line ends, an unescaped
// ',' or ';' is an atom of its own, a backslash makes the next character
// text.  Returns false and fills `err` at a zero byte.
bool read_box_text(const std::string &text, std::vector<atom> &out, error &err);

} // namespace patch

#endif

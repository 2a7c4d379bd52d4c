// Which connections a patch may keep so that one click cannot pass messages
// around a loop forever, nor down a chain deep enough to exhaust the stack
// (each box handles a message by sending on from inside its method), nor
// along so many paths that it never ends: boxes that fan out to several
// others, row after row, double the messages with every row.
#ifndef QUORFEL_HOST_MESSAGE_PATHS_H
#define QUORFEL_HOST_MESSAGE_PATHS_H

#include <cstddef>
#include <vector>

namespace patch {

struct edge
{
    size_t from, to; // boxes, numbered 0 .. boxes-1
};

enum class verdict { keep, closes_loop, too_deep, too_many_paths };

// The longest chain of boxes one message may pass through.
constexpr size_t max_chain = 256;
// The most paths by which messages may reach one box.
constexpr unsigned long long max_paths = 1ull << 16;

// One verdict per edge, in the edges' order.  Edges are kept in that order
// unless they close a loop, lengthen a chain past max_chain boxes, or bring
// a box more than max_paths paths.
std::vector<verdict> check_paths(size_t boxes, const std::vector<edge> &edges);

} // namespace patch

#endif

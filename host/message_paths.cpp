// Loops are the back edges of a depth-first walk; what is left has no loop,
// and the depth of each box and the paths into it follow in topological
// order.  Both passes use
// their own stacks, since patches may hold millions of boxes.
#include "message_paths.h"

namespace patch {

std::vector<verdict> check_paths(size_t boxes, const std::vector<edge> &edges)
{
    std::vector<verdict> result(edges.size(), verdict::keep);
    std::vector<std::vector<size_t>> out(boxes); // edge numbers by source
    for (size_t e = 0; e < edges.size(); e++)
        out[edges[e].from].push_back(e);

    enum { unseen, open, done };
    std::vector<char> state(boxes, unseen);
    std::vector<size_t> finished; // boxes in the order their walks end
    struct frame { size_t box, next; };
    std::vector<frame> stack;
    for (size_t start = 0; start < boxes; start++) {
        if (state[start] != unseen)
            continue;
        stack.push_back({start, 0});
        state[start] = open;
        while (!stack.empty()) {
            frame &f = stack.back();
            if (f.next == out[f.box].size()) {
                state[f.box] = done;
                finished.push_back(f.box);
                stack.pop_back();
                continue;
            }
            size_t e = out[f.box][f.next++];
            size_t to = edges[e].to;
            if (state[to] == open)
                result[e] = verdict::closes_loop;
            else if (state[to] == unseen) {
                state[to] = open;
                stack.push_back({to, 0});
            }
        }
    }

    // depth: the most boxes a message passes through to reach this one,
    // itself included.
    std::vector<size_t> depth(boxes, 1);
    // paths: the ways a message can reach this box, counting a click on
    // the box itself as one; never above max_paths.
    std::vector<unsigned long long> paths(boxes, 1);
    for (size_t i = finished.size(); i-- > 0;) {
        size_t box = finished[i];
        for (size_t e : out[box]) {
            if (result[e] != verdict::keep)
                continue;
            size_t to = edges[e].to;
            if (depth[box] + 1 > max_chain) {
                result[e] = verdict::too_deep;
            } else if (paths[to] + paths[box] > max_paths) {
                result[e] = verdict::too_many_paths;
            } else {
                paths[to] += paths[box];
                if (depth[box] + 1 > depth[to])
                    depth[to] = depth[box] + 1;
            }
        }
    }
    return result;
}

} // namespace patch

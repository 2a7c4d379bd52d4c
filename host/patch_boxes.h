// The boxes of a patch as the stand-in host makes them from their atoms:
// object boxes, and message boxes, which quorfel-run also makes of each line
// it reads.
#ifndef QUORFEL_HOST_PATCH_BOXES_H
#define QUORFEL_HOST_PATCH_BOXES_H

#include "patch_file.h"
#include "pd_host.h"

#include <string>
#include <vector>

namespace patch {

// Atoms as one line of text for reports, whatever bytes they hold.
std::string one_line(const std::vector<atom> &atoms);

// An object box: atoms[0] names a class the stand-in host runs (quorfel or
// print), the rest are its creation arguments.  When it cannot be made, the
// reason and "TEXT ... couldn't create" go to stderr and the result is null.
t_pd *object_box_new(const std::vector<atom> &atoms);

// A message box: its outlet sends `contents` when it is clicked and whenever
// a number or symbol reaches it.  Commas separate messages; a message whose
// first atom is a number is a list, otherwise that atom is its selector;
// after a semicolon each message would go to a named receiver, and the
// stand-in host has none.  Dollar arguments are sent as the text they are.
// `contents` must outlive the box, and may change between clicks.
t_pd *message_box_new(const std::vector<atom> *contents);
void message_box_click(t_pd *box);

} // namespace patch

#endif

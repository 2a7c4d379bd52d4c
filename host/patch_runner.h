// Running a patch file in the stand-in host: its quorfel and print boxes are
// created and wired, and every message box is clicked once, in file order.
#ifndef QUORFEL_HOST_PATCH_RUNNER_H
#define QUORFEL_HOST_PATCH_RUNNER_H

// Needs the module loaded already.  Returns the exit status: 0 when the patch
// ran, 1 when it ran without a box that could not be created (each is
// reported on stderr and skipped), 2 when the file cannot be read or is not
// a patch (one line on stderr).
int run_patch(const char *path);

#endif

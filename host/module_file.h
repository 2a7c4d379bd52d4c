// What a file offered as a module is, read from its first bytes, so that a
// file the system's loader cannot use is refused with the reason instead of
// the loader's own words ("cannot open shared object file" for a folder, a
// text file and a module for another CPU alike).
#ifndef QUORFEL_HOST_MODULE_FILE_H
#define QUORFEL_HOST_MODULE_FILE_H

#include <string>
#include <vector>

namespace module_file {

enum class file_form { unreadable, folder, empty, text, elf, pe, mach_o, fat_mach_o, other };

struct kind
{
    file_form form;
    // The CPU names of an ELF, PE or Mach-O file; a fat Mach-O file has one
    // for each of its parts.
    std::vector<std::string> cpus;
    int error; // errno, for an unreadable file
};

kind classify(const char *path);

// Empty when the file is of the form and CPU this host's loader takes;
// otherwise what is wrong with it, as a clause to follow "PATH: ".
std::string refusal(const kind &k);

// Called once the loader has failed: a module built for the host of the
// other precision needs a constructor this host lacks, and says so here.
std::string precision_refusal(const char *path);

} // namespace module_file

#endif

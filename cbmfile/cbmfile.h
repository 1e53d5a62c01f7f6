#pragma once
// cbmfile: the Commodore file formats around karvelo, delovan and pembrix.
// PRG files (the load address in front of a program), BASIC program files
// and their listings, and karvelo's symbol file as labels for the VICE
// emulator's monitor.

#include <ostream>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace cbmfile {

// Program entry: the arguments without the program name. Results go to out,
// problems to err. Returns the exit status, 0 or 1.
[[nodiscard]] int cbmfileMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                              platform::FileSystem& files);

}  // namespace cbmfile

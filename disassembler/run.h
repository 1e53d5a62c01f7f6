#pragma once
// The disassembler's entry point: the command line, the run of both passes
// and the files around them.

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "disassembler/disassembler_state.h"
#include "platform/platform.h"

namespace delovan {

// The banner line of the usage text; the listing repeats it after "; ".
inline constexpr const char* BANNER = "DELOVAN V1.3 written by the Karvelo developers 29 Apr 1992";

// One program run: its state, the stream its messages go to and the system.
struct Disassembler {
  DisassemblerState state;
  std::ostream& out;
  platform::Platform platform;
};

// Parses the command line (arguments without the program name), disassembles
// when a file was named and returns the exit status (0 or 1).
[[nodiscard]] int delovanMain(const std::vector<std::string>& args, std::ostream& out, platform::Platform platform);

// Writes the usage text.
void showUsage(std::ostream& out);

// The length of the file name from a directory search for ordinary files; -1
// when nothing matches.
[[nodiscard]] int64_t findFileSize(platform::FileSystem& files, const std::string& name);

// A number on the command line: leading blanks, one optional sign, then
// decimal digits up to the first other character; 0 without digits, so
// "$C000" gives 0. Wraps around at 32 bits.
[[nodiscard]] int32_t parseDecimal(std::string_view text);

// One run: both passes over filename, the listing written to outname.
// Problems are printed and set d.state.exitStatus to 1.
void disassemble(Disassembler& d, const std::string& filename, const std::string& outname, int32_t startloc,
                 int32_t dataloc);

}  // namespace delovan

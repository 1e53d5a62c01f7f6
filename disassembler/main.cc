// DELOVAN, the 6502 disassembler: turns a raw memory image into source text
// for karvelo.

#include <iostream>
#include <string>
#include <vector>

#include "disassembler/run.h"
#include "platform/posix/posix_platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::posix::PosixPlatform posix;
  int status = delovan::delovanMain(args, std::cout, posix.platform());
  if (posix.standardOutputLost()) {
    std::cerr << "delovan: cannot write to standard output\n";
    status = 1;
  }
  return status;
}

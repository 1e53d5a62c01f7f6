// cbmfile: PRG files, BASIC program files and their listings, and VICE
// label files, for the three programs of the tool set.

#include <iostream>
#include <string>
#include <vector>

#include "cbmfile/cbmfile.h"
#include "platform/posix/posix_platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::posix::PosixPlatform system;
  int status = cbmfile::cbmfileMain(args, std::cout, std::cerr, system.platform().files);
  if (system.standardOutputLost()) {
    std::cerr << "cbmfile: cannot write to standard output\n";
    status = 1;
  }
  return status;
}

// PEMBRIX: the Commodore BASIC lister.

#include <iostream>
#include <string>
#include <vector>

#include "basiclist/lister.h"
#include "platform/posix/posix_platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::posix::PosixPlatform system;
  int status = pembrix::pembrixMain(args, std::cout, system.platform());
  if (system.standardOutputLost()) {
    std::cerr << "pembrix: cannot write to standard output\n";
    status = 1;
  }
  return status;
}

// karvelo: a 6502 cross-assembler.

#include <iostream>
#include <string>
#include <vector>

#include "assembler/driver/run.h"
#include "platform/posix/posix_platform.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::posix::PosixPlatform host(std::cout);
  int status = karvelo::karveloMain(args, std::cout, host.platform());
  if (host.standardOutputLost()) {
    std::cerr << "karvelo: cannot write to standard output\n";
    status = 1;
  }
  return status;
}

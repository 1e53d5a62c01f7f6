// karvelo: a 6502 cross-assembler.

#include <cstdio>
#include <string>
#include <vector>

#include "assembler/driver/run.h"
#include "platform/posix/posix_platform.h"

// Runs the assembler on a POSIX host and passes its result on as the exit status.
int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  platform::posix::PosixPlatform host;
  int status = karvelo::karveloMain(args, host.output(), host.platform());
  // Asked only after the run, so lost output turns even status 0 into 1.
  if (host.standardOutputLost()) {
    std::fputs("karvelo: cannot write to standard output\n", stderr);
    status = 1;
  }
  return status;
}

// Replays karvelo fuzz inputs the way the fuzz target runs them (in-process,
// on an in-memory file system, SYSTEM lines not run) and prints what each
// run left: its messages, exit status and files. bench/differential.py
// builds it against two source trees and compares the two printouts.
//
//   replay_karvelo FILE...

#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <string>

#include "fuzz/karvelo_harness.h"

int main(int argc, char** argv) {
  const std::regex memory("Memory:[0-9]+");
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fuzz_harness::RunOutcome run = fuzz_harness::runInput(data, true);
    std::string out = std::regex_replace(run.out, memory, "Memory:#");
    std::cout << "=== " << argv[i] << "\nstatus " << run.status << "\nout " << out.size() << "\n" << out;
    for (const auto& [name, bytes] : run.files) std::cout << "\nfile " << name << " " << bytes.size() << "\n" << bytes;
    std::cout << "\n";
  }
  return 0;
}

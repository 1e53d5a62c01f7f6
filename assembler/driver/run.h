#pragma once
// The assembler's entry point and the assembly run.

#include <string>
#include <vector>

#include "assembler/core/assembler_state.h"

namespace karvelo {

// Parses the command line (arguments without the program name), assembles
// when a source was named and returns the exit status (0 or 1).
[[nodiscard]] int karveloMain(const std::vector<std::string>& args, common::TextOutput& out,
                              platform::Platform platform);

// Parses the command line into the run's state and assembles; returns the
// exit status. karveloMain builds the Assembler and calls this.
[[nodiscard]] int runCommandLine(Assembler& a, const std::vector<std::string>& args);

// Prints the usage text.
void printUsage(Assembler& a);

// Performs the whole assembly of a.state.sourceName; its outcome is in
// errorCount (and in a.stopped after a fatal stop).
void runAssembly(Assembler& a);

// END, .END: sets the execution address from the operand and stops reading.
void endDirective(Assembler& a, std::string_view label, std::string_view operand);

}  // namespace karvelo

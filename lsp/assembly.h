#pragma once
// One assembly of a main file by the assembler's own engine, in this
// process, over the overlay file system: nothing is written, no command is
// run, ASK and QUERY are answered from the settings without waiting, and the
// run is bounded by the settings' line and memory budgets.

#include <string>
#include <vector>

#include "lsp/analysis.h"
#include "lsp/documents.h"
#include "lsp/settings.h"
#include "platform/platform.h"

namespace lsp {

struct AssemblyInput {
  std::string mainPath;              // absolute
  std::string directory;             // the folder the assembly runs in
  std::vector<std::string> allowed;  // the folders files may be read from
  const DocumentSet& documents;
  const Settings& settings;
  platform::FileSystem& disk;
};

// Assembles input.mainPath and gathers what the editor shows of it.
[[nodiscard]] Analysis assembleMain(const AssemblyInput& input);

// The most bytes of messages one assembly may print; past it the run stops.
inline constexpr int64_t MESSAGE_BUDGET = int64_t(32) << 20;

}  // namespace lsp

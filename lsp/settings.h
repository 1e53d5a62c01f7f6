#pragma once
// What the server is told about the project: from the client (under
// "karvelo" in initializationOptions and workspace/didChangeConfiguration)
// and from a karvelo.json file in the workspace root, whose keys win over
// the client's.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lsp {

struct Settings {
  // The files to assemble, relative to the workspace root; empty: every
  // open document that no other known file includes.
  std::vector<std::string> mainFiles;
  bool coreDump = false;            // -c
  bool swapAngleOperators = false;  // -bug
  // What ASK and QUERY get, by prompt text (code page 437 bytes): Y or N
  // for ASK, an expression for QUERY.
  std::map<std::string, std::string> answers;
  // Folders besides the workspace root that INCLUDE and INCBIN may read
  // from, relative to the root or absolute.
  std::vector<std::string> includeFolders;
  // The most lines one assembly takes, and the most memory for its tables.
  int64_t lineBudget = 1000000;
  int64_t memoryBudgetMiB = 16;

  friend bool operator==(const Settings&, const Settings&) = default;
};

// Which keys a settings object gave, so that karvelo.json can win key by key.
struct SettingsLayer {
  std::optional<std::vector<std::string>> mainFiles;
  std::optional<std::pair<bool, bool>> options;  // coreDump, swapAngleOperators
  std::optional<std::map<std::string, std::string>> answers;
  std::optional<std::vector<std::string>> includeFolders;
  std::optional<int64_t> lineBudget;
  std::optional<int64_t> memoryBudgetMiB;
};

// Reads a settings object (the value under "karvelo"); problems lists what
// was left out and why, one sentence each. A value of the wrong type is left
// out; null stands for the key not being given.
[[nodiscard]] SettingsLayer readSettings(const nlohmann::json& object, std::vector<std::string>& problems);

// The settings from the client's layer and then the project file's.
[[nodiscard]] Settings combine(const SettingsLayer& client, const SettingsLayer& project);

// The settings object of initializationOptions or of a configuration
// change's settings: the value under "karvelo", or the whole object when it
// has no such key (some clients send the section itself).
[[nodiscard]] const nlohmann::json* karveloSection(const nlohmann::json& value);

}  // namespace lsp

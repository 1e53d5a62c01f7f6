#include "lsp/settings.h"

#include <algorithm>
#include <tuple>

#include "lsp/cp437.h"

namespace lsp {

using nlohmann::json;

namespace {

std::optional<std::vector<std::string>> stringList(const json& value, const char* key,
                                                   std::vector<std::string>& problems) {
  if (!value.is_array()) {
    problems.push_back(std::string("karvelo.") + key + " must be a list of strings.");
    return std::nullopt;
  }
  std::vector<std::string> list;
  for (const json& item : value) {
    if (item.is_string()) {
      list.push_back(item.get<std::string>());
    } else {
      problems.push_back(std::string("karvelo.") + key + " holds an entry that is not a string; it is left out.");
    }
  }
  return list;
}

std::optional<int64_t> positive(const json& value, const char* key, std::vector<std::string>& problems) {
  if (value.is_number_integer() || value.is_number_unsigned()) {
    const int64_t n = value.is_number_unsigned() ? int64_t(std::min<uint64_t>(value.get<uint64_t>(), INT64_MAX))
                                                 : value.get<int64_t>();
    if (n > 0) return n;
  }
  problems.push_back(std::string("karvelo.") + key + " must be a whole number above 0.");
  return std::nullopt;
}

}  // namespace

const json* karveloSection(const json& value) {
  if (!value.is_object()) return nullptr;
  auto it = value.find("karvelo");
  if (it != value.end()) return it->is_object() ? &*it : nullptr;
  return &value;
}

SettingsLayer readSettings(const json& object, std::vector<std::string>& problems) {
  SettingsLayer layer;
  if (!object.is_object()) {
    if (!object.is_null()) problems.push_back("The karvelo settings must be an object.");
    return layer;
  }
  for (const auto& [key, value] : object.items()) {
    if (value.is_null()) continue;
    if (key == "mainFiles") {
      layer.mainFiles = stringList(value, "mainFiles", problems);
    } else if (key == "includeFolders") {
      layer.includeFolders = stringList(value, "includeFolders", problems);
    } else if (key == "options") {
      std::optional<std::vector<std::string>> list = stringList(value, "options", problems);
      if (!list) continue;
      std::pair<bool, bool> options{false, false};
      for (const std::string& option : *list) {
        if (option == "-c" || option == "-C") {
          options.first = true;
        } else if (option == "-bug" || option == "-BUG") {
          options.second = true;
        } else if (option == "-v" || option == "-V") {
          // Progress messages change nothing the editor shows.
        } else {
          problems.push_back("karvelo.options: " + option + " is not an option of an assembly (-c, -bug).");
        }
      }
      layer.options = options;
    } else if (key == "answers") {
      if (!value.is_object()) {
        problems.push_back("karvelo.answers must be an object of prompt texts and answers.");
        continue;
      }
      std::map<std::string, std::string> answers;
      for (const auto& [prompt, answer] : value.items()) {
        std::string text;
        if (answer.is_string()) {
          text = answer.get<std::string>();
        } else if (answer.is_boolean()) {
          text.assign(1, answer.get<bool>() ? 'Y' : 'N');
        } else if (answer.is_number_integer() || answer.is_number_unsigned()) {
          text = answer.dump();
        } else {
          problems.push_back("karvelo.answers: the answer to \"" + prompt + "\" must be a string.");
          continue;
        }
        answers[utf8ToCp437(prompt).bytes] = utf8ToCp437(text).bytes;
      }
      layer.answers = std::move(answers);
    } else if (key == "lineBudget") {
      layer.lineBudget = positive(value, "lineBudget", problems);
    } else if (key == "memoryBudget") {
      layer.memoryBudgetMiB = positive(value, "memoryBudget", problems);
    }
    // Other keys (the client's own, such as serverPath) are not the server's.
  }
  return layer;
}

Settings combine(const SettingsLayer& client, const SettingsLayer& project) {
  Settings s;
  for (const SettingsLayer* layer : {&client, &project}) {
    if (layer->mainFiles) s.mainFiles = *layer->mainFiles;
    if (layer->options) std::tie(s.coreDump, s.swapAngleOperators) = *layer->options;
    if (layer->answers) s.answers = *layer->answers;
    if (layer->includeFolders) s.includeFolders = *layer->includeFolders;
    if (layer->lineBudget) s.lineBudget = *layer->lineBudget;
    if (layer->memoryBudgetMiB) s.memoryBudgetMiB = *layer->memoryBudgetMiB;
  }
  // A budget past what a run can count is no budget at all: keep it finite.
  s.memoryBudgetMiB = std::min<int64_t>(s.memoryBudgetMiB, 4096);
  return s;
}

}  // namespace lsp

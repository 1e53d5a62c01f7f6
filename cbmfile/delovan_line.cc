#include "cbmfile/delovan_line.h"

#include "common/file_names.h"
#include "common/format.h"

namespace cbmfile {

std::string listingNameFor(const std::string& imageName) {
  std::string listing = imageName;
  common::setExtension(listing, "ASM");
  if (common::equalsIgnoreCase(listing, imageName)) common::setExtension(listing, "DIS");
  return listing;
}

std::optional<std::string> nameProblem(const std::string& name) {
  if (common::getExtension(name).empty()) {
    return "delovan gives a name without an extension the extension .C64: name the file with an extension";
  }
  return std::nullopt;
}

std::string shellWord(const std::string& name) {
  std::string word = name;
  // delovan reads "?" and anything that starts with "-" as options.
  if (word == "?" || word.starts_with("-")) word = "./" + word;
  bool plain = !word.empty();
  for (char c : word) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                std::string_view("_./+,:@%-").find(c) != std::string_view::npos;
    plain = plain && safe;
  }
  if (plain) return word;
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

std::string delovanCommand(const std::string& imageName, uint16_t startAddress) {
  return common::format("delovan %s %s %u", shellWord(imageName).c_str(), shellWord(listingNameFor(imageName)).c_str(),
                        unsigned(startAddress));
}

}  // namespace cbmfile

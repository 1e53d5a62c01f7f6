#include "cbmfile/file_io.h"

#include <cstdarg>
#include <memory>
#include <ostream>

#include "common/file_names.h"
#include "common/format.h"
#include "platform/dos_text_reader.h"

namespace cbmfile {

void complain(Run& run, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string text = common::formatV(fmt, args);
  va_end(args);
  run.err << "cbmfile: " << text << '\n';
}

std::optional<std::string> readInput(Run& run, const std::string& name) {
  std::optional<std::string> bytes = platform::readWholeFile(run.files, name);
  if (!bytes) complain(run, "cannot read %s", name.c_str());
  return bytes;
}

std::optional<std::vector<std::string>> readTextLines(Run& run, const std::string& name) {
  std::unique_ptr<platform::InputFile> file = run.files.openRead(name);
  if (!file) {
    complain(run, "cannot read %s", name.c_str());
    return std::nullopt;
  }
  platform::DosTextReader reader(std::move(file));
  std::vector<std::string> lines;
  std::string line;
  while (reader.getLine(line)) lines.push_back(line);
  if (!line.empty()) lines.push_back(line);
  return lines;
}

bool writeOutput(Run& run, const std::string& name, std::string_view bytes) {
  std::unique_ptr<platform::OutputFile> file = run.files.create(name);
  if (!file) {
    complain(run, "cannot create %s", name.c_str());
    return false;
  }
  bool written = file->write(bytes.data(), bytes.size());
  // close() is asked even after a failed write: it is what leaves no trace
  // of the new file then.
  bool closed = file->close();
  if (!written || !closed) {
    complain(run, "cannot write %s (the file is left as it was)", name.c_str());
    return false;
  }
  return true;
}

std::string derivedName(const std::string& input, std::string_view ext) {
  std::string name = input;
  common::setExtension(name, ext);
  return name;
}

bool sameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    bool separators = common::isPathSeparator(a[i]) && common::isPathSeparator(b[i]);
    if (a[i] != b[i] && !separators) return false;
  }
  return true;
}

}  // namespace cbmfile

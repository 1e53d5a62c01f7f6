#include "platform/platform.h"

namespace platform {

std::optional<std::string> readWholeFile(FileSystem& files, const std::string& name) {
  std::unique_ptr<InputFile> file = files.openRead(name);
  if (!file) return std::nullopt;
  std::string data;
  char buffer[1 << 16];
  for (;;) {
    size_t n = file->read(buffer, sizeof buffer);
    if (n == 0) break;
    data.append(buffer, n);
  }
  return data;
}

}  // namespace platform

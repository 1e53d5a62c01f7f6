#include "lsp/analysis.h"

namespace lsp {

int Analysis::fileIndex(const std::string& path) const {
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].path == path) return int(i);
  }
  return -1;
}

}  // namespace lsp

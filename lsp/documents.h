#pragma once
// The open documents: the editor's unsaved text of each, kept as code page
// 437 bytes, with its version. Edits arrive whole or as ranges.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "lsp/text.h"

namespace lsp {

// One document's text at one version; never changed once made, so that an
// assembly can read it while newer edits arrive.
struct DocumentText {
  DocumentText() = default;
  DocumentText(const DocumentText&) = delete;
  DocumentText& operator=(const DocumentText&) = delete;

  std::string uri;
  std::string path;  // the file's absolute path; empty for other schemes
  int64_t version = 0;
  std::string bytes;                // code page 437
  std::vector<size_t> unmappable;   // offsets of characters code page 437 lacks
  LineIndex lines;                  // over bytes
};

// The open documents at one moment, by URI.
using DocumentSet = std::map<std::string, std::shared_ptr<const DocumentText>>;

// A change: a range and its new text, or the whole text when range is empty.
struct TextChange {
  std::optional<Range> range;
  std::string utf8;
};

// The documents, safe to use from several threads.
class DraftStore {
 public:
  // Opens (or reopens) a document with its full text.
  void open(const std::string& uri, int64_t version, const std::string& utf8);
  // Applies changes in order; false when the document is not open.
  bool change(const std::string& uri, int64_t version, const std::vector<TextChange>& changes);
  // Closes a document; false when it was not open.
  bool close(const std::string& uri);
  // One document, or null.
  [[nodiscard]] std::shared_ptr<const DocumentText> get(const std::string& uri) const;
  // Every open document as it is now.
  [[nodiscard]] DocumentSet snapshot() const;
  // Goes up by one with every open, change and close.
  [[nodiscard]] uint64_t generation() const;

 private:
  mutable std::mutex mutex_;
  DocumentSet documents_;
  uint64_t generation_ = 0;
};

// A new document text (its line index made over its own bytes).
[[nodiscard]] std::shared_ptr<const DocumentText> makeDocument(std::string uri, int64_t version, std::string bytes,
                                                               std::vector<size_t> unmappable);

}  // namespace lsp

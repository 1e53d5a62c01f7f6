#include "lsp/documents.h"

#include <algorithm>

#include "lsp/cp437.h"
#include "lsp/paths.h"
#include "lsp/uri.h"

namespace lsp {

std::shared_ptr<const DocumentText> makeDocument(std::string uri, int64_t version, std::string bytes,
                                                 std::vector<size_t> unmappable) {
  auto d = std::make_shared<DocumentText>();
  d->path = uriToPath(uri).value_or(std::string());
  if (!d->path.empty()) d->path = normalPath(d->path);
  d->uri = std::move(uri);
  d->version = version;
  d->bytes = std::move(bytes);
  d->unmappable = std::move(unmappable);
  d->lines = LineIndex(d->bytes);
  return d;
}

void DraftStore::open(const std::string& uri, int64_t version, const std::string& utf8) {
  Cp437Text text = utf8ToCp437(utf8);
  auto d = makeDocument(uri, version, std::move(text.bytes), std::move(text.unmappable));
  std::lock_guard<std::mutex> lock(mutex_);
  documents_[uri] = std::move(d);
  ++generation_;
}

bool DraftStore::change(const std::string& uri, int64_t version, const std::vector<TextChange>& changes) {
  std::shared_ptr<const DocumentText> old = get(uri);
  if (!old) return false;
  std::string bytes = old->bytes;
  std::vector<size_t> unmappable = old->unmappable;
  // The old index serves the first change: the bytes are the same.
  LineIndex lines = old->lines;
  bool linesCurrent = true;
  for (const TextChange& c : changes) {
    Cp437Text text = utf8ToCp437(c.utf8);
    if (!c.range) {
      bytes = std::move(text.bytes);
      unmappable = std::move(text.unmappable);
    } else {
      if (!linesCurrent) lines = LineIndex(bytes);
      size_t begin = lines.offset(c.range->start);
      size_t end = lines.offset(c.range->end);
      if (end < begin) std::swap(begin, end);
      bytes.replace(begin, end - begin, text.bytes);
      // The marks of the replaced stretch go, those after it move.
      std::vector<size_t> marks;
      for (size_t m : unmappable) {
        if (m < begin) {
          marks.push_back(m);
        } else if (m >= end) {
          marks.push_back(m - (end - begin) + text.bytes.size());
        }
      }
      for (size_t m : text.unmappable) marks.push_back(begin + m);
      std::sort(marks.begin(), marks.end());
      unmappable = std::move(marks);
    }
    linesCurrent = false;
  }
  auto d = makeDocument(uri, version, std::move(bytes), std::move(unmappable));
  std::lock_guard<std::mutex> lock(mutex_);
  documents_[uri] = std::move(d);
  ++generation_;
  return true;
}

bool DraftStore::close(const std::string& uri) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++generation_;
  return documents_.erase(uri) > 0;
}

std::shared_ptr<const DocumentText> DraftStore::get(const std::string& uri) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = documents_.find(uri);
  return it == documents_.end() ? nullptr : it->second;
}

DocumentSet DraftStore::snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return documents_;
}

uint64_t DraftStore::generation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return generation_;
}

}  // namespace lsp

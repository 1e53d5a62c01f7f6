#include "lsp/overlay_fs.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "common/ascii_case.h"
#include "common/file_names.h"
#include "platform/posix/posix_platform.h"

namespace fs = std::filesystem;

namespace lsp {

namespace {

// Reads from bytes held in memory.
class MemoryInput : public platform::InputFile {
 public:
  explicit MemoryInput(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}
  size_t read(void* buffer, size_t size) override {
    const std::string& b = *bytes_;
    const size_t n = position_ < b.size() ? std::min(size, b.size() - position_) : 0;
    if (n > 0) std::memcpy(buffer, b.data() + position_, n);
    position_ += n;
    return n;
  }
  bool seek(int64_t offset) override {
    if (offset < 0) return false;
    position_ = size_t(offset);
    return true;
  }

 private:
  std::shared_ptr<const std::string> bytes_;
  size_t position_ = 0;
};

// Passes a disk file's bytes on and keeps a copy of them where they lie in
// the file, up to a limit.
class RecordingInput : public platform::InputFile {
 public:
  RecordingInput(std::unique_ptr<platform::InputFile> file, std::shared_ptr<std::string> copy)
      : file_(std::move(file)), copy_(std::move(copy)) {}
  size_t read(void* buffer, size_t size) override {
    const size_t n = file_->read(buffer, size);
    if (n > 0 && position_ < OverlayFileSystem::KEEP_LIMIT) {
      const size_t kept = std::min(n, OverlayFileSystem::KEEP_LIMIT - position_);
      if (copy_->size() < position_ + kept) copy_->resize(position_ + kept);
      std::memcpy(copy_->data() + position_, buffer, kept);
    }
    position_ += n;
    return n;
  }
  bool seek(int64_t offset) override {
    if (!file_->seek(offset)) return false;
    position_ = size_t(offset);
    return true;
  }

 private:
  std::unique_ptr<platform::InputFile> file_;
  std::shared_ptr<std::string> copy_;
  size_t position_ = 0;
};

// Takes every byte and keeps none.
class DiscardingOutput : public platform::OutputFile {
 public:
  bool write(const void*, size_t) override { return true; }
  bool close() override { return true; }
};

bool hasWildcard(const std::string& name) { return name.find_first_of("*?") != std::string::npos; }

}  // namespace

OverlayFileSystem::OverlayFileSystem(platform::FileSystem& disk, const DocumentSet& documents, std::string directory,
                                     std::vector<std::string> allowed)
    : disk_(disk), directory_(std::move(directory)), allowed_(std::move(allowed)) {
  for (const auto& [uri, document] : documents) {
    if (!document->path.empty()) byPath_[fs::path(document->path).lexically_normal().string()] = document;
  }
}

void OverlayFileSystem::alias(const std::string& name, std::shared_ptr<const DocumentText> document) {
  aliases_[name] = std::move(document);
}

std::string OverlayFileSystem::absolute(const std::string& name) const {
  const std::string host = platform::posix::toHostPath(name);
  fs::path p(host);
  if (!p.is_absolute()) p = fs::path(directory_.empty() ? "/" : directory_) / p;
  return p.lexically_normal().string();
}

bool OverlayFileSystem::allowedPath(const std::string& canonical) const {
  return std::any_of(allowed_.begin(), allowed_.end(),
                     [&](const std::string& folder) { return isInside(canonical, folder); });
}

OverlayFileSystem::Found OverlayFileSystem::resolve(const std::string& name) {
  auto alias = aliases_.find(name);
  if (alias != aliases_.end()) return Found{alias->second->path, alias->second};
  const std::string full = absolute(name);
  auto exact = byPath_.find(full);
  if (exact != byPath_.end()) return Found{full, exact->second};
  const std::string existing = platform::posix::findExistingPath(full);
  std::error_code error;
  if (fs::exists(fs::symlink_status(existing, error))) {
    const std::string normal = fs::path(existing).lexically_normal().string();
    auto open = byPath_.find(normal);
    if (open != byPath_.end()) return Found{normal, open->second};
    const std::string canonical = canonicalPath(existing);
    open = byPath_.find(canonical);
    if (open != byPath_.end()) return Found{canonical, open->second};
    return Found{canonical, nullptr};
  }
  // A document that is not on disk yet, named in another case.
  for (const auto& [path, document] : byPath_) {
    if (common::equalsIgnoreCase(path, full)) return Found{path, document};
  }
  return Found{};
}

std::unique_ptr<platform::InputFile> OverlayFileSystem::openRead(const std::string& name) {
  if (common::isNullDevice(name)) return std::make_unique<MemoryInput>(std::make_shared<const std::string>());
  Found found = resolve(name);
  if (found.path.empty()) return nullptr;
  if (found.document) {
    names_[name] = found.path;
    std::shared_ptr<const std::string> bytes(found.document, &found.document->bytes);
    opened_[found.path] = OpenedFile{found.path, bytes, found.document};
    return std::make_unique<MemoryInput>(std::move(bytes));
  }
  std::error_code error;
  if (!allowedPath(found.path)) {
    refuse(name, found.path, "lies outside the workspace and the include folders");
    return nullptr;
  }
  if (!fs::is_regular_file(fs::status(found.path, error))) {
    refuse(name, found.path, "is not an ordinary file");
    return nullptr;
  }
  std::unique_ptr<platform::InputFile> file = disk_.openRead(found.path);
  if (!file) return nullptr;
  names_[name] = found.path;
  OpenedFile& record = opened_[found.path];
  std::shared_ptr<std::string> copy;
  if (record.bytes && !record.document) {
    // Reopened (after an include file): the copy goes on.
    copy = std::const_pointer_cast<std::string>(record.bytes);
  } else {
    copy = std::make_shared<std::string>();
  }
  record = OpenedFile{found.path, copy, nullptr};
  return std::make_unique<RecordingInput>(std::move(file), std::move(copy));
}

std::unique_ptr<platform::OutputFile> OverlayFileSystem::create(const std::string&) {
  return std::make_unique<DiscardingOutput>();
}

std::vector<platform::FoundFile> OverlayFileSystem::findFiles(const std::string& pattern) {
  std::vector<platform::FoundFile> found;
  if (!hasWildcard(pattern)) {
    Found f = resolve(pattern);
    std::error_code error;
    const std::string leaf = fs::path(f.path).filename().string();
    if (f.document) {
      found.push_back(platform::FoundFile{leaf, int64_t(f.document->bytes.size())});
    } else if (!f.path.empty() && allowedPath(f.path) && fs::is_regular_file(fs::status(f.path, error))) {
      const auto size = fs::file_size(f.path, error);
      if (!error) found.push_back(platform::FoundFile{leaf, int64_t(size)});
    } else if (!f.path.empty()) {
      refuse(pattern, f.path,
             allowedPath(f.path) ? "is not an ordinary file" : "lies outside the workspace and the include folders");
    }
    return found;
  }
  const std::string full = absolute(pattern);
  const std::string folder = fs::path(full).parent_path().string();
  for (platform::FoundFile& entry : disk_.findFiles(full)) {
    if (allowedPath(canonicalPath(folder + "/" + entry.name))) found.push_back(std::move(entry));
  }
  return found;
}

void OverlayFileSystem::refuse(const std::string& name, const std::string& path, const std::string& reason) {
  refused_[name] = reason;
  if (onRefused) onRefused(name + " is not read in the editor: " + path + " " + reason + ".");
}

std::string OverlayFileSystem::pathOf(const std::string& name) const {
  auto it = names_.find(name);
  return it == names_.end() ? std::string() : it->second;
}

}  // namespace lsp

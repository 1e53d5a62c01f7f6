#pragma once
// In-memory stand-ins for the platform interfaces: files held in a map,
// keys and lines played back from strings, commands recorded.

#include <cstring>
#include <deque>
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/file_names.h"
#include "common/text_output.h"
#include "platform/platform.h"
#include "platform/wildcard.h"

namespace testing_support {

class FakeFileSystem : public platform::FileSystem {
 public:
  std::map<std::string, std::string> files;  // name -> contents, names with "/" separators

  static std::string normalise(std::string name) {
    for (char& c : name) if (c == '\\') c = '/';
    return name;
  }

  // Finds a stored file: the exact name first, then without regard to case.
  const std::string* lookup(const std::string& name) const {
    std::string n = normalise(name);
    auto it = files.find(n);
    if (it != files.end()) return &it->first;
    for (const auto& [k, v] : files) {
      if (common::equalsIgnoreCase(k, n)) return &k;
    }
    return nullptr;
  }

  std::unique_ptr<platform::InputFile> openRead(const std::string& name) override {
    if (common::isNullDevice(name)) return std::make_unique<Input>(std::string());
    const std::string* key = lookup(name);
    if (!key) return nullptr;
    return std::make_unique<Input>(files.at(*key), &seeks);
  }

  std::unique_ptr<platform::OutputFile> create(const std::string& name) override {
    if (common::isNullDevice(name)) return std::make_unique<Output>(nullptr);
    std::string n = normalise(name);
    if (unwritable.count(n)) return nullptr;
    files[n].clear();
    return std::make_unique<Output>(&files[n]);
  }

  std::vector<platform::FoundFile> findFiles(const std::string& pattern) override {
    std::string p = normalise(pattern);
    size_t slash = p.rfind('/');
    std::string dir = slash == std::string::npos ? "" : p.substr(0, slash + 1);
    std::string namePattern = slash == std::string::npos ? p : p.substr(slash + 1);
    std::vector<platform::FoundFile> found;
    for (const auto& [k, v] : files) {
      size_t ks = k.rfind('/');
      std::string kdir = ks == std::string::npos ? "" : k.substr(0, ks + 1);
      std::string kname = ks == std::string::npos ? k : k.substr(ks + 1);
      if (!common::equalsIgnoreCase(kdir, dir) || kname.empty() || kname[0] == '.') continue;
      if (platform::matchesWildcard(namePattern, kname)) found.push_back({kname, int64_t(v.size())});
    }
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
      return platform::lessIgnoreCase(a.name, b.name);
    });
    return found;
  }

  std::set<std::string> unwritable;  // names whose create() fails
  std::vector<int64_t> seeks;         // the offsets files read were moved to

 private:
  class Input : public platform::InputFile {
   public:
    explicit Input(std::string data, std::vector<int64_t>* seeks = nullptr) : data_(std::move(data)), seeks_(seeks) {}
    size_t read(void* buffer, size_t size) override {
      size_t n = pos_ < data_.size() ? std::min(size, data_.size() - pos_) : 0;
      std::memcpy(buffer, data_.data() + pos_, n);
      pos_ += n;
      return n;
    }
    bool seek(int64_t offset) override {
      if (seeks_) seeks_->push_back(offset);
      pos_ = size_t(offset);
      return true;
    }

   private:
    std::string data_;
    size_t pos_ = 0;
    std::vector<int64_t>* seeks_;
  };

  class Output : public platform::OutputFile {
   public:
    explicit Output(std::string* target) : target_(target) {}
    bool write(const void* data, size_t size) override {
      if (target_) target_->append(static_cast<const char*>(data), size);
      return true;
    }
    bool close() override { return true; }

   private:
    std::string* target_;
  };
};

class FakeConsole : public platform::Console {
 public:
  std::string keys;   // played back one byte per readKey
  std::string input;  // played back line by line by readLine
  int readKey() override {
    if (keyPos_ >= keys.size()) return -1;
    return static_cast<unsigned char>(keys[keyPos_++]);
  }
  std::optional<std::string> readLine() override {
    if (inputPos_ >= input.size()) return std::nullopt;
    size_t nl = input.find('\n', inputPos_);
    size_t end = nl == std::string::npos ? input.size() : nl + 1;
    std::string line = input.substr(inputPos_, end - inputPos_);
    inputPos_ = end;
    return line;
  }

 private:
  size_t keyPos_ = 0, inputPos_ = 0;
};

class FakeCommandRunner : public platform::CommandRunner {
 public:
  std::vector<std::string> commands;
  void run(const std::string& commandLine) override { commands.push_back(commandLine); }
};

class FakeSystemInfo : public platform::SystemInfo {
 public:
  int64_t freeMemory() override { return 123456; }
};

// All four fakes together.
struct FakePlatform {
  FakeFileSystem files;
  FakeConsole console;
  FakeCommandRunner commands;
  FakeSystemInfo system;
  platform::Platform platform() { return platform::Platform{files, console, commands, system}; }
};

// Keeps what a run writes.
class StringOutput : public common::TextOutput {
 public:
  void write(const char* data, size_t size) override { text_.append(data, size); }
  using common::TextOutput::write;
  [[nodiscard]] const std::string& str() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

}  // namespace testing_support

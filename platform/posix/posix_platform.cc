#include "platform/posix/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "common/file_names.h"
#include "platform/wildcard.h"

namespace platform::posix {

namespace {

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Entries of a directory, "." and ".." left out.
std::vector<std::string> listDirectory(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return names;
  while (struct dirent* e = ::readdir(d)) {
    std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  if (dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

class PosixInputFile : public InputFile {
 public:
  explicit PosixInputFile(int fd) : fd_(fd) {}
  ~PosixInputFile() override { ::close(fd_); }
  size_t read(void* buffer, size_t size) override {
    for (;;) {
      ssize_t n = ::read(fd_, buffer, size);
      if (n >= 0) return size_t(n);
      if (errno != EINTR) return 0;
    }
  }
  bool seek(int64_t offset) override { return ::lseek(fd_, off_t(offset), SEEK_SET) == off_t(offset); }

 private:
  int fd_;
};

// An output file is written in one of two ways. Replacing: the bytes go to
// a new file beside the target, which takes the target's name only when it
// is complete and closed without error; until then, and whenever writing
// fails, the old file stays as it was and the new one is removed. Direct:
// the target itself is opened (the null device, a FIFO, a terminal, a file
// with several names, a folder where no new file can be made); an ordinary
// file is then written over from its start and cut to the new length when
// it is closed.
class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(int fd, bool cutAtClose, std::string temporary, std::string target)
      : fd_(fd), cutAtClose_(cutAtClose), temporary_(std::move(temporary)), target_(std::move(target)) {}
  ~PosixOutputFile() override {
    // A file that is never closed was not finished: it does not replace
    // the old one.
    if (!temporary_.empty()) ok_ = false;
    close();
  }
  bool write(const void* data, size_t size) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0 && fd_ >= 0 && ok_) {
      ssize_t n = ::write(fd_, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        ok_ = false;
        break;
      }
      p += n;
      size -= size_t(n);
      written_ += off_t(n);
    }
    return ok_ && fd_ >= 0;
  }
  bool close() override {
    if (fd_ < 0) return ok_;
    if (cutAtClose_ && ok_ && ::ftruncate(fd_, written_) != 0) ok_ = false;
    if (::close(fd_) != 0) ok_ = false;
    fd_ = -1;
    if (!temporary_.empty()) {
      if (ok_) ok_ = putInPlace();
      if (!ok_) ::unlink(temporary_.c_str());
      temporary_.clear();
    }
    return ok_;
  }

 private:
  // Gives the new file the target's name. Over an existing file the two
  // names are exchanged and the old file then removed: on ext4, renaming a
  // new file over an old one waits for the new one's data to reach the
  // disk, which costs more than a small assembly. Where the exchange is not
  // supported (or the target has gone) a plain rename does it.
  bool putInPlace() {
    if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) == 0) {
      ::unlink(temporary_.c_str());
      return true;
    }
    return ::rename(temporary_.c_str(), target_.c_str()) == 0;
  }

  int fd_;
  bool cutAtClose_;
  std::string temporary_;  // the new file while it is being written
  std::string target_;     // the name it takes when it is complete
  off_t written_ = 0;
  bool ok_ = true;
};

// The file a symbolic link finally points to; the path itself when it is
// not a link, or when the chain of links is too long or broken. exists tells
// whether there is a file under the returned path, and st is its status.
std::string followLinks(const std::string& path, struct stat& st, bool& exists) {
  std::string current = path;
  for (int depth = 0;; ++depth) {
    if (depth == 40) {
      current = path;
      break;
    }
    // What lstat does not find, stat does not find either.
    exists = ::lstat(current.c_str(), &st) == 0;
    if (!exists || !S_ISLNK(st.st_mode)) return current;
    std::string target(size_t(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
    if (n < 0 || size_t(n) >= target.size()) break;
    target.resize(size_t(n));
    if (target[0] != '/') {
      size_t slash = current.rfind('/');
      if (slash != std::string::npos) target = current.substr(0, slash + 1) + target;
    }
    current = target;
  }
  exists = ::stat(current.c_str(), &st) == 0;
  return current;
}

// Creates a new, empty file in dir for the bytes that are to replace a
// file there; -1 when none can be made. The name starts with a dot, so that
// directory searches pass over it.
int createTemporary(const std::string& dir, const std::string& base, std::string& name) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08x%08x", unsigned(random()), unsigned(random()));
    name = joinPath(dir, "." + base + suffix);
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Keeps the terminal in raw mode without echo for one key.
class RawTerminal {
 public:
  RawTerminal() {
    active_ = ::tcgetattr(STDIN_FILENO, &saved_) == 0;
    if (!active_) return;
    termios raw = saved_;
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  ~RawTerminal() {
    if (active_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }

 private:
  termios saved_{};
  bool active_ = false;
};

int readByte() {
  unsigned char c;
  for (;;) {
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return -1;
  }
}

}  // namespace

std::string toHostPath(const std::string& name) {
  if (common::isNullDevice(name)) return "/dev/null";
  std::string path = name;
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string findExistingPath(const std::string& name) {
  std::string path = toHostPath(name);
  if (path.empty() || exists(path)) return path;
  // Walk the components, matching each one without regard to case.
  std::string built;
  size_t i = 0;
  if (path[0] == '/') {
    built.push_back('/');
    i = 1;
  }
  while (i <= path.size()) {
    size_t slash = path.find('/', i);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(i, slash - i);
    i = slash + 1;
    if (part.empty() || part == "." || part == "..") {
      if (!part.empty()) built = joinPath(built, part);
      continue;
    }
    std::string exact = joinPath(built, part);
    if (exists(exact)) {
      built = exact;
      continue;
    }
    std::string found;
    for (const std::string& entry : listDirectory(built)) {
      if (common::equalsIgnoreCase(entry, part)) {
        found = entry;
        break;
      }
    }
    if (found.empty()) return path;
    built = joinPath(built, found);
  }
  return built;
}

std::unique_ptr<InputFile> PosixFileSystem::openRead(const std::string& name) {
  // Only ordinary files are read, and the null device. A FIFO or a terminal
  // named by a source would wait for input for ever, and a device such as
  // /dev/zero would give one endless line. O_NONBLOCK makes the open of a
  // FIFO return at once, so that fstat can turn it away; reading an
  // ordinary file or the null device does not heed it. The name as it is
  // written is tried first, the search without regard to case only when
  // that fails.
  const std::string path = toHostPath(name);
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const std::string found = findExistingPath(name);
    if (found == path || (fd = ::open(found.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) < 0) return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || common::isNullDevice(name))) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixInputFile>(fd);
}

std::unique_ptr<OutputFile> PosixFileSystem::create(const std::string& name) {
  const std::string path = toHostPath(name);
  struct stat old;
  bool exists = false;
  const std::string target = followLinks(path, old, exists);
  // A file that may not be written keeps its protection: it is not replaced.
  const bool replace = !exists || (S_ISREG(old.st_mode) && old.st_nlink == 1 && ::access(target.c_str(), W_OK) == 0);
  if (!common::isNullDevice(name) && replace) {
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string temporary;
    int fd = createTemporary(dir, target.substr(slash + 1), temporary);
    if (fd >= 0) {
      // The new file keeps the old one's permissions.
      if (exists && ::fchmod(fd, old.st_mode & 07777) != 0) {
        ::close(fd);
        ::unlink(temporary.c_str());
        return nullptr;
      }
      return std::make_unique<PosixOutputFile>(fd, false, std::move(temporary), target);
    }
  }
  // Written in place. An ordinary file that exists already is written over
  // from its start and cut to the new length when it is closed.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  const bool ordinary = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  return std::make_unique<PosixOutputFile>(fd, ordinary, std::string(), std::string());
}

std::vector<FoundFile> PosixFileSystem::findFiles(const std::string& pattern) {
  std::string path = toHostPath(pattern);
  size_t slash = path.rfind('/');
  std::string dirPart = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string namePart = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string dir = dirPart.empty() ? std::string() : findExistingPath(dirPart);
  std::vector<FoundFile> found;
  for (const std::string& entry : listDirectory(dir)) {
    if (entry[0] == '.' || !matchesWildcard(namePart, entry)) continue;
    std::string full = joinPath(dir, entry);
    struct stat st;
    if (::stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    found.push_back(FoundFile{entry, int64_t(st.st_size)});
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const FoundFile& a, const FoundFile& b) { return lessIgnoreCase(a.name, b.name); });
  return found;
}

int PosixConsole::readKey() {
  std::fflush(stdout);
  if (::isatty(STDIN_FILENO)) {
    RawTerminal raw;
    return readByte();
  }
  return readByte();
}

std::optional<std::string> PosixConsole::readLine() {
  std::fflush(stdout);
  std::string line;
  for (;;) {
    int c = readByte();
    if (c < 0) break;
    line += char(c);
    if (c == '\n') break;
  }
  if (line.empty()) return std::nullopt;
  return line;
}

void PosixCommandRunner::run(const std::string& commandLine) {
  std::fflush(stdout);
  pid_t pid = ::fork();
  if (pid < 0) return;
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

PosixPlatform::PosixPlatform() {
  // One poll tells which of the three are closed.
  pollfd standard[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  while (::poll(standard, 3, 0) < 0) {
    if (errno != EINTR) return;
  }
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (!(standard[fd].revents & POLLNVAL)) continue;
    int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

// (A failed write through std::cout or StandardOutput marks stdout in error.)
bool PosixPlatform::standardOutputLost() { return std::fflush(stdout) != 0 || std::ferror(stdout); }

int64_t PosixSystemInfo::freeMemory() {
  long pages = ::sysconf(_SC_AVPHYS_PAGES);
  long size = ::sysconf(_SC_PAGESIZE);
  if (pages < 0 || size < 0) return 0;
  return int64_t(pages) * int64_t(size);
}

}  // namespace platform::posix

namespace platform {

void* allocateZeroed(size_t size) {
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return memory == MAP_FAILED ? nullptr : memory;
}

void releaseZeroed(void* memory, size_t size) { ::munmap(memory, size); }

namespace {
constexpr size_t LARGE_PAGE = size_t(2) << 20;
}

void* resizeBlock(void* block, size_t oldBytes, size_t& bytes) {
  if (bytes < LARGE_PAGE) return std::realloc(block, bytes);
  if (bytes > SIZE_MAX / 2) return nullptr;
  bytes = (bytes + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
  // One large page more than needed, so that an aligned stretch can be cut
  // out of it.
  auto* mapped = static_cast<char*>(
      ::mmap(nullptr, bytes + LARGE_PAGE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  if (mapped == MAP_FAILED) return nullptr;
  char* aligned = mapped + (-reinterpret_cast<uintptr_t>(mapped) & (LARGE_PAGE - 1));
  if (aligned != mapped) ::munmap(mapped, aligned - mapped);
  ::munmap(aligned + bytes, mapped + LARGE_PAGE - aligned);
  ::madvise(aligned, bytes, MADV_HUGEPAGE);  // only a hint: without it, small pages
  if (oldBytes >= LARGE_PAGE) {
    // A mapped block moves over with its pages, which stay where they are.
    if (::mremap(block, oldBytes, oldBytes, MREMAP_MAYMOVE | MREMAP_FIXED, aligned) == MAP_FAILED) {
      ::munmap(aligned, bytes);
      return nullptr;
    }
  } else if (block != nullptr) {
    std::memcpy(aligned, block, oldBytes);
    std::free(block);
  }
  return aligned;
}

void releaseBlock(void* block, size_t bytes) {
  if (bytes >= LARGE_PAGE) {
    ::munmap(block, bytes);
  } else {
    std::free(block);
  }
}

}  // namespace platform

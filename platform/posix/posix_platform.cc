#include "platform/posix/posix_platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ostream>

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

// With cutAtClose, the file is an ordinary file that may hold older bytes
// past what is written: close cuts it to the length written.
class PosixOutputFile : public OutputFile {
 public:
  PosixOutputFile(int fd, bool cutAtClose) : fd_(fd), cutAtClose_(cutAtClose) {}
  ~PosixOutputFile() override { close(); }
  bool write(const void* data, size_t size) override {
    const char* p = static_cast<const char*>(data);
    while (size > 0 && fd_ >= 0) {
      ssize_t n = ::write(fd_, p, size);
      if (n < 0) {
        if (errno == EINTR) continue;
        ok_ = false;
        return false;
      }
      p += n;
      size -= size_t(n);
      written_ += off_t(n);
    }
    return ok_;
  }
  bool close() override {
    if (fd_ >= 0) {
      if (cutAtClose_ && ::ftruncate(fd_, written_) != 0) ok_ = false;
      if (::close(fd_) != 0) ok_ = false;
      fd_ = -1;
    }
    return ok_;
  }

 private:
  int fd_;
  bool cutAtClose_;
  off_t written_ = 0;
  bool ok_ = true;
};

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
  std::string path = findExistingPath(name);
  // Only ordinary files are read, and the null device. A FIFO or a terminal
  // named by a source would wait for input for ever, and a device such as
  // /dev/zero would give one endless line. O_NONBLOCK makes the open of a
  // FIFO return at once, so that fstat can turn it away.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  bool readable = ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || common::isNullDevice(name));
  int flags = readable ? ::fcntl(fd, F_GETFL) : -1;
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<PosixInputFile>(fd);
}

std::unique_ptr<OutputFile> PosixFileSystem::create(const std::string& name) {
  std::string path = toHostPath(name);
  // An ordinary file that exists already is written over from its start and
  // cut to the new length when it is closed, rather than emptied first: on
  // file systems such as ext4, closing a file that was emptied and written
  // again waits for its data to reach the disk, which costs more than the
  // rest of a small assembly.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  struct stat st;
  const bool ordinary = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  return std::make_unique<PosixOutputFile>(fd, ordinary);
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
  out_.flush();
  if (::isatty(STDIN_FILENO)) {
    RawTerminal raw;
    return readByte();
  }
  return readByte();
}

std::optional<std::string> PosixConsole::readLine() {
  out_.flush();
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
  out_.flush();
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

int64_t PosixSystemInfo::freeMemory() {
  long pages = ::sysconf(_SC_AVPHYS_PAGES);
  long size = ::sysconf(_SC_PAGESIZE);
  if (pages < 0 || size < 0) return 0;
  return int64_t(pages) * int64_t(size);
}

}  // namespace platform::posix

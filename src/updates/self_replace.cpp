/*
 * Locates the running executable, replaces it with new bytes in a way that never exposes a
 * half-written file, and re-executes it with the original arguments. replaceFileAtomically takes
 * the bytes through the caller's callback. It writes them to a temporary file in the target's
 * folder and copies the old permission bits. It then syncs and renames the file over the target.
 * On any failure the temporary file is removed and the target is left untouched.
 * execWithSameArguments rebuilds argv from /proc/self/cmdline and marks inherited descriptors
 * close-on-exec before calling execv.
 */
#include "updates/self_replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "lib/app_error.h"

namespace qd {

namespace {

// Owns one file descriptor.
class UniqueFd {
 public:
  // A moved-from UniqueFd holds -1, so only one owner ever closes the descriptor, and reset() on
  // -1 does nothing.
  explicit UniqueFd(int fd = -1) : fd_(fd) {}
  ~UniqueFd() { reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = other.release();
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void reset() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// The errno is kept in the AppError alongside the text.
AppError failure(const std::string& what, int errnum) {
  return AppError::io("Could not install the update: " + what + ": " + std::strerror(errnum),
                      errnum);
}

// For example, "quenderby" gives ".", "/quenderby" gives "/" and "/opt/q/quenderby" gives
// "/opt/q".
std::string parentFolder(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

void writeAll(int fd, const char* data, std::size_t length) {
  // write may accept fewer bytes than asked, so the pointer and the remaining length advance by
  // what was written. EINTR retries the same chunk.
  while (length > 0) {
    ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      throw failure("writing the new executable", errno);
    }
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

// Descriptors left open would leak into the restarted program (database, listening sockets).
void closeOnExecAll() {
  DIR* folder = ::opendir("/proc/self/fd");
  if (!folder) return;
  int own = ::dirfd(folder);
  while (dirent* entry = ::readdir(folder)) {
    char* end = nullptr;
    long fd = std::strtol(entry->d_name, &end, 10);
    // This skips names that are not plain numbers (such as "." and ".."), descriptors 0 to 2, and
    // the descriptor reading this directory, which closedir closes anyway.
    if (*end != '\0' || end == entry->d_name || fd <= 2 || fd == own) continue;
    int flags = ::fcntl(static_cast<int>(fd), F_GETFD);
    if (flags >= 0) ::fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
  }
  ::closedir(folder);
}

}  // namespace

std::string runningExecutablePath() {
  std::vector<char> buffer(PATH_MAX);
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length < 0) throw AppError::io("Cannot find the running executable", errno);
  if (static_cast<std::size_t>(length) >= buffer.size()) {
    throw AppError::message("Cannot find the running executable: its path is too long");
  }
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

void replaceFileAtomically(const std::string& target,
                           const std::function<void(const ByteSink&)>& write) {
  struct stat old {};
  if (::stat(target.c_str(), &old) != 0) throw failure(target, errno);
  // A directory or device at the target path is refused with EINVAL before anything is written.
  if (!S_ISREG(old.st_mode)) throw failure(target, EINVAL);

  const std::string folder = parentFolder(target);
  // The temporary file sits in the target's own folder, so the later rename stays within one
  // filesystem. mkostemp replaces the XXXXXX suffix.
  std::string temporary = folder + "/.quenderby-update-XXXXXX";
  UniqueFd file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) throw failure(folder, errno);

  try {
    write([&](const char* data, std::size_t length) { writeAll(file.get(), data, length); });
    // The mask 07777 keeps the permission, setuid, setgid and sticky bits of the file being
    // replaced.
    if (::fchmod(file.get(), old.st_mode & 07777) != 0) throw failure(temporary, errno);
    if (::fsync(file.get()) != 0) throw failure(temporary, errno);
    // The descriptor is released before closing, so the catch block's reset cannot close it a
    // second time. Errors from close are still reported.
    if (::close(file.release()) != 0) throw failure(temporary, errno);
    // rename swaps the directory entry in one step. A process already running the old file keeps
    // its open inode.
    if (::rename(temporary.c_str(), target.c_str()) != 0) throw failure(target, errno);
  } catch (...) {
    file.reset();
    ::unlink(temporary.c_str());
    throw;
  }

  // The rename is durable only once the folder itself reaches the disk; a failure here leaves the
  // new file in place, so it is not worth failing the install for.
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
}

void execWithSameArguments(const std::string& executable) {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t at = 0;
  // /proc/self/cmdline holds NUL-terminated arguments, so "quenderby\0serve\0" splits into two
  // arguments.
  while (at < text.size()) {
    std::size_t end = text.find('\0', at);
    if (end == std::string::npos) end = text.size();
    arguments.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  // An empty command line still gives execv an argv[0].
  if (arguments.empty()) arguments.push_back(executable);

  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // This comes after all allocations, so the descriptors are marked only once nothing else is left
  // to throw before execv.
  closeOnExecAll();
  ::execv(executable.c_str(), argv.data());
  // execv returns only on failure, and errno then holds its reason.
  throw AppError::io("Could not restart Quenderby: " + std::string(std::strerror(errno)), errno);
}

}  // namespace qd

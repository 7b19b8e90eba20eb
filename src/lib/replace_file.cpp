#include "lib/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "lib/app_error.h"
#include "lib/random.h"

namespace qd {

namespace {

// Owns the temporary file until it has been renamed into place; removes it on any failure.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {
    // 0666 and not 0600: the umask then gives the file the same rights as any file the user
    // saves, which a later rename keeps.
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ < 0) throw AppError::io(errno);
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!renamed_) ::unlink(path_.c_str());
  }

  void write(std::string_view text) {
    while (!text.empty()) {
      ssize_t written = ::write(fd_, text.data(), text.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        throw AppError::io(errno);
      }
      text.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  void syncAndClose() {
    if (::fsync(fd_) != 0) throw AppError::io(errno);
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) throw AppError::io(errno);
  }

  void renameTo(const std::string& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) throw AppError::io(errno);
    renamed_ = true;
  }

 private:
  std::string path_;
  int fd_ = -1;
  bool renamed_ = false;
};

// Makes the rename itself durable. Best effort: the file is complete at this point either way.
void syncDirectory(const std::filesystem::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

void replaceFile(const std::string& path, std::string_view text) {
  std::filesystem::path target(path);
  std::filesystem::path temp =
      target.parent_path() / ("." + target.filename().string() + "." + randomHex(6) + ".tmp");
  TempFile file(temp.string());
  file.write(text);
  file.syncAndClose();
  file.renameTo(path);
  syncDirectory(target.parent_path());
}

}  // namespace qd

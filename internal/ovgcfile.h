#ifndef OVGCFILE_H
#define OVGCFILE_H

// Files written whole or not at all, and whether two names are one file. Private to the
// libraries and the program; POSIX.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>

namespace ovgc::file {

/// True when `a` and `b` both name one existing file: the same device and inode, through
/// any links.
inline bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

/// A file written in place of another, so that the old one stays whole until the new one
/// is: the bytes go to a new hidden file beside the target (".name.XXXXXX", made with
/// O_EXCL, so with the mode a new file gets, or the existing target's mode), which
/// commit() renames over the target once everything was written and closed; on any
/// failure, or when the object goes without commit(), the hidden file is removed and the
/// target is as it was. A symbolic link is followed to the file it names, which is
/// replaced, and the link kept. A target that exists and is not a regular file (a
/// device, a FIFO) is written directly, as is an existing file in a directory where no
/// file can be made; one that cannot be written is not replaced. Not copyable; one thread at
/// a time.
class Replacement {
 public:
  Replacement() = default;
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;
  ~Replacement() { discard(); }

  /// Opens the stream for `path`; false, with errno set, when it cannot be.
  bool open(const std::string& path) {
    discard();
    std::string target;
    struct stat status;
    bool exists = false;
    if (!resolve(path, target, status, exists)) return false;
    if (exists && !S_ISREG(status.st_mode)) return open_directly(target);
    if (exists) {  // replaced only where it could be written, as it is when written in place
      const int probe = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
      if (probe < 0) return false;
      ::close(probe);
    }
    const std::size_t slash = target.find_last_of('/');
    const std::string directory = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    static std::atomic<unsigned long> made{0};
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
      const unsigned long mix =
          static_cast<unsigned long>(getpid()) * 2654435761UL ^ made.fetch_add(1) * 40503UL ^
          static_cast<unsigned long>(std::chrono::steady_clock::now().time_since_epoch().count());
      char suffix[8];
      for (int i = 0; i < 6; ++i)
        suffix[i] = "abcdefghijklmnopqrstuvwxyz0123456789"[(mix >> (5 * i)) % 36];
      suffix[6] = '\0';
      temporary_.assign(directory).append(".").append(base).append(".").append(suffix);
      fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
      if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
      const int error = errno;
      temporary_.clear();
      // The directory takes no new file, but the file itself may still be written.
      if (exists && (error == EACCES || error == EPERM)) return open_directly(target);
      errno = error;
      return false;
    }
    if ((exists && fchmod(fd, status.st_mode & 07777) != 0) || !(file_ = fdopen(fd, "wb"))) {
      const int error = errno;
      ::close(fd);
      discard();
      errno = error;
      return false;
    }
    target_ = target;
    return true;
  }

  /// Where the bytes go; null when not open.
  std::FILE* stream() const { return file_; }

  /// Closes the stream and puts the file in the target's place; false, with errno set,
  /// when the close or the rename failed, the target then as it was.
  bool commit() {
    if (!file_) return errno = EBADF, false;
    std::FILE* file = file_;
    file_ = nullptr;
    errno = 0;
    const bool closed = std::fclose(file) == 0;
    if (!closed) errno = errno ? errno : EIO;
    if (!closed || (!temporary_.empty() && std::rename(temporary_.c_str(), target_.c_str()))) {
      const int error = errno;
      discard();
      errno = error;
      return false;
    }
    temporary_.clear();
    return true;
  }

  /// Closes the stream unfinished; the target is as it was (a device keeps what it was
  /// sent).
  void discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!temporary_.empty()) unlink(temporary_.c_str());
    temporary_.clear();
  }

 private:
  /// The file that `path` names after its links; `exists` and `status` say what is there.
  static bool resolve(const std::string& path, std::string& target, struct stat& status,
                      bool& exists) {
    target = path;
    for (int links = 0;; ++links) {
      if (lstat(target.c_str(), &status) != 0) {
        if (errno != ENOENT) return false;
        exists = false;
        return true;
      }
      if (!S_ISLNK(status.st_mode)) break;
      if (links == 40) return errno = ELOOP, false;
      std::string to(static_cast<std::size_t>(status.st_size > 0 ? status.st_size : 255) + 1, '\0');
      const ssize_t length = readlink(target.c_str(), &to[0], to.size());
      if (length < 0) return false;
      if (static_cast<std::size_t>(length) == to.size()) return errno = ENAMETOOLONG, false;
      to.resize(static_cast<std::size_t>(length));
      const std::size_t slash = target.find_last_of('/');
      if (to[0] == '/' || slash == std::string::npos) {
        target = to;
      } else {
        target.resize(slash + 1);
        target += to;
      }
    }
    exists = true;
    return true;
  }

  bool open_directly(const std::string& target) {
    file_ = std::fopen(target.c_str(), "wb");
    return file_ != nullptr;
  }

  std::string target_, temporary_;  // temporary_: empty when writing directly
  std::FILE* file_ = nullptr;
};

}  // namespace ovgc::file

#endif

// Preloaded into the program by its tests, steered by the environment:
//   OVGC_SHIM_WRITES=FILE        at exit, writes into FILE how many system calls wrote
//                                standard output;
//   OVGC_SHIM_READ_LIMIT=N       reads fail with EIO once N bytes have been read.

#include <dlfcn.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<long> writes{0}, read_bytes{0};

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

long limit(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::atol(value) : -1;
}

void write_count(const char* variable, long count) {
  const char* path = std::getenv(variable);
  if (!path) return;
  if (FILE* out = std::fopen(path, "w")) {
    std::fprintf(out, "%ld\n", count);
    std::fclose(out);
  }
}

struct Report {
  ~Report() { write_count("OVGC_SHIM_WRITES", writes.load()); }
} report;

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
  static const auto real = next<ssize_t (*)(int, const void*, size_t)>("write");
  if (fd == STDOUT_FILENO) ++writes;
  return real(fd, data, size);
}

extern "C" ssize_t writev(int fd, const struct iovec* parts, int count) {
  static const auto real = next<ssize_t (*)(int, const struct iovec*, int)>("writev");
  if (fd == STDOUT_FILENO) ++writes;
  return real(fd, parts, count);
}

extern "C" ssize_t read(int fd, void* data, size_t size) {
  static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
  static const long allowed = limit("OVGC_SHIM_READ_LIMIT");
  if (allowed >= 0) {
    const long left = allowed - read_bytes.load();
    if (left <= 0) {
      errno = EIO;
      return -1;
    }
    if (static_cast<long>(size) > left) size = static_cast<size_t>(left);
  }
  const ssize_t got = real(fd, data, size);
  if (got > 0) read_bytes += got;
  return got;
}

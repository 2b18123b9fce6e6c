// Preloaded into the program by its tests: counts the system calls that write standard
// output and, at exit, writes the count into the file named by OVGC_SHIM_WRITES.

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<long> writes{0};

template <class F>
F next(const char* name) {
  return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

struct Report {
  ~Report() {
    const char* path = std::getenv("OVGC_SHIM_WRITES");
    if (!path) return;
    if (FILE* out = std::fopen(path, "w")) {
      std::fprintf(out, "%ld\n", writes.load());
      std::fclose(out);
    }
  }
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

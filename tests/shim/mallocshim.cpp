// Preloaded into the program by its tests, steered by the environment: malloc fails once it
// has given OVGC_SHIM_MALLOC_LIMIT blocks, and at exit the number of blocks it gave is
// written into the file OVGC_SHIM_MALLOCS names. Not for sanitizer builds, whose runtime
// must own every block.

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" void* __libc_malloc(size_t size);

namespace {

std::atomic<long> given{0};

struct Report {
  ~Report() {
    const char* path = std::getenv("OVGC_SHIM_MALLOCS");
    if (!path) return;
    if (FILE* out = std::fopen(path, "w")) {
      std::fprintf(out, "%ld\n", given.load());
      std::fclose(out);
    }
  }
} report;

}  // namespace

extern "C" void* malloc(size_t size) {
  static const char* const limit = std::getenv("OVGC_SHIM_MALLOC_LIMIT");
  static const long allowed = limit ? std::atol(limit) : -1;
  if (allowed >= 0 && given.load() >= allowed) {
    errno = ENOMEM;
    return nullptr;
  }
  ++given;
  return __libc_malloc(size);
}

// Preloaded into the program by its tests, steered by the environment: malloc fails once it
// has given OVGC_SHIM_MALLOC_LIMIT blocks, and at exit the number of blocks it gave is
// written into the file OVGC_SHIM_MALLOCS names. Not for sanitizer builds, whose runtime
// must own every block. Fontconfig faults where a block is refused, in its parser and in its
// font matching, and no caller can mend that: its entries are given every block they ask for.

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern "C" void* __libc_malloc(size_t size);

namespace {

std::atomic<long> given{0};
std::atomic<int> sparing{0};

struct Report {
  // The program's own blocks are counted: the programs it starts run without the shim.
  Report() { unsetenv("LD_PRELOAD"); }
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
  if (allowed >= 0 && sparing.load() == 0 && given.load() >= allowed) {
    errno = ENOMEM;
    return nullptr;
  }
  ++given;
  return __libc_malloc(size);
}

// Fontconfig's entries that the sheet reaches through Cairo, each run with every block it asks for.
template <class Result, class... Args>
Result spared(const char* name, Args... args) {
  ++sparing;
  // Fontconfig comes after this library in the global scope, or, loaded late with the
  // program's module, in that module's scope only.
  void* found = dlsym(RTLD_NEXT, name);
  if (!found)
    if (void* fontconfig = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD))
      found = dlsym(fontconfig, name);
  const auto real = reinterpret_cast<Result (*)(Args...)>(found);
  struct Done {
    ~Done() { --sparing; }
  } done;
  return real(args...);
}

extern "C" int FcInit() { return spared<int>("FcInit"); }
extern "C" int FcInitBringUptoDate() { return spared<int>("FcInitBringUptoDate"); }
extern "C" int FcConfigSubstitute(void* config, void* pattern, int kind) {
  return spared<int>("FcConfigSubstitute", config, pattern, kind);
}
extern "C" void FcDefaultSubstitute(void* pattern) { spared<void>("FcDefaultSubstitute", pattern); }
extern "C" void* FcFontMatch(void* config, void* pattern, void* result) {
  return spared<void*>("FcFontMatch", config, pattern, result);
}

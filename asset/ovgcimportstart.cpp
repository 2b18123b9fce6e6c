// The start of the importer program, apart from its main so that the tests' stand-in
// importer starts the same way.

#include <dirent.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ovgcassetimpl.h"

namespace {

// Takes the argument only when from_chars consumes all of it: "512" passes, while "", "12x", "-1",
// " 5" and a number too big for unsigned long are refused.
bool whole(const char* text, unsigned long& value) {
  const char* end = text + std::strlen(text);
  const auto [stop, error] = std::from_chars(text, end, value);
  return error == std::errc() && stop == end && stop != text;
}

void close_others() {
#ifdef SYS_close_range
  // Where the kernel refuses this call, the walk through /proc below does the work.
  if (syscall(SYS_close_range, 3U, ~0U, 0U) == 0) return;
#endif
  DIR* open = opendir("/proc/self/fd");
  if (!open) return;
  // The listing includes the descriptor that reads it, which must stay open until the loop ends.
  // "." and ".." become 0 through atoi and are skipped with the standard streams.
  const int own = dirfd(open);
  while (const dirent* entry = readdir(open)) {
    const int fd = std::atoi(entry->d_name);
    if (fd > 2 && fd != own) close(fd);
  }
  closedir(open);
}

}  // namespace

namespace ovgc::asset {

bool start_importer(int argc, char** argv, OvGcAssetOptions& options) {
  unsigned long megabytes = 0, seconds = 0;
  if ((argc != 4 && !(argc == 5 && argv[4] == kAllMaterials)) || !whole(argv[2], megabytes) ||
      !whole(argv[3], seconds))
    return false;
  options.all_materials = argc == 5;
  close_others();
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  // SIGXCPU comes at the soft limit, SIGKILL one second later.
  const rlimit cpu{seconds, seconds + 1};
  setrlimit(RLIMIT_CPU, &cpu);
  // 0 megabytes leaves the inherited limit alone.
  if (megabytes) {
    rlimit memory{};
    getrlimit(RLIMIT_AS, &memory);
    memory.rlim_cur = megabytes * 1024 * 1024;
    // setrlimit refuses a soft limit above the hard one.
    if (memory.rlim_max != RLIM_INFINITY && memory.rlim_cur > memory.rlim_max)
      memory.rlim_cur = memory.rlim_max;
    setrlimit(RLIMIT_AS, &memory);
  }
  std::set_new_handler([] { _exit(kOutOfMemoryExit); });
  return true;
}

}  // namespace ovgc::asset

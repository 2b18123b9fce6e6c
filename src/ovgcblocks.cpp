#include "ovgcblocks.h"

#include "ovgcutil.h"

#include <cstdlib>
#include <cstring>

#if defined(__GLIBC__) || defined(__APPLE__) || defined(__FreeBSD__)
#include <dlfcn.h>
#define OVGC_CAN_KEEP_BLOCKS 1
#else
#define OVGC_CAN_KEEP_BLOCKS 0
#endif

namespace ovgc {
namespace blocks {
namespace {

/// Frees the thread's blocks when it ends, and closes its shelves, so that a colour deleted
/// later in the thread's end goes straight to the global operator delete.
struct Closer {
  Closer() noexcept = default;
  Closer(const Closer&) = delete;
  Closer& operator=(const Closer&) = delete;
  ~Closer() {
    shelves.closed = true;
    for (Shelf& s : shelves.shelf) {
      while (Block* b = s.top) {
        s.top = b->next;
        ::operator delete(b);
      }
      s.room = 0;
    }
  }
};

/// True when every global operator new and delete that the program's symbols resolve to is
/// the standard library's own: defined in the same object as std::get_new_handler, which
/// no allocator replaces.
bool standard_operators() noexcept {
#if OVGC_CAN_KEEP_BLOCKS
  const bool lp64 = sizeof(std::size_t) == 8;
  const char* const operators[] = {lp64 ? "_Znwm" : "_Znwj",
                                   lp64 ? "_ZnwmRKSt9nothrow_t" : "_ZnwjRKSt9nothrow_t", "_ZdlPv",
                                   lp64 ? "_ZdlPvm" : "_ZdlPvj"};
  Dl_info library;
  const void* const anchor = dlsym(RTLD_DEFAULT, "_ZSt15get_new_handlerv");
  if (!anchor || !dladdr(anchor, &library)) return false;
  for (const char* name : operators) {
    const void* const op = dlsym(RTLD_DEFAULT, name);
    Dl_info where;
    if (!op || !dladdr(op, &where) || where.dli_fbase != library.dli_fbase) return false;
  }
  return true;
#else
  return false;
#endif
}

}  // namespace

bool decide() noexcept {
  const char* setting = std::getenv("OVGC_BLOCK_CACHE");
  if (setting && std::strcmp(setting, "0") == 0) return false;
  return standard_operators();
}

OVGC_COLD_PATH void keep_or_free(Shelf& s, void* block) noexcept {
  if (!kKeep || shelves.closed || shelves.registered) return ::operator delete(block);
  static thread_local Closer closer;
  static_cast<void>(closer);
  shelves.registered = true;
  for (Shelf& each : shelves.shelf) each.room = kKept;
  put(s, block);
}

}  // namespace blocks

std::size_t kept_blocks() noexcept {
  if (!blocks::shelves.registered || blocks::shelves.closed) return 0;
  std::size_t n = 0;
  for (const blocks::Shelf& s : blocks::shelves.shelf) n += blocks::kKept - s.room;
  return n;
}

}  // namespace ovgc

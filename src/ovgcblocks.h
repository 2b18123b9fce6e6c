#ifndef OVGCBLOCKS_H
#define OVGCBLOCKS_H

// The heap blocks of colours. Each thread keeps a few freed blocks of each small size and
// hands them out again, which takes a fraction of the time of the global operator new and
// delete. Every block comes from the global operator new and goes back to the global
// operator delete, when the thread ends or its shelf is full, so a block may be freed on
// any thread and either way. The cache stays off where the program replaces the global
// operator new or delete (a counting or failing test allocator, a sanitizer), so that every
// allocation reaches them, and where OVGC_BLOCK_CACHE=0 is in the environment. Private to
// the library.

#include <cstddef>
#include <new>

#if defined(OVGC_INITIAL_EXEC_TLS) && defined(__GNUC__) && defined(__ELF__)
// Found at a fixed offset from the thread pointer, with no call, where the library is built
// for programs that link it (OVGC_INITIAL_EXEC_TLS): it then takes static TLS space, and
// cannot be loaded late, with dlopen, into a process that has none left. Otherwise the
// shelves are found through the dynamic loader, as any thread-local variable of a library
// is, and the library loads at any time.
#define OVGC_FAST_TLS __attribute__((tls_model("initial-exec")))
#else
#define OVGC_FAST_TLS
#endif

namespace ovgc {
namespace blocks {

constexpr std::size_t kStep = 8;
constexpr std::size_t kShelves = 16;  // sizes 8 to 128 bytes: every colour class
constexpr unsigned kKept = 32;        // blocks kept of each size

/// A freed block, linked to the next one of its shelf.
struct Block {
  Block* next;
};

/// The blocks of one size, and how many more it takes. `room` is 0 until the thread's
/// first block of that size is kept and again once the thread has begun to end, so that
/// keeping a block takes one test and reusing one none but its presence.
struct Shelf {
  Block* top;
  unsigned room;
};

/// A thread's shelves. Trivially destructible and zero at the start of each thread, so it is
/// reached with no guard; `closed` stays set once the thread has begun to end.
struct Shelves {
  Shelf shelf[kShelves];
  bool registered;
  bool closed;
};

inline thread_local Shelves shelves OVGC_FAST_TLS;

/// Whether blocks are kept: decided when the library is loaded; until then every block goes
/// to the global operators.
bool decide() noexcept;
inline const bool kKeep = decide();

inline Shelf* shelf_for(std::size_t size) noexcept {
  if (size == 0 || size > kStep * kShelves || size % kStep != 0) return nullptr;
  return &shelves.shelf[size / kStep - 1];
}

/// Keeps `block` on `s`, which has room for it.
inline void put(Shelf& s, void* block) noexcept {
  Block* b = static_cast<Block*>(block);
  b->next = s.top;
  s.top = b;
  --s.room;
}

/// Frees `block` of a full or closed shelf, or opens the thread's shelves (when blocks are
/// kept) and keeps it on `s`.
void keep_or_free(Shelf& s, void* block) noexcept;

}  // namespace blocks

/// A kept block of `size` bytes, or null when the thread keeps none.
inline void* reuse_block(std::size_t size) noexcept {
  blocks::Shelf* s = blocks::shelf_for(size);
  blocks::Block* b = s ? s->top : nullptr;
  if (b) {
    s->top = b->next;
    ++s->room;
  }
  return b;
}

/// Keeps or frees a block of `size` bytes from reuse_block or the global operator new.
inline void delete_block(void* block, std::size_t size) noexcept {
  if (!block) return;
  blocks::Shelf* s = blocks::shelf_for(size);
  if (!s) return ::operator delete(block);
  if (!s->room) return blocks::keep_or_free(*s, block);
  blocks::put(*s, block);
}

/// Whether freed blocks are kept: false where the global operator new or delete is
/// replaced, or OVGC_BLOCK_CACHE=0 is set.
inline bool blocks_kept() noexcept { return blocks::kKeep; }

/// The blocks the calling thread keeps now.
std::size_t kept_blocks() noexcept;

}  // namespace ovgc

#endif

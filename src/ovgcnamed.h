#ifndef OVGCNAMED_H
#define OVGCNAMED_H

// The CSS named colours, as the notation reads and writes them. Private to the library.

#include <cstddef>
#include <cstdint>

namespace ovgc {

/// A CSS named colour: its name and its sRGB bytes as 0xrrggbb.
struct NamedColor {
  const char* name;
  std::uint32_t rgb;
};

/// The CSS named colours in alphabetical order (`transparent` not among them), `count` of
/// them.
const NamedColor* named_colors(std::size_t& count) noexcept;

}  // namespace ovgc

#endif

#ifndef OVGC_LINES_H
#define OVGC_LINES_H

// The lines of a text, as the material file reader and the program read them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace ovgc::lines {

/// The longest line of a material file, in bytes without its line break.
constexpr std::size_t kMaxLine = 1 << 16;

/// The lines of a byte source, split at LF, CRLF and a lone CR, zero bytes kept, each
/// given as soon as its line break is read. `Source` has `std::size_t fill(char* into,
/// std::size_t room)`, which reads at least one byte and gives how many, or 0 at the end
/// or on a failure, which `failed()` then tells. A line is never longer than `MaxLine`: a
/// longer one comes back empty and marked. `Chunk` bytes are read at a time.
template <class Source, std::size_t Chunk, std::size_t MaxLine = kMaxLine>
class Splitter {
 public:
  explicit Splitter(Source& source) : source_(source) {}

  /// The next line into `line`, or false at the end of the input or at a read error (a
  /// line cut off by a read error is not given: its end is unknown). A line longer than
  /// MaxLine comes back empty, with `too_long` set.
  bool next(std::string& line, bool& too_long) {
    line.clear();
    too_long = false;
    for (bool any = false;;) {
      if (at_ == end_ && !fill()) {
        if (!any || source_.failed()) return false;
        ++number_;
        return true;
      }
      if (after_cr_) {  // the line before ended in a CR that a fill split from its LF
        after_cr_ = false;
        if (chunk_[at_] == '\n' && ++at_ == end_) continue;
      }
      any = true;
      const std::size_t stop = next_break();
      if (!too_long && line.size() + (stop - at_) > MaxLine) {
        too_long = true;
        line.clear();
      }
      if (!too_long) line.append(chunk_ + at_, stop - at_);
      at_ = stop;
      if (at_ == end_) continue;
      if (chunk_[at_++] == '\r') {
        if (at_ == end_)
          after_cr_ = true;
        else if (chunk_[at_] == '\n')
          ++at_;
      }
      ++number_;
      return true;
    }
  }

  /// The number of the line `next` gave last, from 1; 0 before the first.
  long number() const { return number_; }

 private:
  /// Where the next LF or CR is, or end_; each is looked for once a chunk.
  std::size_t next_break() {
    const auto find = [this](std::size_t& cached, char c) {
      if (cached != kUnknown && cached >= at_) return;
      const void* hit = std::memchr(chunk_ + at_, c, end_ - at_);
      cached = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - chunk_) : end_;
    };
    find(lf_, '\n');
    find(cr_, '\r');
    return std::min(lf_, cr_);
  }

  bool fill() {
    lf_ = cr_ = kUnknown;
    at_ = 0;
    end_ = source_.failed() ? 0 : source_.fill(chunk_, Chunk);
    return end_ > 0;
  }

  static constexpr std::size_t kUnknown = SIZE_MAX;
  Source& source_;
  std::size_t at_ = 0, end_ = 0;
  std::size_t lf_ = kUnknown, cr_ = kUnknown;  // the next LF and CR, once looked for
  bool after_cr_ = false;
  long number_ = 0;
  char chunk_[Chunk];
};

}  // namespace ovgc::lines

#endif

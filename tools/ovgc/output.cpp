/*
 * Puts a block buffer under a standard stream, and writes lines and escaped messages through it.
 * While a BlockOutput lives, it is the stream's buffer and is noted in one of two file-wide
 * pointers, through which say and write_line learn whether to flush after a line. Every byte
 * leaves by way of drain, which remembers a failure for good. The destructor flushes and then
 * gives the stream its former buffer back.
 */
#include "output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tool {
namespace {

/// The blocks of standard output and standard error, while they live.
BlockOutput* output_block = nullptr;
BlockOutput* error_block = nullptr;

// Returns the pointer by reference so that the constructor and destructor can set it. A stream
// other than std::cerr gets the slot of standard output.
BlockOutput*& block_of(const std::ostream& stream) {
  return &stream == &std::cerr ? error_block : output_block;
}

/// Flushes `stream` when its lines go to a terminal.
void flush_if_interactive(std::ostream& stream) {
  if (const BlockOutput* block = block_of(stream); block && block->interactive()) stream.flush();
}

}  // namespace

BlockOutput::BlockOutput(std::ostream& stream, int descriptor)
    : stream_(stream),
      old_(stream.rdbuf(this)),
      descriptor_(descriptor),
      interactive_(isatty(descriptor) == 1) {
  setp(buffer_, buffer_ + sizeof buffer_);
  block_of(stream) = this;
}

BlockOutput::~BlockOutput() {
  // The order matters: flushing has to come while this buffer is still the stream's, and the old
  // buffer must be back before this one's memory goes.
  stream_.flush();
  stream_.rdbuf(old_);
  block_of(stream_) = nullptr;
}

// A failure is not forgotten here: failed_ stays set, so a new descriptor gets nothing after an
// earlier write has failed.
bool BlockOutput::redirect(int descriptor) {
  const bool drained = drain();
  descriptor_ = descriptor;
  interactive_ = isatty(descriptor) == 1;
  return drained;
}

BlockOutput::int_type BlockOutput::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  // Called with eof, overflow only has to make room; not_eof turns that into a value that cannot
  // be taken for failure.
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

// Fills the block to its end before draining it: 70000 bytes into an empty buffer go out as 65536,
// and 4464 stay behind. A count below `n` tells the caller that a drain failed.
std::streamsize BlockOutput::xsputn(const char* s, std::streamsize n) {
  std::streamsize done = 0;
  while (done < n) {
    if (pptr() == epptr() && !drain()) break;
    const std::streamsize room = std::min<std::streamsize>(epptr() - pptr(), n - done);
    std::memcpy(pptr(), s + done, static_cast<std::size_t>(room));
    pbump(static_cast<int>(room));
    done += room;
  }
  return done;
}

int BlockOutput::sync() { return drain() ? 0 : -1; }

bool BlockOutput::drain() {
  // A write may take only part of the block, so p moves on by what went out. An interrupted write
  // is tried again; a write of nothing counts as failure, as it would otherwise loop for ever.
  for (const char* p = pbase(); !failed_ && p < pptr();) {
    const ssize_t wrote = ::write(descriptor_, p, static_cast<std::size_t>(pptr() - p));
    if (wrote > 0)
      p += wrote;
    else if (wrote == 0 || errno != EINTR)
      failed_ = true;
  }
  // Emptied after a failure too: the bytes are dropped, and callers learn of it from the result.
  setp(buffer_, buffer_ + sizeof buffer_);
  return !failed_;
}

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // U+0080 to U+009F, the C1 controls, are 0xc2 followed by 0x80 to 0x9f in UTF-8. Both bytes
    // are needed to tell them from ordinary letters that also begin with 0xc2.
    const bool c1 = byte == 0xc2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9f;
    if (byte >= 0x20 && byte != 0x7f && !c1) {
      out += text[i];
      continue;
    }
    const char* hex = "0123456789abcdef";
    // A C1 control is written as two escapes, c2 9b becoming \xc2\x9b, and ++i takes its second
    // byte so that the outer loop skips it. Any other byte leaves after the first round.
    for (unsigned char b : {byte, c1 ? static_cast<unsigned char>(text[++i]) : byte}) {
      out.append("\\x").append(1, hex[b >> 4]).append(1, hex[b & 15]);
      if (!c1) break;
    }
  }
  return out;
}

Voice& voice() {
  static Voice the;
  return the;
}

void say(std::string_view message) {
  // In pieces: "out of memory" must be said without the memory for a line.
  std::streambuf& err = *std::cerr.rdbuf();
  const std::string text = escaped(message);
  err.sputn("ovgc: ", 6);
  err.sputn(text.data(), static_cast<std::streamsize>(text.size()));
  err.sputc('\n');
  flush_if_interactive(std::cerr);
}

void warn(std::string_view message) {
  if (!voice().quiet) say(message);
}

bool write_line(std::string_view line) {
  // Straight into the stream's buffer: a line is too short to pay for the stream's checks.
  std::streambuf& out = *std::cout.rdbuf();
  const auto size = static_cast<std::streamsize>(line.size());
  // Writing to the buffer directly bypasses the stream's own error handling, so a short count or
  // an eof has to be turned into badbit by hand.
  if (out.sputn(line.data(), size) != size || out.sputc('\n') == std::char_traits<char>::eof())
    std::cout.setstate(std::ios::badbit);
  flush_if_interactive(std::cout);
  return static_cast<bool>(std::cout);
}

}  // namespace tool

#include "output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tool {
namespace {

/// True when standard output is a terminal: then each line is flushed as it is written.
bool interactive = false;

}  // namespace

BlockOutput::BlockOutput() : old_(std::cout.rdbuf(this)) {
  setp(buffer_, buffer_ + sizeof buffer_);
  interactive = isatty(STDOUT_FILENO) == 1;
}

BlockOutput::~BlockOutput() {
  std::cout.flush();
  std::cout.rdbuf(old_);
}

BlockOutput::int_type BlockOutput::overflow(int_type c) {
  if (!drain()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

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
  for (const char* p = pbase(); !failed_ && p < pptr();) {
    const ssize_t wrote = ::write(STDOUT_FILENO, p, static_cast<std::size_t>(pptr() - p));
    if (wrote > 0)
      p += wrote;
    else if (wrote == 0 || errno != EINTR)
      failed_ = true;
  }
  setp(buffer_, buffer_ + sizeof buffer_);
  return !failed_;
}

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool c1 = byte == 0xc2 && i + 1 < text.size() &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(text[i + 1]) <= 0x9f;
    if (byte >= 0x20 && byte != 0x7f && !c1) {
      out += text[i];
      continue;
    }
    const char* hex = "0123456789abcdef";
    for (unsigned char b : {byte, c1 ? static_cast<unsigned char>(text[++i]) : byte}) {
      out.append("\\x").append(1, hex[b >> 4]).append(1, hex[b & 15]);
      if (!c1) break;
    }
  }
  return out;
}

void say(std::string_view message) { std::cerr << "ovgc: " << escaped(message) << '\n'; }

bool write_line(std::string_view line) {
  // Straight into the stream's buffer: a line is too short to pay for the stream's checks.
  std::streambuf& out = *std::cout.rdbuf();
  const auto size = static_cast<std::streamsize>(line.size());
  if (out.sputn(line.data(), size) != size || out.sputc('\n') == std::char_traits<char>::eof())
    std::cout.setstate(std::ios::badbit);
  if (interactive) std::cout.flush();
  return static_cast<bool>(std::cout);
}

}  // namespace tool

#ifndef OVGC_TOOL_OUTPUT_H
#define OVGC_TOOL_OUTPUT_H

// What the program writes: standard output in large blocks, and messages on standard
// error that a file's bytes cannot turn into terminal commands.

#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace tool {

/// Standard output in blocks of 64 KiB, written straight to its descriptor, in place of
/// the stream's own buffer while it lives: a million-line palette takes about a thousand
/// writes. A failed write fails the stream, with errno as the system set it, and every
/// later one. When standard output is a terminal, each line is flushed as it is written.
class BlockOutput : public std::streambuf {
 public:
  BlockOutput();
  BlockOutput(const BlockOutput&) = delete;
  BlockOutput& operator=(const BlockOutput&) = delete;
  ~BlockOutput() override;

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool drain();

  std::streambuf* const old_;
  bool failed_ = false;
  char buffer_[1 << 16];
};

/// `text` with each byte that could steer a terminal (C0 and C1 controls, DEL) written as
/// \xHH, so that what a file holds shows as it is and stays on one line.
std::string escaped(std::string_view text);

/// Writes one message line on standard error, escaped.
void say(std::string_view message);

/// Writes one line of output; false when standard output has failed.
bool write_line(std::string_view line);

}  // namespace tool

#endif

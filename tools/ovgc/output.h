#ifndef OVGC_TOOL_OUTPUT_H
#define OVGC_TOOL_OUTPUT_H

// What the program writes: standard output in large blocks, and messages on standard
// error that a file's bytes cannot turn into terminal commands.

#include <iostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace tool {

/// A standard stream (standard output or standard error) in blocks of 64 KiB, written
/// straight to its descriptor, in place of the stream's own buffer while it lives: a
/// million-line palette, or a million warnings, take about a thousand writes. A failed
/// write fails the stream, with errno as the system set it, and every later one. When the
/// descriptor is a terminal, each line is flushed as it is written.
class BlockOutput : public std::streambuf {
 public:
  BlockOutput(std::ostream& stream, int descriptor);
  BlockOutput(const BlockOutput&) = delete;
  BlockOutput& operator=(const BlockOutput&) = delete;
  ~BlockOutput() override;

  /// Writes to `descriptor` from now on, what is buffered first going where it was bound.
  /// False when that last write failed.
  bool redirect(int descriptor);
  /// True when each line goes out as it is written.
  bool interactive() const { return interactive_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* s, std::streamsize n) override;
  int sync() override;

 private:
  bool drain();

  std::ostream& stream_;
  std::streambuf* const old_;
  int descriptor_;
  bool interactive_;
  bool failed_ = false;
  char buffer_[1 << 16];
};

/// `text` with each byte that could steer a terminal (C0 and C1 controls, DEL) written as
/// \xHH, so that what a file holds shows as it is and stays on one line.
std::string escaped(std::string_view text);

/// Writes one message line on standard error, escaped.
void say(std::string_view message);

/// Says a warning, unless --quiet was given.
void warn(std::string_view message);

/// What --quiet and --verbose ask of the messages.
struct Voice {
  bool quiet = false;    ///< no warnings
  bool verbose = false;  ///< every diagnostic, none of them counted together
};
/// The program's one voice, set from the command line.
Voice& voice();

/// Writes one line of output; false when standard output has failed.
bool write_line(std::string_view line);

}  // namespace tool

#endif

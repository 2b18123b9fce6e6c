// A stand-in for the importer program, for the isolated read's tests: it starts as the
// importer does (limits, descriptors), then does what the first line of its file says.
//   echo       writes the rest of the file as its answer
//   crash      dies of SIGSEGV
//   abort      aborts
//   hang       waits for ever
//   allocate   allocates until its memory limit stops it
//   flood      writes without end
//   exit       exits with status 3 and no answer
//   read       reads the file the next line names as the importer does, but with allocation
//              failures left to the reader

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "ovgcassetimpl.h"

namespace {

void write_all(const std::string& text) {
  for (std::size_t written = 0; written < text.size();) {
    const ssize_t wrote = write(STDOUT_FILENO, text.data() + written, text.size() - written);
    if (wrote <= 0) _exit(1);
    written += static_cast<std::size_t>(wrote);
  }
}

}  // namespace

int main(int argc, char** argv) {
  OvGcAssetOptions options;
  if (!ovgc::asset::start_importer(argc, argv, options)) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  std::string word, rest;
  std::getline(in, word);
  rest.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (word == "echo") write_all(rest);
  if (word == "crash") {
    signal(SIGSEGV, SIG_DFL);  // past a sanitizer's handler
    raise(SIGSEGV);
  }
  if (word == "abort") std::abort();
  if (word == "hang")
    for (;;) pause();
  if (word == "allocate") {
    std::vector<std::vector<char>> blocks;
    for (;;) blocks.emplace_back(1 << 24, 'x');
  }
  if (word == "flood")
    for (const std::string block(1 << 16, 'D');;) write_all(block);
  if (word == "exit") _exit(3);
  if (word == "read") {
    std::set_new_handler(nullptr);
    const std::string answer = ovgc::asset::answer(rest.substr(0, rest.find('\n')), options);
    write_all(answer);
  }
  _exit(0);
}

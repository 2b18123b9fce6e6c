// ovgc-import FILE MEGABYTES CPU_SECONDS [all]: reads the materials of FILE as OvGcAsset_read does
// and writes them, with the diagnostics, on standard output for OvGcAsset_read_isolated.

#include <unistd.h>

#include <cerrno>
#include <string>

#include "ovgcasset.h"
#include "ovgcassetimpl.h"

int main(int argc, char** argv) {
  OvGcAssetOptions options;
  if (!ovgc::asset::start_importer(argc, argv, options)) return 2;
  const std::string answer = ovgc::asset::answer(argv[1], options);
  for (std::size_t written = 0; written < answer.size();) {
    const ssize_t wrote = write(STDOUT_FILENO, answer.data() + written, answer.size() - written);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) _exit(1);
    written += static_cast<std::size_t>(wrote);
  }
  // No exit handlers: Assimp's static destructors are not needed, nor a leak checker's report.
  _exit(0);
}

// ovgc-import FILE MEGABYTES CPU_SECONDS: reads the materials of FILE as OvGcAsset_read does
// and writes them, with the diagnostics, on standard output for OvGcAsset_read_isolated.

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "ovgcasset.h"
#include "ovgcassetimpl.h"

int main(int argc, char** argv) {
  if (!ovgc::asset::start_importer(argc, argv)) return 2;
  std::string answer;
  std::vector<OvGcRGBAMaterial> materials;
  const bool read = OvGcAsset_read(argv[1], materials, [&answer](const OvGcAssetDiagnostic& d) {
    ovgc::asset::encode(answer, d);
  });
  for (const OvGcRGBAMaterial& m : materials) ovgc::asset::encode(answer, m);
  ovgc::asset::encode_end(answer, read);
  for (std::size_t written = 0; written < answer.size();) {
    const ssize_t wrote = write(STDOUT_FILENO, answer.data() + written, answer.size() - written);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) _exit(1);
    written += static_cast<std::size_t>(wrote);
  }
  // No exit handlers: Assimp's static destructors are not needed, nor a leak checker's report.
  _exit(0);
}

// libFuzzer target: arbitrary bytes read as a .gltf or a .glb (the first byte chooses), and
// what was read written as glTF and read back. The read never crashes, and what it gives
// reads back equal, field for field, but for the held images' names, which name the file
// written. Files are read as the program reads them, isolated: what the glTF reader hands
// on to Assimp (a glTF 1.0 document, specular-glossiness) is Assimp's to crash on, in the
// importer's process.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <ovgcasset.h>
#include <ovgcgltf.h>

namespace {

#define REQUIRE(condition) \
  if (!(condition)) __builtin_trap()

/// A file named with `suffix` in a folder of this process's own, so that the lookup of
/// texture files that are not there meets no other file.
std::string file(const char* suffix) {
  static char name[] = "/tmp/ovgc_gltf_fuzz_XXXXXX";
  static const std::string folder = [] {
    if (!mkdtemp(name)) return std::string("/tmp");
    std::atexit([] { rmdir(name); });
    return std::string(name);
  }();
  return folder + "/in" + suffix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string in = file(data[0] & 1 ? ".glb" : ".gltf"), out = file("_out.gltf");
  std::ofstream(in, std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  OvGcAssetContents first;
  const bool read = OvGcAsset_read_isolated(in, first);
  std::remove(in.c_str());
  if (!read || first.materials.empty() || first.materials[0].classic()) return 0;
  REQUIRE(OvGcGltf_write_file(out, first.materials, first.images));
  OvGcAssetContents second;
  REQUIRE(OvGcAsset_read_isolated(out, second));
  std::remove(out.c_str());
  REQUIRE(second.materials.size() == first.materials.size());
  for (std::size_t i = 0; i < first.materials.size(); ++i) {
    const OvGcPBRMaterial &a = *first.materials[i].pbr(), &b = *second.materials[i].pbr();
    REQUIRE(a.get_name() == b.get_name() && a.get_extensions() == b.get_extensions() &&
            a.get_alpha_mode() == b.get_alpha_mode());
    for (std::uint32_t f = 0; f < OvGcPBRMaterial::FACTOR_COUNT; ++f) REQUIRE(a.get(f) == b.get(f));
  }
  return 0;
}

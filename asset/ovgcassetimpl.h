#ifndef OVGCASSETIMPL_H
#define OVGCASSETIMPL_H

// What the asset library shares with its importer program, ovgc-import: the check that a
// file can be read, and the importer's answer, a private stream of the diagnostics, every
// field of each material, and an end line.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ovgcasset.h"

namespace ovgc::asset {

/// The importer's exit status when an allocation failed within its memory limit.
constexpr int kOutOfMemoryExit = 86;

/// True when `path` opens and its first byte reads (an empty file passes), with its size;
/// otherwise false after an UNREADABLE error diagnostic.
bool probe(const std::string& path, const OvGcAssetReport& report, std::uintmax_t& size);

/// Append one line of the answer to `out`.
void encode(std::string& out, const OvGcAssetDiagnostic& diagnostic);
void encode(std::string& out, const OvGcRGBAMaterial& material);
void encode_end(std::string& out, bool read);

/// An answer as read back.
struct Answer {
  std::vector<OvGcAssetDiagnostic> diagnostics;  ///< in the order the reader gave them
  std::vector<OvGcRGBAMaterial> materials;       ///< in the file's order
  bool read = false;                             ///< what OvGcAsset_read returned
};

/// Reads a whole answer: false when it is cut short, garbled or followed by anything, or
/// when it says the file was not read but gives materials or no error.
bool decode(std::string_view text, Answer& answer);

/// The importer's start, from its command line "ovgc-import FILE MEGABYTES CPU_SECONDS":
/// closes every descriptor above standard error, limits the address space to MEGABYTES (0:
/// no limit), the processor time to CPU_SECONDS and core files to none, and makes a failed
/// allocation exit with kOutOfMemoryExit. False on any other command line.
bool start_importer(int argc, char** argv);

}  // namespace ovgc::asset

#endif

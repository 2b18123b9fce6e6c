#ifndef OVGCTEXTUREFIND_H
#define OVGCTEXTUREFIND_H

// Where a texture named by a material file or an asset is, found as the artist's tools left
// it: the one lookup of the preview, the asset reader and the program. It only looks; it
// writes nothing. Private to the project; POSIX.

#include <dirent.h>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "ovgctext.h"

namespace ovgc::texture {

/// How a texture's file was found.
enum class How {
  AS_WRITTEN,  ///< the name as written, backslashes read as separators
  BESIDE,      ///< its file name, beside the material file or asset
  IN_FOLDER,   ///< its file name, in textures/ or maps/ beside it
  ABOVE,       ///< the end of its written path, under a folder above it
  ANY_CASE,    ///< one of the above, in another case
  MISSING,     ///< nowhere
};

/// A texture's file.
struct Found {
  /// The file to open: under the directory unless absolute. When MISSING, the name as
  /// written (under the directory), or for a Windows drive path, its file name beside it.
  std::string path;
  /// `path` as a material file beside the others would name it: relative to the directory
  /// unless absolute.
  std::string name;
  How how = How::MISSING;
};

namespace detail {

inline bool exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

inline bool regular(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

/// The entries of `directory` (the current one when empty) whose names are `name` in any
/// case, and of the kind asked for.
inline std::vector<std::string> any_case(const std::string& directory, std::string_view name,
                                         bool folders) {
  std::vector<std::string> found;
  DIR* listing = opendir(directory.empty() ? "." : directory.c_str());
  if (!listing) return found;
  while (const dirent* entry = readdir(listing)) {
    const std::string_view entry_name(entry->d_name);
    if (!text::same_letters(entry_name, name)) continue;
    const std::string path = directory + std::string(entry_name);
    struct stat status;
    if (stat(path.c_str(), &status) == 0 &&
        (folders ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode)))
      found.emplace_back(entry_name);
  }
  closedir(listing);
  return found;
}

}  // namespace detail

/// Finds the texture `written` names for a material file or asset in `directory` (empty:
/// the current one; with or without its final '/'). Backslashes are separators. The name
/// as written comes first, unless it is a Windows drive or network path; then its file
/// name beside the directory, in its textures/ and maps/ folders; then the end of the
/// written path (up to three folders and the file) under the folders up to three levels
/// above, the nearest first; and last the file name in the first places (the written name's own
/// folder first) in any case, the first entry of a listing that matches. Throws std::bad_alloc when
/// memory runs out.
inline Found find(std::string directory, std::string_view written) {
  if (!directory.empty() && directory.back() != '/') directory += '/';
  std::string name(written);
  for (char& c : name)
    if (c == '\\') c = '/';
  const bool windows =
      (name.size() >= 2 && name[1] == ':' &&
       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) ||
      name.rfind("//", 0) == 0;
  const bool absolute = !windows && !name.empty() && name[0] == '/';
  const std::size_t slash = name.find_last_of('/');
  const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  const auto found = [&](const std::string& relative, How how) {
    return Found{relative[0] == '/' ? relative : directory + relative, relative, how};
  };
  if (name.empty() || base.empty()) return found(name.empty() ? "." : name, How::MISSING);
  if (!windows && detail::exists(absolute ? name : directory + name))
    return found(name, How::AS_WRITTEN);
  const char* const kFolders[] = {"textures/", "maps/"};
  if (detail::regular(directory + base)) return found(base, How::BESIDE);
  for (const char* folder : kFolders) {
    const std::string relative = folder + base;
    if (detail::regular(directory + relative)) return found(relative, How::IN_FOLDER);
  }
  // A tree moved whole from elsewhere: "D:/art/models/OBJ/x.jpg" for a file in models/FBX/
  // is ../OBJ/x.jpg. The nearest level first, up to kAbove levels up, and at each the
  // longest end, of up to kAbove folders.
  constexpr int kAbove = 3;
  std::vector<std::size_t> starts;  // where each folder of the written path begins
  for (std::size_t at = slash; at != std::string::npos && at > 0 && starts.size() < kAbove;) {
    const std::size_t before = name.find_last_of('/', at - 1);
    const std::size_t start = before == std::string::npos ? 0 : before + 1;
    const std::string_view folder(name.data() + start, at - start);
    if (folder.empty() || folder == "." || folder == ".." || folder.find(':') != folder.npos) break;
    starts.push_back(start);
    at = before;
  }
  std::string up;
  for (int level = 0; level < kAbove; ++level) {
    up += "../";
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
      const std::string relative = up + name.substr(*start);
      if (detail::regular(directory + relative)) return found(relative, How::ABOVE);
    }
  }
  // In any case: the written name's own folder (relative to the directory), then beside,
  // then in each folder of the two names in any case.
  std::vector<std::string> places;
  if (!windows && slash != std::string::npos) places.push_back(name.substr(0, slash + 1));
  places.emplace_back();
  for (const char* folder : kFolders) {
    const std::string_view bare(folder, std::string_view(folder).size() - 1);
    for (const std::string& f : detail::any_case(directory, bare, true)) places.push_back(f + "/");
  }
  for (const std::string& place : places) {
    const std::string under = !place.empty() && place[0] == '/' ? place : directory + place;
    for (const std::string& entry : detail::any_case(under, base, false))
      return found(place + entry, How::ANY_CASE);
  }
  return found(windows ? base : name, How::MISSING);
}

}  // namespace ovgc::texture

#endif

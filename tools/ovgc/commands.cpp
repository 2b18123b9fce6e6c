// The table of the program's commands: the dispatcher, the help and the commands whose
// library was not built all read it. The commands that need the asset or the preview
// library live in a module of their own, ovgc-commands.so, which is loaded when one of them
// runs, so that the others start without those libraries and what they load in turn.

#include "command.h"

#include <dlfcn.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <deque>
#include <new>
#include <string>

namespace tool {

extern const Command kConvert, kCompare, kDeltaE, kMix, kContrast, kDump, kMtl;

namespace {

#ifdef OVGC_HAVE_ASSETS
const Command kMaterials("materials", InModule{});
#else
const Command kMaterials("materials", "Assimp was not found (Debian: libassimp-dev)");
#endif

#ifdef OVGC_HAVE_PREVIEW
const Command kPreview("preview", InModule{});
const Command kSwatch("swatch", InModule{});
#else
constexpr const char* kNoPreview = "Cairo or stb was not found (Debian: libcairo2-dev libstb-dev)";
const Command kPreview("preview", kNoPreview);
const Command kSwatch("swatch", kNoPreview);
#endif

#ifdef OVGC_HAVE_AUDIT
const Command kAudit("audit", InModule{});
#else
const Command kAudit("audit",
                     "the asset and preview libraries or nlohmann-json were not found "
                     "(Debian: libassimp-dev libcairo2-dev libstb-dev nlohmann-json3-dev)");
#endif

#ifdef OVGC_MODULE
/// The directory of the running program, with its slash; empty where the system does not
/// say.
std::string program_directory() {
  char path[PATH_MAX];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
  const std::string program(path, static_cast<std::size_t>(length));
  return program.substr(0, program.find_last_of('/') + 1);
}

using Lookup = const Command* (*)(const char* name);

/// The module's lookup, the module loaded from OVGC_MODULE, a path from the program's
/// directory that holds in the build tree as in an installed one; null with `failure` set
/// when it cannot be loaded.
Lookup open_module(std::string& failure) {
  const std::string path = program_directory() + OVGC_MODULE;
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);  // kept until the program ends
  if (void* lookup = module ? dlsym(module, "ovgc_module_command") : nullptr)
    return reinterpret_cast<Lookup>(lookup);
  // The loader maps the module and the libraries it needs, tens of megabytes, and says
  // only which mapping failed: where no such room is left, memory ran out.
  constexpr std::size_t kRoom = std::size_t{64} << 20;
  void* room =
      module ? MAP_FAILED : mmap(nullptr, kRoom, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (!module && room == MAP_FAILED) throw std::bad_alloc();
  if (room != MAP_FAILED) munmap(room, kRoom);
  const char* error = dlerror();
  failure = "its module cannot be loaded: " + std::string(error ? error : path);
  return nullptr;
}
#endif

}  // namespace

const std::vector<const Command*>& commands() {
  static const std::vector<const Command*> all = {&kConvert,  &kCompare, &kDeltaE, &kMix,
                                                  &kContrast, &kDump,    &kMtl,    &kMaterials,
                                                  &kPreview,  &kSwatch,  &kAudit};
  return all;
}

const Command& loaded(const Command& entry) {
#ifdef OVGC_MODULE
  if (!entry.in_module) return entry;
  static std::string failure;
  static const Lookup lookup = open_module(failure);
  if (lookup)
    if (const Command* command = lookup(entry.name)) return *command;
  static std::deque<Command> unloaded;  // one for each entry asked for, which never moves
  return unloaded.emplace_back(entry.name,
                               failure.empty() ? "the module does not hold it" : failure.c_str());
#else
  return entry;  // without a module, no entry stands for another command
#endif
}

}  // namespace tool

// The colour library loaded late, with dlopen, as a Python extension module or a plugin
// loads it: into a running process that does not link it, and used through its exported
// functions and its classes' virtual tables, on a thread that was running before the load
// and on one started after it. Each conversion makes and frees its colours through the
// library's per-thread block cache.

#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <ovgcnotation.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace {

/// The library's functions that the tests call, found by their mangled names.
struct Library {
  void* handle = nullptr;
  std::unique_ptr<OvGcColor> (*parse)(std::string_view, std::string*) noexcept = nullptr;
  std::string (*format)(const OvGcColor&, OvGcNotation) noexcept = nullptr;

  Library() {
    handle = dlopen(OVGC_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    parse = reinterpret_cast<decltype(parse)>(
        dlsym(handle,
              "_Z16OvGc_parse_colorSt17basic_string_viewIcSt11char_traitsIcEEPNSt7__cxx1112basic_"
              "stringIcS1_SaIcEEE"));
    format = reinterpret_cast<decltype(format)>(
        dlsym(handle, "_Z17OvGc_format_colorB5cxx11RK9OvGcColor12OvGcNotation"));
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  ~Library() {
    if (handle) dlclose(handle);
  }
};

/// Converts each colour of a table through the library, several times over so that blocks
/// are freed and handed out again, and checks the results; on failure, what went wrong.
std::string convert_all(const Library& library) {
  const struct {
    const char* text;
    void (OvGcColor::*convert)(OvGcColor*&) const;
    const char* want;
  } rows[] = {{"rgb 1 0.5 0", &OvGcColor::as_hls, "hls 30 0.5 1"},
              {"hls 120 0.5 1", &OvGcColor::as_rgb, "rgb 0 1 0"},
              {"rgba 0.5 0.25 0 0.5", &OvGcColor::as_rgb, "rgb 1 0.5 0"},
              {"#ff8000", &OvGcColor::as_rgba, "rgba 1 0.5019607843137255 0 1"}};
  for (int round = 0; round < 100; ++round) {
    for (const auto& r : rows) {
      const std::unique_ptr<OvGcColor> color = library.parse(r.text, nullptr);
      if (!color) return std::string(r.text) + " was not read";
      OvGcColor* converted = nullptr;
      ((*color).*r.convert)(converted);
      const std::unique_ptr<OvGcColor> result(converted);
      if (!result) return std::string(r.text) + " was not converted";
      const std::string text = library.format(*result, OvGcNotation::OWN);
      if (text != r.want) return std::string(r.text) + " became " + text;
    }
  }
  return "";
}

TEST(Dlopen, ALibraryLoadedLateConvertsColoursOnEveryThread) {
  // A thread that runs before the library is loaded, and converts once it is.
  std::mutex mutex;
  std::condition_variable loaded;
  const Library* ready = nullptr;
  std::string early_result = "not run";
  std::thread early([&] {
    std::unique_lock<std::mutex> lock(mutex);
    loaded.wait(lock, [&] { return ready != nullptr; });
    early_result = convert_all(*ready);
  });

  const Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  ASSERT_NE(library.parse, nullptr);
  ASSERT_NE(library.format, nullptr);
  {
    const std::lock_guard<std::mutex> lock(mutex);
    ready = &library;
  }
  loaded.notify_one();
  EXPECT_EQ(convert_all(library), "");
  std::string late_result = "not run";
  std::thread([&] { late_result = convert_all(library); }).join();
  early.join();
  EXPECT_EQ(early_result, "");
  EXPECT_EQ(late_result, "");
}

TEST(Dlopen, TheLibraryClaimsStaticTlsSpaceOnlyWhereItIsBuiltTo) {
  // A library marked STATIC_TLS takes its thread-local storage from the space the process
  // set aside at its start, and fails to load ("cannot allocate memory in static TLS
  // block") once that is used up; only OVGC_INITIAL_EXEC_TLS builds it so.
  const Library library;
  ASSERT_NE(library.handle, nullptr) << dlerror();
  link_map* map = nullptr;
  ASSERT_EQ(dlinfo(library.handle, RTLD_DI_LINKMAP, &map), 0) << dlerror();
  ElfW(Xword) flags = 0;
  for (const ElfW(Dyn)* d = map->l_ld; d->d_tag != DT_NULL; ++d)
    if (d->d_tag == DT_FLAGS) flags = d->d_un.d_val;
  EXPECT_EQ((flags & DF_STATIC_TLS) != 0, OVGC_STATIC_TLS != 0);
}

}  // namespace

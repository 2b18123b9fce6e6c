// The isolated import: the importer program runs Assimp on the file in a child process,
// within limits of time and memory, and answers on a pipe (ovgcassetimpl.h).

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ovgcasset.h"
#include "ovgcassetimpl.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define OVGC_ASSET_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define OVGC_ASSET_SANITIZED 1
#endif
#endif

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uintmax_t kMiB = std::uintmax_t{1} << 20;
/// The longest an import may take, so the deadline stays within the clock's range.
constexpr double kMostSeconds = 1e6;

/// The most an answer may take: generous for the names and fields a file of `size` bytes
/// can give its materials.
std::uintmax_t answer_bound(std::uintmax_t size) { return 64 * kMiB + 64 * size; }

/// The importer program: OVGC_IMPORTER, or ovgc-import where it is installed relative to
/// this library (the build tree has the same layout).
std::string importer() {
  if (const char* given = std::getenv("OVGC_IMPORTER"); given && *given) return given;
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&OvGcAsset_limits_memory), &info) || !info.dli_fname)
    return "ovgc-import";
  std::string path = info.dli_fname;
  const std::size_t slash = path.rfind('/');
  path.erase(slash == std::string::npos ? 0 : slash + 1);
  return path + OVGC_IMPORTER_FROM_LIBRARY;
}

/// The child, killed and reaped by the destructor unless it was reaped already.
class Child {
 public:
  ~Child() {
    if (pid_ > 0) kill_and_reap();
  }

  bool spawn(const std::string& program, char* const argv[], int out, int& error) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if ((error = posix_spawn_file_actions_init(&actions))) return false;
    if ((error = posix_spawnattr_init(&attributes))) {
      posix_spawn_file_actions_destroy(&actions);
      return false;
    }
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int signal :
         {SIGPIPE, SIGXCPU, SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL, SIGINT, SIGTERM, SIGCHLD})
      sigaddset(&defaults, signal);
    if (!(error = posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0)) &&
        !(error = posix_spawn_file_actions_adddup2(&actions, out, 1)) &&
        !(error = posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0)) &&
        !(error = posix_spawnattr_setsigmask(&attributes, &none)) &&
        !(error = posix_spawnattr_setsigdefault(&attributes, &defaults)) &&
        !(error = posix_spawnattr_setflags(&attributes,
                                           POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF)))
      error = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error) pid_ = 0;
    return error == 0;
  }

  /// Waits for the child's end until `deadline`; false when it has not ended by then.
  /// Unknown (a caller that ignores SIGCHLD reaps its children itself) counts as a clean exit.
  bool wait_until(Clock::time_point deadline, int& status) {
    long pause_ns = 10000;
    for (;;) {
      const pid_t got = waitpid(pid_, &status, WNOHANG);
      if (got == pid_ || (got < 0 && errno == ECHILD)) {
        if (got < 0) status = 0;
        pid_ = 0;
        return true;
      }
      if (got < 0 && errno != EINTR) return false;
      if (Clock::now() >= deadline) return false;
      // The answer has ended, so the child is on its way out: look again soon, then less often.
      const timespec pause{0, pause_ns};
      nanosleep(&pause, nullptr);
      pause_ns = std::min(2 * pause_ns, 1000000L);
    }
  }

  void kill_and_reap() {
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
};

class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", seconds);
  return text;
}

/// Runs the importer on `path` and reads its answer. An empty string on success, else the
/// error's message, with its cause.
std::string run(const std::string& path, double seconds, unsigned long megabytes,
                std::uintmax_t bound, const OvGcAssetOptions& options, std::string& answer,
                OvGcAssetDiagnostic::Cause& cause) {
  cause = OvGcAssetDiagnostic::IMPORTER_FAILED;
  const std::string program = importer();
  int pipe_ends[2];
  if (pipe2(pipe_ends, O_CLOEXEC) != 0)
    return std::string("cannot run the importer: ") + std::strerror(errno);
  Fd in(pipe_ends[0]), out(pipe_ends[1]);
  const std::string limit = std::to_string(megabytes);
  const std::string cpu = std::to_string(static_cast<unsigned long>(std::ceil(seconds)) + 1);
  const std::string all(ovgc::asset::kAllMaterials);
  const char* argv[] = {program.c_str(),
                        path.c_str(),
                        limit.c_str(),
                        cpu.c_str(),
                        options.all_materials ? all.c_str() : nullptr,
                        nullptr};
  Child child;
  int error = 0;
  const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                        std::chrono::duration<double>(seconds));
  if (!child.spawn(program, const_cast<char* const*>(argv), out.get(), error))
    return "cannot run the importer '" + program + "': " + std::strerror(error);
  out.reset();
  std::string late = "the importer took more than " + seconds_text(seconds) + " s";
  char buffer[1 << 16];
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return late;  // the child is killed on the way out
    pollfd ready{in.get(), POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(left.count()));
    if (polled < 0 && errno != EINTR) return std::string("poll: ") + std::strerror(errno);
    if (polled <= 0) continue;
    const ssize_t got = read(in.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    if (answer.size() + static_cast<std::size_t>(got) > bound)
      return "the importer failed on this file: its answer is longer than " +
             std::to_string(bound) + " bytes";
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  if (!child.wait_until(deadline, status)) return late;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) return late;
  if (WIFSIGNALED(status))
    return "the importer failed on this file: killed by signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status) && WEXITSTATUS(status) == ovgc::asset::kOutOfMemoryExit) {
    // The file asked for more than it may have: its error, not the caller's memory.
    return megabytes ? "the importer needed more than " + limit + " MB"
                     : "the importer failed on this file: out of memory";
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "the importer failed on this file: exit status " + std::to_string(WEXITSTATUS(status));
  return {};
}

}  // namespace

bool OvGcAsset_limits_memory() {
#ifdef OVGC_ASSET_SANITIZED
  return false;
#else
  return true;
#endif
}

bool OvGcAsset_read_isolated(const std::string& path, std::vector<OvGcRGBAMaterial>& materials,
                             const OvGcAssetReport& report, const OvGcImportLimits& limits) {
  OvGcAssetContents asset;
  const bool read = OvGcAsset_read_isolated(path, asset, report, limits);
  ovgc::asset::classic_views(asset, materials);
  return read;
}

bool OvGcAsset_read_isolated(const std::string& path, OvGcAssetContents& asset,
                             const OvGcAssetReport& report, const OvGcImportLimits& limits,
                             const OvGcAssetOptions& options) {
  const auto error = [&report](const std::string& message, OvGcAssetDiagnostic::Cause cause) {
    return ovgc::asset::file_error(report, message, cause);
  };
  try {
    asset = OvGcAssetContents();
    std::uintmax_t size = 0;
    if (!ovgc::asset::probe(path, report, size)) return false;
    bool taken = false;
    const bool read = ovgc::asset::read_gltf(path, asset, report, taken);
    if (taken) return read;
    const std::uintmax_t size_mib = (size + kMiB - 1) / kMiB;
    const double seconds = std::min(
        limits.seconds > 0 ? limits.seconds : 30.0 + static_cast<double>(size_mib), kMostSeconds);
    unsigned long megabytes = limits.megabytes ? limits.megabytes : 1024 + 16 * size_mib;
    rlimit own{};
    if (getrlimit(RLIMIT_AS, &own) == 0 && own.rlim_max != RLIM_INFINITY)
      megabytes = std::clamp<unsigned long>(own.rlim_max / kMiB, 1, megabytes);
    if (!OvGcAsset_limits_memory()) megabytes = 0;
    std::string text;
    OvGcAssetDiagnostic::Cause cause = OvGcAssetDiagnostic::NONE;
    const std::string failure =
        run(path, seconds, megabytes, answer_bound(size), options, text, cause);
    if (!failure.empty()) return error(failure, cause);
    ovgc::asset::Answer answer;
    if (!ovgc::asset::decode(text, answer))
      return error("the importer failed on this file: its answer is cut short or garbled",
                   OvGcAssetDiagnostic::IMPORTER_FAILED);
    if (report)
      for (const OvGcAssetDiagnostic& d : answer.diagnostics) report(d);
    asset = std::move(answer.asset);
    return answer.read;
  } catch (const std::bad_alloc&) {
    asset = OvGcAssetContents();
    return error("out of memory", OvGcAssetDiagnostic::OUT_OF_MEMORY);
  }
}

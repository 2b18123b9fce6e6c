#ifndef OVGCTEST_H
#define OVGCTEST_H

#include <gtest/gtest.h>
#include <ovassert.h>
#include <ovjournal.h>
#include <ovobject.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kInf = std::numeric_limits<double>::infinity();

/// Installs a hook that counts failed checks and remembers where the last one stood and the
/// rule it named, and restores the previous hook afterwards. The hook allocates nothing.
class HookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = qrv_assertion_handler;
    calls = 0;
    last_file = "";
    last_rule = nullptr;
    qrv_assertion_handler = &HookTest::record;
  }
  void TearDown() override { qrv_assertion_handler = saved_; }

  static void record(const char* file, int line) {
    ++calls;
    last_file = file;
    last_line = line;
    last_rule = Ov_BrokenRule();
  }

  /// The function that the last failed check names, the text of its rule up to the colon.
  static std::string last_function() {
    return last_rule ? std::string(last_rule).substr(0, std::string(last_rule).find(':')) : "";
  }

  static inline int calls = 0;
  static inline const char* last_file = "";  // a literal of the library: never freed
  static inline int last_line = 0;
  static inline const char* last_rule = nullptr;  // a literal of the library too

 private:
  QrvAssertionHandler saved_ = nullptr;
};

/// The dump of `object` at `level` and `indent`, as text.
inline std::string dump(const OvDynObj& object, int level, int indent = 0) {
  std::ostringstream out;
  OvJournal journal(out);
  object.debug(journal, static_cast<OvDebug>(level), false, indent);
  return out.str();
}

#endif

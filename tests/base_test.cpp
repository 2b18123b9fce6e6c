/*
 * Checks OvString, the text OvJournal writes, the reference count and type protocol of OvObject,
 * and the hook that failed checks call. Probe stands in for a real object and reports its
 * destruction through a flag owned by the test. The tests of failed checks put their own function
 * into the global qrv_assertion_handler, which the whole process shares, so each saves the old one
 * and puts it back. Those functions cannot capture, so they keep their results in static
 * variables, cleared at the start of the test.
 */
#include <ovstring.h>

#include <sstream>
#include <string>
#include <string_view>

#include "ovgctest.h"

namespace {

/// The smallest concrete object; tells when it is destroyed.
class Probe : public OvObject {
 public:
  // The flag has to outlive the object. A copy takes over the pointer, so it would report to the
  // same flag.
  explicit Probe(bool* destroyed = nullptr) : destroyed_(destroyed) {}
  ~Probe() override {
    if (destroyed_) *destroyed_ = true;
  }
  // The clone starts with a count of zero, so whoever asked for it has to take a reference or
  // delete it.
  OvDynObj* clone() const override { return new Probe(*this); }

 private:
  bool* destroyed_;
};

std::string journal_text(double value) {
  std::ostringstream out;
  OvJournal(out) << value;
  return out.str();
}

}  // namespace

TEST(OvString, NullPointerGivesEmptyText) {
  const char* none = nullptr;
  OvString s(none);
  EXPECT_STREQ(s.c_str(), "");
  s = "text";
  s = none;
  EXPECT_EQ(s.length(), 0u);
  EXPECT_EQ(s, OvString());
}

TEST(OvString, ComparesText) {
  EXPECT_EQ(OvString("a b"), OvString("a b"));
  EXPECT_NE(OvString("a"), OvString("a "));
  EXPECT_NE(OvString(""), OvString("x"));
}

// The fewest digits that read back as the same double: a third needs sixteen. Negative zero keeps
// its sign, a negative NaN does not.
TEST(OvJournal, WritesNumbersInShortestForm) {
  const struct {
    double in;
    const char* want;
  } rows[] = {{0.5, "0.5"},    {20.0, "20"},
              {0.1, "0.1"},    {1e-12, "1e-12"},
              {-0.0, "-0"},    {kNaN, "nan"},
              {-kNaN, "nan"},  {kInf, "inf"},
              {-kInf, "-inf"}, {1.0 / 3.0, "0.3333333333333333"}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.want);
    EXPECT_EQ(journal_text(r.in), r.want);
  }
}

TEST(OvJournal, WritesIntegersTextAndTokens) {
  std::ostringstream out;
  OvJournal journal(out);
  const char* none = nullptr;
  // 4294967295 would come out as -1 if it passed through a 32-bit int. The null text writes
  // nothing, and nothing is put between the values.
  journal << -7 << 4294967295u << none << "|" << OvString("name") << ovEndExpr;
  EXPECT_EQ(out.str(), "-74294967295|name\n");
}

TEST(OvJournal, IndentationWritesBlanks) {
  // A negative width writes no blanks. The widths around 32 and the one far above it would show
  // blanks lost or doubled if they are written in pieces.
  const int widths[] = {-3, 0, 1, 2, 31, 32, 33, 100};
  for (int w : widths) {
    SCOPED_TRACE(w);
    std::ostringstream out;
    OvJournal journal(out);
    Ov_DebugIndentation(journal, w);
    EXPECT_EQ(out.str(), std::string(w > 0 ? w : 0, ' '));
  }
  EXPECT_EQ(Ov_DebugIndentStep(), 2);
  EXPECT_EQ(Ov_DebugIndentNext(4), 6);
  // The step of 2 just fits here; from INT_MAX - 1 on the sum would overflow, so the result stays
  // at INT_MAX.
  EXPECT_EQ(Ov_DebugIndentNext(INT_MAX - 2), INT_MAX);
  EXPECT_EQ(Ov_DebugIndentNext(INT_MAX - 1), INT_MAX);
  EXPECT_EQ(Ov_DebugIndentNext(INT_MAX), INT_MAX);
}

TEST(OvObject, CountStartsAtZeroAndLastReleaseDeletes) {
  bool destroyed = false;
  Probe* p = new Probe(&destroyed);
  EXPECT_EQ(p->n_refs(), 0);
  p->add_ref();
  p->add_ref();
  EXPECT_EQ(p->n_refs(), 2);
  p->remove_ref();
  EXPECT_FALSE(destroyed);
  // The last release comes through a base class and must still run Probe's destructor. After it
  // `p` points to a deleted object.
  static_cast<OvRCObj*>(p)->remove_ref();
  EXPECT_TRUE(destroyed);
}

TEST(OvObject, RemoveRefWithoutAddRefIsReportedAndKeepsTheCount) {
  const QrvAssertionHandler saved = qrv_assertion_handler;
  static int calls;
  calls = 0;
  qrv_assertion_handler = [](const char*, int) { ++calls; };
  bool destroyed = false;
  Probe* p = new Probe(&destroyed);
  // The count is already zero: the call is reported, and the object is neither deleted nor left
  // with a count of -1.
  p->remove_ref();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(p->n_refs(), 0);
  EXPECT_FALSE(destroyed);
  p->add_ref();
  p->remove_ref();  // the matched pair still deletes
  qrv_assertion_handler = saved;
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(calls, 1);
}

TEST(OvObject, CopyStartsAtZeroAndAssignmentKeepsCount) {
  Probe a;
  a.add_ref();
  // A copy is a new object that nobody holds yet, so it does not take over the count of 1.
  Probe b(a);
  EXPECT_EQ(b.n_refs(), 0);
  b.add_ref();
  b.add_ref();
  // References belong to the object, not to its value. Both objects are on the stack, so their
  // counts must not be released to zero, which would delete them.
  b = a;
  EXPECT_EQ(b.n_refs(), 2);
  EXPECT_EQ(a.n_refs(), 1);
}

TEST(OvObject, DeletingThroughEitherBaseDestroysWholeObject) {
  bool destroyed = false;
  OvRCObj* counted = new Probe(&destroyed);
  delete counted;
  EXPECT_TRUE(destroyed);
  destroyed = false;
  // OvObject has two bases, and deleting through this one has to reach the same whole object as
  // through the other.
  OvDynObj* dynamic = new Probe(&destroyed);
  delete dynamic;
  EXPECT_TRUE(destroyed);
}

TEST(OvObject, TypeProtocol) {
  Probe p;
  // The same text at another address: types are told apart by pointer, so this one must not match.
  const OvString lookalike("OvObject");
  EXPECT_EQ(p.type(), OvObject::type_id());
  EXPECT_EQ(&p.class_name(), OvObject::type_id());
  EXPECT_STREQ(p.class_name().c_str(), "OvObject");
  EXPECT_TRUE(p.isA(OvObject::type_id()));
  EXPECT_FALSE(p.isA(&lookalike));
  EXPECT_FALSE(p.isA(nullptr));
  EXPECT_EQ(OvObject::cast(static_cast<OvDynObj*>(&p)), &p);
  EXPECT_EQ(OvObject::cast(static_cast<const OvDynObj*>(nullptr)), nullptr);
  EXPECT_EQ(p.get_interface(OvObject::type_id()), nullptr);
  p.notify();
}

// All 64 objects are alive at once; nothing is said of an identity after its object has gone.
TEST(OvObject, IdentityTellsLiveObjectsApart) {
  Probe objects[64];
  for (const Probe& a : objects)
    for (const Probe& b : objects)
      if (&a != &b) {
        EXPECT_NE(a.identity(), b.identity());
      }
}

TEST(OvObject, DumpWritesClassNameAndCount) {
  Probe p;
  p.add_ref();
  EXPECT_EQ(dump(p, 1), "");
  // The fields stand one step of 2 deeper than the class name, so 4 blanks become 6.
  EXPECT_EQ(dump(p, 2, 4), "    OvObject\n      reference count         : 1\n");
  EXPECT_EQ(dump(p, 3), "OvObject\n  reference count         : 1\n");
}

TEST(OvAssert, FailedCheckCallsHookWithPlace) {
  const QrvAssertionHandler saved = qrv_assertion_handler;
  static int calls;
  static int line;
  calls = 0;
  qrv_assertion_handler = [](const char*, int l) {
    ++calls;
    line = l;
  };
  OV_CHECK(1 + 1 == 2, "sum: two");
  EXPECT_EQ(calls, 0);
  // The check must stay on the very next line; even a comment put between them would make the
  // expected number wrong.
  const int expected_line = __LINE__ + 1;
  OV_CHECK(1 + 1 == 3, "sum: three");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(line, expected_line);
  // Without a handler a failed check passes silently, so the count stays at 1.
  qrv_assertion_handler = nullptr;
  OV_CHECK(false, "none: no hook");
  qrv_assertion_handler = saved;
  EXPECT_EQ(calls, 1);
}

TEST(OvString, WorksWithStdStringAndStringView) {
  // The length is given so that the zero byte counts as text; from the bare literal only "a" would
  // be left.
  const std::string text("a\0b", 3);
  const OvString from_string = text;  // implicit, so set_name(std::string) compiles
  const OvString from_view(std::string_view("a\0b", 3));
  EXPECT_EQ(from_string.length(), 3u);
  EXPECT_TRUE(from_string == from_view);
  EXPECT_TRUE(from_string == text);
  EXPECT_TRUE(text == from_string);
  EXPECT_TRUE(from_string == std::string_view("a\0b", 3));
  EXPECT_TRUE(from_string != "a");  // a C string ends at its first zero byte
  EXPECT_TRUE(OvString("abc") == "abc");
  EXPECT_TRUE("abc" == OvString("abc"));
  EXPECT_TRUE(OvString() == static_cast<const char*>(nullptr));
  EXPECT_TRUE(OvString("abc") != std::string("abd"));
  const std::string_view view = from_string;
  EXPECT_EQ(view.size(), 3u);
  EXPECT_EQ(from_string.str(), text);
  std::ostringstream out;
  out << from_string << '|' << OvString("x");
  EXPECT_EQ(out.str(), std::string("a\0b|x", 5));
}

TEST(OvAssert, ReadyHandlerWritesTheBrokenRuleOrElseTheFileAndLine) {
  const QrvAssertionHandler saved = qrv_assertion_handler;
  qrv_assertion_handler = Ov_StderrAssertionHandler;
  ::testing::internal::CaptureStderr();
  OV_CHECK(false, "as_rgb: the result pointer must be null on entry; it was overwritten");
  // The second report is made without OV_CHECK, so there is no rule to print and the place is
  // written instead.
  const int line = __LINE__ + 1;
  Ov_ReportFailedCheck(__FILE__, line);
  const std::string said = ::testing::internal::GetCapturedStderr();
  qrv_assertion_handler = saved;
  EXPECT_EQ(said, "as_rgb: the result pointer must be null on entry; it was overwritten\n" +
                      std::string(__FILE__) + ":" + std::to_string(line) + ": check failed\n");
}

TEST(OvAssert, BrokenRuleIsTheInnermostCheckBeingReported) {
  const QrvAssertionHandler saved = qrv_assertion_handler;
  static std::string seen;
  seen.clear();
  qrv_assertion_handler = [](const char*, int) {
    seen.append(Ov_BrokenRule()).append("|");
    // The length stops the recursion: "outer|" has 6 characters, so the inner check runs; by then
    // "outer|inner|" has 12, and it does not run again. The outer rule must be back once the inner
    // report is done.
    if (seen.size() < 8) OV_CHECK(false, "inner");
    seen.append(Ov_BrokenRule()).append("|");
  };
  EXPECT_EQ(Ov_BrokenRule(), nullptr);
  OV_CHECK(false, "outer");
  qrv_assertion_handler = saved;
  EXPECT_EQ(seen, "outer|inner|inner|outer|");
  EXPECT_EQ(Ov_BrokenRule(), nullptr);
}

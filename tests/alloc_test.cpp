// Allocation counts and allocation failure. Each operation allocates exactly what it must;
// and every operation that allocates is run with its 1st allocation failing, then its 2nd,
// and so on until it completes. This binary replaces the global operator new and delete to
// count blocks and refuse one on demand.

#include <ovgcconvert.h>
#include <ovgchlscolor_i.h>
#include <ovgcmtl.h>
#include <ovgcnotation.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbamaterial_i.h>
#include <ovgcrgbcolor_i.h>

#ifdef OVGC_HAVE_PREVIEW
#include <ovgcpreview.h>
#endif

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "ovgcblocks.h"
#include "ovgctest.h"
#include "ovgctestmaterial.h"

namespace {

// Shared by the replaced operators and the tests: allocate() raises this and release() lowers it,
// for the whole run of the binary, so tests compare it with a value taken earlier and never reset
// it. These are plain variables without locking, so a count or an armed failure is meaningful only
// while a single thread allocates.
long live_blocks = 0;
long allocations = 0;   // blocks handed out since the counters were reset
long peak_blocks = 0;   // the most blocks live at once since then
long armed_count = -1;  // allocations seen since arming; -1 when not armed
// Counted from 1 and compared after the increment, so the initial 0 can match nothing.
long fail_at = 0;
// Stays set after disarm() until the next arm(); the loop over the rows reads it once a row has
// returned, to tell whether to go on.
bool refused = false;

// Refuses by equality, so one armed run loses exactly one allocation. With fail_at 2, the first
// call counts 1 and is served, the second counts 2 and gets null, and the third counts 3 and is
// served again, as recovery code may need.
void* allocate(std::size_t size) noexcept {
  if (armed_count >= 0 && ++armed_count == fail_at) {
    refused = true;
    return nullptr;
  }
  // malloc(0) may return null, which operator new would take for exhausted memory; one byte gives
  // the distinct non-null pointer that a zero-size request is owed.
  void* block = std::malloc(size ? size : 1);
  if (block) {
    ++allocations;
    if (++live_blocks > peak_blocks) peak_blocks = live_blocks;
  }
  return block;
}

// Out of line, so the compiler sees no operator new paired with free.
__attribute__((noinline)) void release(void* block) noexcept {
  // Deleting null is legal and was never counted, so it must not lower live_blocks.
  if (!block) return;
  --live_blocks;
  std::free(block);
}

}  // namespace

// Follows the standard protocol: call the new-handler and try again for as long as one is
// installed, and throw when there is none. Each retry goes through allocate() and counts as a
// further allocation, so with fail_at 1 the retry is number 2 and succeeds.
void* operator new(std::size_t size) {
  for (;;) {
    if (void* block = allocate(size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
void* operator new[](std::size_t size) { return operator new(size); }
// Built on the throwing form, so a nothrow request is counted, can be refused and asks the handler
// in the same way; only the bad_alloc at the end becomes null.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}
// Every replaced form of delete ends in release(), so a block is uncounted once whichever form the
// compiler picks.
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { release(block); }

namespace {

using Conversion = void (OvGcColor::*)(OvGcColor*&) const;

/// Refuses the `at`-th allocation made between arm() and disarm().
struct Fault {
  long at;
  // Clears the last run's result and starts the count at 0. Call it just before the operation
  // under test, once its inputs and expected results have been made.
  void arm() {
    refused = false;
    fail_at = at;
    armed_count = 0;
  }
  /// Whether an allocation was refused while armed.
  bool disarm() {
    // Counting stops here, so that the checks which follow, and may allocate themselves, cannot be
    // refused a block.
    armed_count = -1;
    return refused;
  }
};

std::unique_ptr<OvGcColor> copy_of(const OvGcColor& c) {
  return std::unique_ptr<OvGcColor>(static_cast<OvGcColor*>(c.clone()));
}

// The class is compared first because is_equal_to also accepts a colour of another class; without
// that, a result of the wrong class could pass as the same.
bool same(const OvGcColor& a, const OvGcColor& b) {
  return a.type() == b.type() && a.is_equal_to(b, OVGC_DEFAULT_TOLERANCE);
}

// Collects operations as rows, which the test below runs again and again with a later allocation
// refused each time. A row computes what it expects unarmed, arms the fault around the operation
// alone, then checks either the full result or the promised state after failure. The lambdas hold
// references and pointers to the caller's colours and materials, which must outlive the rows.
class AllocationFailure : public HookTest {
 protected:
  struct Row {
    std::string name;
    std::function<void(Fault&)> run;
  };

  void add_rows(const OvGcColor& a, const std::vector<const OvGcColor*>& others) {
    const std::string who = a.class_name().c_str() + std::string(" '") + a.get_name().c_str() + "'";
    rows_.push_back({who + " clone", [&a](Fault& f) {
                       f.arm();
                       const std::unique_ptr<OvDynObj> copy(a.clone());
                       const bool failed = f.disarm();
                       // Holds in both directions: null exactly when a block was refused, so
                       // neither a lost failure nor a needless null passes.
                       EXPECT_EQ(copy == nullptr, failed);
                       if (copy) {
                         EXPECT_TRUE(same(*OvGcColor::cast(copy.get()), a));
                       }
                     }});
    const Conversion conversions[] = {&OvGcColor::as_hls, &OvGcColor::as_rgb, &OvGcColor::as_rgba};
    for (Conversion conversion : conversions)
      rows_.push_back({who + " conversion", [&a, conversion](Fault& f) {
                         // This first conversion runs unarmed and gives the colour to compare
                         // with.
                         OvGcColor* result = nullptr;
                         (a.*conversion)(result);
                         const std::unique_ptr<OvGcColor> want(result);
                         // want owns the first colour now. Clearing the pointer keeps got from
                         // owning it too if the armed conversion fails and leaves result
                         // untouched.
                         result = nullptr;
                         f.arm();
                         (a.*conversion)(result);
                         const std::unique_ptr<OvGcColor> got(result);
                         const bool failed = f.disarm();
                         EXPECT_EQ(got == nullptr, failed);
                         if (got) {
                           EXPECT_TRUE(same(*got, *want));
                         }
                         // For these colours a refused conversion shows in its null result alone,
                         // and the hook stays silent.
                         EXPECT_EQ(calls, 0);
                       }});
    rows_.push_back({who + " set_name", [&a](Fault& f) {
                       // Works on a copy, made before arming, so that a is unchanged for the later
                       // runs and the copy's own allocations are not refused.
                       const std::unique_ptr<OvGcColor> target = copy_of(a);
                       f.arm();
                       target->set_name("a name too long for any short-string buffer");
                       const bool failed = f.disarm();
                       EXPECT_EQ(calls, failed ? 1 : 0);
                       EXPECT_EQ(last_function(), failed ? "set_name" : "");
                       // The comparison takes in the name: after a failure the target must still
                       // equal a, and after a success the new name must make it differ.
                       EXPECT_EQ(same(*target, a), failed);
                     }});
    for (const OvGcColor* b : others)
      add_pair_rows(who + " with " + b->class_name().c_str() + " '" + b->get_name().c_str() + "'",
                    a, *b);
  }

  void add_pair_rows(const std::string& who, const OvGcColor& a, const OvGcColor& b) {
    rows_.push_back({who + " assignment", [&a, &b](Fault& f) {
                       // The same assignment, done unarmed on another copy, gives the expected
                       // value.
                       const std::unique_ptr<OvGcColor> want = copy_of(a);
                       *want = b;
                       const std::unique_ptr<OvGcColor> target = copy_of(a);
                       f.arm();
                       *target = b;
                       const bool failed = f.disarm();
                       EXPECT_EQ(calls, failed ? 1 : 0);
                       EXPECT_EQ(last_function(), failed ? "operator=" : "");
                       // All or nothing: the target is either the untouched a or the complete
                       // result, with no half-assigned state between.
                       EXPECT_TRUE(same(*target, failed ? a : *want));
                     }});
    rows_.push_back({who + " comparison", [&a, &b](Fault& f) {
                       const bool want = a.is_equal_to(b, 0.5);
                       f.arm();
                       const bool got = a.is_equal_to(b, 0.5);
                       const bool failed = f.disarm();
                       EXPECT_EQ(calls, failed ? 1 : 0);
                       EXPECT_EQ(last_function(), failed ? "is_equal_to" : "");
                       // A comparison that runs out of memory answers false even where the colours
                       // are equal; the hook call is what tells the two cases apart.
                       EXPECT_EQ(got, failed ? false : want);
                     }});
  }

  // The colours passed in are of classes other than the material's own, and the other material
  // differs in class or content, so that the setters and operators have to convert or copy.
  void add_material_rows(const OvGcRGBAMaterial& m, const std::vector<const OvGcColor*>& colors,
                         const OvGcMaterial& other) {
    const std::string who = std::string("material '") + m.get_name().c_str() + "'";
    rows_.push_back({who + " clone", [&m](Fault& f) {
                       f.arm();
                       const std::unique_ptr<OvDynObj> copy(m.clone());
                       const bool failed = f.disarm();
                       EXPECT_EQ(copy == nullptr, failed);
                       if (copy) {
                         EXPECT_TRUE(*OvGcMaterial::cast(copy.get()) == m);
                       }
                     }});
    using Set = void (OvGcMaterial::*)(const OvGcColor&);
    const Set setters[] = {&OvGcMaterial::set_diffuse_color, &OvGcMaterial::set_specular_color,
                           &OvGcMaterial::set_ambient_color, &OvGcMaterial::set_emissive_color};
    for (Set set : setters)
      for (const OvGcColor* c : colors)
        rows_.push_back(
            {who + " colour set from " + c->class_name().c_str(), [&m, set, c](Fault& f) {
               // Both copies are made before arming, so only the setter can meet the refusal.
               OvGcRGBAMaterial want(m), target(m);
               (want.*set)(*c);
               f.arm();
               (target.*set)(*c);
               const bool failed = f.disarm();
               EXPECT_EQ(calls, failed ? 1 : 0);
               // A setter that fails leaves the whole material as it was, not just the one colour.
               EXPECT_TRUE(target == (failed ? m : want));
             }});
    rows_.push_back({who + " assigned from another material", [&m, &other](Fault& f) {
                       OvGcRGBAMaterial want(m), target(m);
                       want = other;
                       f.arm();
                       target = other;
                       const bool failed = f.disarm();
                       // Assigning a material sets several parts, so the row asks only that the
                       // hook was called, not how often, and checks the target's contents on
                       // success alone.
                       EXPECT_EQ(calls > 0, failed);
                       if (!failed) {
                         EXPECT_TRUE(target == want);
                       }
                     }});
    rows_.push_back({who + " assigned to another material", [&m, &other](Fault& f) {
                       HLSMaterial want, target;
                       // The cast to the base class selects assignment from any OvGcMaterial; both
                       // want and target go through it, the first unarmed.
                       static_cast<OvGcMaterial&>(want) = m;
                       f.arm();
                       static_cast<OvGcMaterial&>(target) = m;
                       const bool failed = f.disarm();
                       EXPECT_EQ(calls > 0, failed);
                       if (!failed) {
                         EXPECT_TRUE(target == want);
                       }
                     }});
    rows_.push_back({who + " compared with another material", [&m, &other](Fault& f) {
                       const bool want = m == other;
                       f.arm();
                       const bool got = m == other;
                       const bool failed = f.disarm();
                       EXPECT_EQ(calls, failed ? 1 : 0);
                       // As with colours, a failed comparison answers false.
                       EXPECT_EQ(got, failed ? false : want);
                     }});
  }

  /// Reading, writing and transferring colours as text: null or empty when memory runs out.
#ifdef OVGC_HAVE_PREVIEW
  /// Pictures: a sphere whose texture cannot be read (so a message is made too), a plain
  /// one and a swatch. A refused allocation gives false and no picture, unless a setter
  /// said it through the hook.
  void add_picture_rows(const OvGcRGBAMaterial& material) {
    // The studio and the split-sum table are made once a process, and kept.
    OvGcImage first;
    std::string problem;
    // This unarmed render happens while the rows are being gathered. Without it, the first armed
    // render would make the blocks that are kept, and the check that live_blocks returns to its
    // earlier value would take them for a leak.
    OvGcPreview_render_sphere(material, 8, first, problem);
    rows_.push_back(
        {"sphere with a missing texture", [&material](Fault& f) {
           OvGcRGBAMaterial textured = material;
           textured.set_texture_properties(
               true, OvString("a texture file name long enough for the heap.png"),
               OvGcMaterial::MODULATE);
           OvGcPreviewScene scene;
           scene.directory = "/nonexistent/directory/of/textures";
           OvGcImage image;
           std::string problem;
           f.arm();
           const bool drawn = OvGcPreview_render_sphere(textured, 8, image, problem, scene);
           // Or the physically based copy's name, which its setter said through the hook
           // and went on without, as the materials' setters do.
           const bool failed = f.disarm() && calls == 0;
           // The missing texture alone does not stop the drawing: with memory at hand the sphere
           // is drawn and problem still carries the message about the texture.
           EXPECT_EQ(drawn, !failed);
           EXPECT_EQ(image.pixels.empty(), failed);
           // A find result of 0 means that the message begins with these words.
           EXPECT_EQ(problem.find(failed ? "out of memory" : "cannot open texture"), 0u);
         }});
    rows_.push_back({"swatch", [](Fault& f) {
                       OvGcImage image;
                       f.arm();
                       const bool drawn =
                           OvGcPreview_render_swatch(OvGcRGBAColor(1, 0, 0, 0.5, ""), 8, 8, image);
                       const bool failed = f.disarm();
                       EXPECT_EQ(drawn, !failed);
                       EXPECT_EQ(image.pixels.empty(), failed);
                     }});
  }
#endif

  void add_notation_rows(const std::vector<const OvGcColor*>& colors) {
    // Two texts carry names for the heap, one is short and has none, and the last is rejected, so
    // that making the error message is run through refusals as well.
    for (const char* text : {"hsl(30 100% 50% / 0.5) --name a name long enough for the heap",
                             "rgb 1 0.5 0 --name a name long enough for the heap", "#ff8000",
                             "not a colour, and a message long enough for the heap"})
      rows_.push_back({std::string("parse '") + text + "'", [text](Fault& f) {
                         std::string want_error, error;
                         const std::unique_ptr<OvGcColor> want =
                             OvGc_parse_color(text, &want_error);
                         f.arm();
                         const std::unique_ptr<OvGcColor> got = OvGc_parse_color(text, &error);
                         const bool failed = f.disarm();
                         if (!failed) {
                           EXPECT_EQ(got == nullptr, want == nullptr);
                           EXPECT_EQ(error, want_error);
                         } else {
                           // A refusal does not have to lose the colour, so either no colour or
                           // the right one is accepted; a wrong one is not.
                           EXPECT_TRUE(!got || same(*got, *want));
                         }
                       }});
    for (const OvGcColor* c : colors) {
      // The opening quote is closed by each row's own suffix.
      const std::string who = c->class_name().c_str() + std::string(" '") + c->get_name().c_str();
      for (OvGcNotation n : {OvGcNotation::OWN, OvGcNotation::HEX, OvGcNotation::CSS_HSL})
        rows_.push_back({who + "' formatted", [c, n](Fault& f) {
                           const std::string want = OvGc_format_color(*c, n);
                           f.arm();
                           const std::string got = OvGc_format_color(*c, n);
                           const bool failed = f.disarm();
                           // The form that returns a string can report failure only by returning
                           // it empty.
                           EXPECT_EQ(got, failed ? std::string() : want);
                         }});
      rows_.push_back({who + "' formatted into a string", [c](Fault& f) {
                         const std::string want = OvGc_format_color(*c, OvGcNotation::OWN);
                         std::string into = "text that was there before";
                         f.arm();
                         const bool done = OvGc_format_color(*c, OvGcNotation::OWN, into);
                         const bool failed = f.disarm();
                         EXPECT_EQ(done, !failed);
                         // On failure the caller's string is emptied, so the text that was there
                         // before cannot be mistaken for a result.
                         EXPECT_EQ(into, failed ? std::string() : want);
                       }});
      rows_.push_back({who + "' decoded from sRGB", [c](Fault& f) {
                         f.arm();
                         const std::unique_ptr<OvGcColor> got = OvGc_srgb_to_linear(*c);
                         const bool failed = f.disarm();
                         EXPECT_EQ(got == nullptr, failed);
                       }});
      rows_.push_back({who + "' converted by value", [c](Fault& f) {
                         f.arm();
                         const std::optional<OvGcRGBAColor> got = OvGc_convert<OvGcRGBAColor>(*c);
                         const bool failed = f.disarm();
                         EXPECT_EQ(!got, failed);
                       }});
    }
  }

  // Filled completely before the first row runs.
  std::vector<Row> rows_;
};

}  // namespace

// Gathers 124 rows, and two more with the preview: 13 for each of six colours (clone, three
// conversions, set_name, and two for each of the four colours of other classes), 12 for each of
// two materials and 22 for the notations. Each is then run until nothing is refused.
TEST_F(AllocationFailure, EveryAllocationStepFailsCleanly) {
  const char* long_name = "a colour name long enough to need a heap buffer";
  // Each class comes with a short and a long name, so that operations are tried both with and
  // without a block for the name.
  const OvGcRGBColor rgb(0.25, 0.5, 0.75, "sea"), long_rgb(0.25, 0.5, 0.75, long_name);
  const OvGcRGBAColor rgba(0.125, 0.25, 0.375, 0.5, "sea"), long_rgba(0.2, 0.4, 0.6, 1, long_name);
  const OvGcHLSColor hls(210, 0.5, 0.5, "sea"), long_hls(30, 0.25, 0.75, long_name);
  const std::vector<const OvGcColor*> all = {&rgb, &long_rgb, &rgba, &long_rgba, &hls, &long_hls};
  for (const OvGcColor* a : all) {
    std::vector<const OvGcColor*> others;
    for (const OvGcColor* b : all)
      if (b->type() != a->type()) others.push_back(b);
    add_rows(*a, others);
  }
  const char* long_text = "a material or file name long enough to need a heap buffer";
  const OvGcRGBAMaterial material;
  const OvGcRGBAColor long_rgba_color(0.1, 0.2, 0.3, 0.4, long_text);
  const OvGcRGBAMaterial long_material(long_text, long_rgba_color, long_rgba_color, long_rgba_color,
                                       long_rgba_color, 1, 0.5, long_text, OvGcMaterial::DECAL,
                                       long_text, 0.5, 0.5, 0.5, long_text, 2, 3, 4);
  HLSMaterial hls_material;
  // A long name in one colour makes copying from this material need the heap.
  hls_material.colors[0].set_name(long_text);
  add_material_rows(material, {&rgb, &long_hls}, hls_material);
  add_material_rows(long_material, {&hls, &long_rgb}, material);
  add_notation_rows({&long_rgb, &long_rgba, &long_hls});
#ifdef OVGC_HAVE_PREVIEW
  add_picture_rows(long_material);
#endif
  long steps = 0;
  for (const Row& row : rows_) {
    SCOPED_TRACE(row.name);
    // An operation with two allocations runs three times: at 1 and 2 a block is refused, and at 3
    // nothing is, which ends the loop. All three count as steps.
    for (long at = 1;; ++at) {
      SCOPED_TRACE(at);
      ASSERT_LT(at, 100) << "the operation never completes";
      // Taken after the traces above, which may hold blocks of their own until the end of this
      // pass.
      const long before = live_blocks;
      // All passes share one test, so the hook's record is cleared by hand before each.
      calls = 0;
      last_rule = nullptr;
      Fault fault{at};
      EXPECT_NO_THROW(row.run(fault));
      // Checked after refused and completed runs alike, when the row's own objects are gone, so
      // whatever remains was leaked. A check that failed inside the row can also leave blocks
      // here, since the test framework keeps its message.
      EXPECT_EQ(live_blocks, before);
      ++steps;
      if (!refused) break;
    }
  }
  std::printf("%zu operations, %ld allocation steps\n", rows_.size(), steps);
}

namespace {

/// An HLS colour of a class of its own, which the library's colours cannot tell from one
/// that converts differently.
struct SubHLS : OvGcHLSColor {
  SubHLS() : OvGcHLSColor(210, 0.5, 0.5, "short") {}
};

}  // namespace

TEST_F(AllocationFailure, ComposedConversionFailingInItsFirstStepLeavesResultAlone) {
  // Only a subclass makes its intermediate colour on the heap, with the first allocation.
  const SubHLS hls;
  OvGcRGBColor stale;
  // The pointer starts at a known object, so leaving it alone can be told from setting it to null.
  // It points to the stack and must not be deleted.
  OvGcColor* result = &stale;
  Fault fault{1};
  fault.arm();
  hls.as_rgba(result);
  EXPECT_TRUE(fault.disarm());
  EXPECT_EQ(result, &stale);  // only the frame's own check ran
  EXPECT_EQ(calls, 1);
}

TEST_F(AllocationFailure, OutOfMemoryHandlerIsAskedBeforeGivingUp) {
  // Static because the handler must be a plain function pointer, and so its lambda can capture
  // nothing.
  static int handler_calls;
  handler_calls = 0;
  // The handler returns without freeing anything, which is enough: the fault refuses one
  // allocation only.
  const std::new_handler saved = std::set_new_handler([] { ++handler_calls; });
  const OvGcRGBColor rgb(0.25, 0.5, 0.75, "n");
  Fault fault{1};
  fault.arm();
  const std::unique_ptr<OvDynObj> copy(rgb.clone());
  fault.disarm();
  // Restored before the checks, so that no later allocation failure reaches this handler.
  std::set_new_handler(saved);
  EXPECT_EQ(handler_calls, 1);
  EXPECT_NE(copy, nullptr);  // the retry the handler asked for succeeded
}

namespace {

/// What an operation allocated: blocks in all, most blocks live at once above the start,
/// and blocks still live when it returned.
struct Budget {
  // Counted in blocks, not bytes. An operation that makes one block and frees it gives {1, 1, 0};
  // one that keeps it gives {1, 1, 1}.
  long allocated, peak, kept;
  bool operator==(const Budget& other) const {
    return allocated == other.allocated && peak == other.peak && kept == other.kept;
  }
};

template <class Operation>
Budget budget_of(Operation operation) {
  // The operation was copied into the parameter before this line, so blocks that a std::function
  // needs for itself are not charged to it.
  const long start = live_blocks;
  allocations = 0;
  // The peak starts from the blocks already live, and the difference below takes them off again.
  peak_blocks = live_blocks;
  operation();
  return {allocations, peak_blocks - start, live_blocks - start};
}

/// A stream over a fixed buffer, so that writing to it allocates nothing.
class FixedBuffer : public std::streambuf {
 public:
  // Once the 65536 bytes are full the base class's overflow reports failure, so the stream goes
  // bad instead of allocating.
  FixedBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }

 private:
  char buffer_[1 << 16];
};

}  // namespace

// The library's colours keep no blocks of their own here: every one reaches the operators
// this binary replaces, as the budgets below show. Its cache is the one linked in here.
TEST(AllocationBudget, TheBlockCacheIsOffWhereOperatorNewIsReplaced) {
  // A cache that reused freed blocks would keep allocations from the counters and from the armed
  // failure.
  EXPECT_FALSE(ovgc::blocks_kept());
}

TEST(AllocationBudget, EachOperationAllocatesWhatItMust) {
  const OvGcRGBColor rgb(0.25, 0.5, 0.75, "short");
  const OvGcRGBAColor rgba(0.125, 0.25, 0.375, 0.5, "short");
  const OvGcHLSColor hls(210, 0.5, 0.5, "short");
  const OvGcHLSColor long_named(210, 0.5, 0.5, "a name of more than fifteen bytes");
  const SubHLS sub_hls;
  OvGcRGBColor rgb_target;
  OvGcRGBAColor rgba_target;
  OvGcHLSColor hls_target;
  OvGcColor* result = nullptr;
  // The returned operation refers to the colour and to result, and does not own what it makes: the
  // loop below deletes it after measuring.
  const auto convert = [&result](const OvGcColor& c, Conversion conversion) {
    return [&result, &c, conversion] {
      result = nullptr;
      (c.*conversion)(result);
    };
  };
  // The rows run in this order on shared targets. The long-name row counts one block because
  // rgb_target has held only short names until then.
  const struct {
    const char* name;
    std::function<void()> operation;
    Budget want;
  } rows[] = {
      {"same-class assignment", [&] { static_cast<OvGcColor&>(rgb_target) = rgb; }, {0, 0, 0}},
      {"same-class comparison",
       [&] { (void)(static_cast<const OvGcColor&>(hls) == hls_target); },
       {0, 0, 0}},
      {"copy", convert(rgba, &OvGcColor::as_rgba), {1, 1, 1}},
      {"RGB to HLS", convert(rgb, &OvGcColor::as_hls), {1, 1, 1}},
      {"HLS to RGB", convert(hls, &OvGcColor::as_rgb), {1, 1, 1}},
      {"RGB to RGBA", convert(rgb, &OvGcColor::as_rgba), {1, 1, 1}},
      {"RGBA to RGB", convert(rgba, &OvGcColor::as_rgb), {1, 1, 1}},
      // A composed conversion makes no intermediate colour and copies the name once.
      {"HLS to RGBA, composed", convert(hls, &OvGcColor::as_rgba), {1, 1, 1}},
      {"RGBA to HLS, composed", convert(rgba, &OvGcColor::as_hls), {1, 1, 1}},
      {"HLS to RGBA of a long name, composed", convert(long_named, &OvGcColor::as_rgba), {2, 2, 2}},
      // Across the library's own classes the converted operand is made in place.
      {"RGB assigned from HLS", [&] { static_cast<OvGcColor&>(rgb_target) = hls; }, {0, 0, 0}},
      {"HLS assigned from RGBA", [&] { static_cast<OvGcColor&>(hls_target) = rgba; }, {0, 0, 0}},
      {"RGBA assigned from HLS", [&] { static_cast<OvGcColor&>(rgba_target) = hls; }, {0, 0, 0}},
      {"RGB compared with HLS",
       [&] { (void)(static_cast<const OvGcColor&>(rgb) == hls); },
       {0, 0, 0}},
      {"HLS compared with RGBA",
       [&] { (void)(static_cast<const OvGcColor&>(hls) == rgba); },
       {0, 0, 0}},
      {"RGBA compared with RGB",
       [&] { (void)(static_cast<const OvGcColor&>(rgba) == rgb); },
       {0, 0, 0}},
      // A long name is copied once, into the target, which keeps it.
      {"RGB assigned from a long-named HLS",
       [&] { static_cast<OvGcColor&>(rgb_target) = long_named; },
       {1, 1, 1}},
      // A subclass keeps its own conversion: the operand is the object it makes.
      {"RGB assigned from a subclass of HLS",
       [&] { static_cast<OvGcColor&>(rgb_target) = sub_hls; },
       {1, 1, 0}},
      {"RGB compared with a subclass of HLS",
       [&] { (void)(static_cast<const OvGcColor&>(rgb) == sub_hls); },
       {1, 1, 0}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(budget_of(r.operation), r.want);
    // Deleted after the budget is taken, so a converted colour counts as kept. The reset matters
    // because rows that convert nothing leave result alone, and the next delete would otherwise
    // free the same colour twice.
    delete result;
    result = nullptr;
  }
}

TEST(AllocationBudget, MaterialEqualityAndDumpsAllocateNothing) {
  OvGcRGBAMaterial a, b;
  a.set_texture_properties(true, "texture.png", OvGcMaterial::DECAL);
  b = a;
  bool equal = false;
  // The result is stored and checked afterwards, so the comparison measured is known to have taken
  // the equal path through every field.
  EXPECT_EQ(budget_of([&] { equal = a == b; }), (Budget{0, 0, 0}));
  EXPECT_TRUE(equal);
  FixedBuffer buffer;
  std::ostream out(&buffer);
  OvJournal journal(out);
  const OvGcHLSColor hls(210, 0.5, 0.5, "short");
  EXPECT_EQ(budget_of([&] {
              a.debug(journal, OV_DEBUG_ALL, false, 0);
              hls.debug(journal, OV_DEBUG_ALL, false, 4);
            }),
            (Budget{0, 0, 0}));
}

TEST(AllocationBudget, FormattingIntoAGrownStringAllocatesNothing) {
  const OvGcRGBColor rgb(0.1, 0.2, 0.3, "");
  const OvGcRGBAColor named(0.1, 0.2, 0.3, 0.4, "a name of more than fifteen bytes");
  std::string out;
  // Writes the longer text first, which gives out the capacity that both calls measured below rely
  // on.
  ASSERT_TRUE(OvGc_format_color(named, OvGcNotation::OWN, out));
  EXPECT_EQ(out, OvGc_format_color(named, OvGcNotation::OWN));
  bool done = false;
  EXPECT_EQ(budget_of([&] {
              // The shorter text comes first and the longer after it, which shows that the string
              // keeps its capacity when it is given less.
              done = OvGc_format_color(rgb, OvGcNotation::OWN, out) &&
                     OvGc_format_color(named, OvGcNotation::OWN, out);
            }),
            (Budget{0, 0, 0}));
  EXPECT_TRUE(done);
  EXPECT_EQ(out, OvGc_format_color(named, OvGcNotation::OWN));
}

namespace {

/// An endless-looking material file made on the fly: one material, then the same
/// statement lines again and again, `size` bytes in all.
class GeneratedMtl : public std::streambuf {
 public:
  explicit GeneratedMtl(
      std::size_t size,
      const char* statement = "Kd 0.25 0.5 0.75 # a comment that makes the line longer\n")
      : statement_(statement), left_(size) {}

 protected:
  // Hands out one line per call: the header once, then the statement until left_ runs out, cutting
  // the last line short. With 100 bytes and the default statement that is 17, 56 and 27 bytes. The
  // length is limited by left_ alone, so a statement must fit in the 128 bytes of buffer_.
  int_type underflow() override {
    if (left_ == 0) return traits_type::eof();
    const std::string& line = started_ ? statement_ : header_;
    started_ = true;
    const std::size_t n = std::min(line.size(), left_);
    std::copy(line.begin(), line.begin() + static_cast<long>(n), buffer_);
    left_ -= n;
    setg(buffer_, buffer_, buffer_ + n);
    return traits_type::to_int_type(buffer_[0]);
  }

 private:
  const std::string header_ = "newmtl generated\n";
  const std::string statement_;
  char buffer_[128];
  std::size_t left_;
  bool started_ = false;
};

Budget budget_of_reading(std::size_t bytes) {
  return budget_of([bytes] {
    GeneratedMtl source(bytes);
    std::istream in(&source);
    // The materials are destroyed inside the operation, so kept shows only what the reader itself
    // leaves behind.
    const std::vector<OvGcRGBAMaterial> materials = OvGcMtl_read(in);
    EXPECT_EQ(materials.size(), 1u);
  });
}

}  // namespace

Budget budget_of_streaming(std::size_t bytes) {
  return budget_of([bytes] {
    // The repeated text begins a new material each time, unlike the default one, so the number of
    // materials grows with the size.
    GeneratedMtl source(bytes, "newmtl streamed\nKd 0.25 0.5 0.75\nmap_Kd a texture.png\n");
    std::istream in(&source);
    long count = 0;
    EXPECT_TRUE(OvGcMtl_read_each(in, [&count](const OvGcRGBAMaterial&) { ++count; }));
    // A repeat is 54 bytes, so dividing by 64 leaves a margin: 4096 bytes hold 75 whole repeats,
    // and more than 64 materials are asked for.
    EXPECT_GT(count, static_cast<long>(bytes / 64));
  });
}

TEST(AllocationBudget, StreamedMaterialsTakeTheMemoryOfOne) {
  const Budget small = budget_of_streaming(1 << 12);
  const Budget large = budget_of_streaming(std::size_t{8} << 20);
  // The second input is 2048 times the first, so a single block kept per material would raise its
  // peak.
  EXPECT_EQ(large.peak, small.peak);
  EXPECT_EQ(large.kept, 0);
}

TEST(AllocationBudget, MaterialFileReaderMemoryDoesNotGrowWithTheFile) {
  const Budget small = budget_of_reading(1 << 16);
  const Budget large = budget_of_reading(std::size_t{32} << 20);
  EXPECT_EQ(large.peak, small.peak);
  EXPECT_EQ(large.kept, 0);
  // Equal peaks alone would also pass if both were high, so the smaller one gets a fixed limit
  // too.
  EXPECT_LT(small.peak, 8);
}

// Allocation failure: every operation that allocates is run with its 1st allocation
// failing, then its 2nd, and so on until it completes. This binary replaces the global
// operator new and delete to count live blocks and refuse one on demand.

#include <ovgchlscolor_i.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbamaterial_i.h>
#include <ovgcrgbcolor_i.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "ovgctest.h"
#include "ovgctestmaterial.h"

namespace {

long live_blocks = 0;
long armed_count = -1;  // allocations seen since arming; -1 when not armed
long fail_at = 0;
bool refused = false;

void* allocate(std::size_t size) noexcept {
  if (armed_count >= 0 && ++armed_count == fail_at) {
    refused = true;
    return nullptr;
  }
  void* block = std::malloc(size ? size : 1);
  if (block) ++live_blocks;
  return block;
}

// Out of line, so the compiler sees no operator new paired with free.
__attribute__((noinline)) void release(void* block) noexcept {
  if (!block) return;
  --live_blocks;
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  for (;;) {
    if (void* block = allocate(size)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}
void* operator new[](std::size_t size) { return operator new(size); }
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
  void arm() {
    refused = false;
    fail_at = at;
    armed_count = 0;
  }
  /// Whether an allocation was refused while armed.
  bool disarm() {
    armed_count = -1;
    return refused;
  }
};

std::unique_ptr<OvGcColor> copy_of(const OvGcColor& c) {
  return std::unique_ptr<OvGcColor>(static_cast<OvGcColor*>(c.clone()));
}

bool same(const OvGcColor& a, const OvGcColor& b) {
  return a.type() == b.type() && a.is_equal_to(b, OVGC_DEFAULT_TOLERANCE);
}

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
                       EXPECT_EQ(copy == nullptr, failed);
                       if (copy) {
                         EXPECT_TRUE(same(*OvGcColor::cast(copy.get()), a));
                       }
                     }});
    const Conversion conversions[] = {&OvGcColor::as_hls, &OvGcColor::as_rgb, &OvGcColor::as_rgba};
    for (Conversion conversion : conversions)
      rows_.push_back({who + " conversion", [&a, conversion](Fault& f) {
                         OvGcColor* result = nullptr;
                         (a.*conversion)(result);
                         const std::unique_ptr<OvGcColor> want(result);
                         result = nullptr;
                         f.arm();
                         (a.*conversion)(result);
                         const std::unique_ptr<OvGcColor> got(result);
                         const bool failed = f.disarm();
                         EXPECT_EQ(got == nullptr, failed);
                         if (got) {
                           EXPECT_TRUE(same(*got, *want));
                         }
                         EXPECT_EQ(calls, 0);
                       }});
    rows_.push_back({who + " set_name", [&a](Fault& f) {
                       const std::unique_ptr<OvGcColor> target = copy_of(a);
                       f.arm();
                       target->set_name("a name too long for any short-string buffer");
                       const bool failed = f.disarm();
                       EXPECT_EQ(calls, failed ? 1 : 0);
                       EXPECT_EQ(same(*target, a), failed);
                     }});
    for (const OvGcColor* b : others)
      add_pair_rows(who + " with " + b->class_name().c_str() + " '" + b->get_name().c_str() + "'",
                    a, *b);
  }

  void add_pair_rows(const std::string& who, const OvGcColor& a, const OvGcColor& b) {
    rows_.push_back({who + " assignment", [&a, &b](Fault& f) {
                       const std::unique_ptr<OvGcColor> want = copy_of(a);
                       *want = b;
                       const std::unique_ptr<OvGcColor> target = copy_of(a);
                       f.arm();
                       *target = b;
                       const bool failed = f.disarm();
                       EXPECT_EQ(calls, failed ? 1 : 0);
                       EXPECT_TRUE(same(*target, failed ? a : *want));
                     }});
    rows_.push_back({who + " comparison", [&a, &b](Fault& f) {
                       const bool want = a.is_equal_to(b, 0.5);
                       f.arm();
                       const bool got = a.is_equal_to(b, 0.5);
                       const bool failed = f.disarm();
                       EXPECT_EQ(calls, failed ? 1 : 0);
                       EXPECT_EQ(got, failed ? false : want);
                     }});
  }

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
               OvGcRGBAMaterial want(m), target(m);
               (want.*set)(*c);
               f.arm();
               (target.*set)(*c);
               const bool failed = f.disarm();
               EXPECT_EQ(calls, failed ? 1 : 0);
               EXPECT_TRUE(target == (failed ? m : want));
             }});
    rows_.push_back({who + " assigned from another material", [&m, &other](Fault& f) {
                       OvGcRGBAMaterial want(m), target(m);
                       want = other;
                       f.arm();
                       target = other;
                       const bool failed = f.disarm();
                       EXPECT_EQ(calls > 0, failed);
                       if (!failed) {
                         EXPECT_TRUE(target == want);
                       }
                     }});
    rows_.push_back({who + " assigned to another material", [&m, &other](Fault& f) {
                       HLSMaterial want, target;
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
                       EXPECT_EQ(got, failed ? false : want);
                     }});
  }

  std::vector<Row> rows_;
};

}  // namespace

TEST_F(AllocationFailure, EveryAllocationStepFailsCleanly) {
  const char* long_name = "a colour name long enough to need a heap buffer";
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
  hls_material.colors[0].set_name(long_text);
  add_material_rows(material, {&rgb, &long_hls}, hls_material);
  add_material_rows(long_material, {&hls, &long_rgb}, material);
  long steps = 0;
  for (const Row& row : rows_) {
    SCOPED_TRACE(row.name);
    for (long at = 1;; ++at) {
      SCOPED_TRACE(at);
      ASSERT_LT(at, 100) << "the operation never completes";
      const long before = live_blocks;
      calls = 0;
      Fault fault{at};
      EXPECT_NO_THROW(row.run(fault));
      EXPECT_EQ(live_blocks, before);
      ++steps;
      if (!refused) break;
    }
  }
  std::printf("%zu operations, %ld allocation steps\n", rows_.size(), steps);
}

TEST_F(AllocationFailure, ComposedConversionFailingInItsFirstStepLeavesResultAlone) {
  const OvGcHLSColor hls(210, 0.5, 0.5, "n");
  OvGcRGBColor stale;
  OvGcColor* result = &stale;
  Fault fault{1};
  fault.arm();
  hls.as_rgba(result);
  EXPECT_TRUE(fault.disarm());
  EXPECT_EQ(result, &stale);  // only the frame's own check ran
  EXPECT_EQ(calls, 1);
}

TEST_F(AllocationFailure, OutOfMemoryHandlerIsAskedBeforeGivingUp) {
  static int handler_calls;
  handler_calls = 0;
  const std::new_handler saved = std::set_new_handler([] { ++handler_calls; });
  const OvGcRGBColor rgb(0.25, 0.5, 0.75, "n");
  Fault fault{1};
  fault.arm();
  const std::unique_ptr<OvDynObj> copy(rgb.clone());
  fault.disarm();
  std::set_new_handler(saved);
  EXPECT_EQ(handler_calls, 1);
  EXPECT_NE(copy, nullptr);  // the retry the handler asked for succeeded
}

// Many threads at once: each uses objects of its own and reads shared const ones. Run under
// ThreadSanitizer, this shows the library keeps no shared mutable state.

#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <ovgchlscolor_i.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbamaterial_i.h>
#include <ovgcrgbcolor_i.h>

#include "ovgctest.h"

// Eight threads run the same 500-round loop over four const objects and a reference dump, built
// beforehand on the main thread, while each thread makes its own material, copies and journal. A
// failed check adds one to that thread's counter instead of using a test macro inside the loop.
// The main thread reads the counters only after joining the threads.
TEST(Threads, SharedConstObjectsAndOwnObjects) {
  const OvGcRGBColor shared_rgb(0.25, 0.5, 0.75, "shared");
  const OvGcHLSColor shared_hls(210, 0.5, 0.5, "shared");
  const OvGcRGBAColor shared_rgba(0.125, 0.25, 0.375, 0.5, "shared");
  const OvGcRGBAMaterial shared_material;
  const OvGcColor* shared[] = {&shared_rgb, &shared_hls, &shared_rgba};
  const std::string expected_dump = dump(shared_material, 3);

  constexpr int kThreads = 8;
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // The vector got its eight elements before the first thread started and is not resized, so
      // the reference stays valid and two threads write to different ints without a lock.
      int& failed = failures[t];
      OvGcRGBAMaterial own;
      for (int i = 0; i < 500; ++i) {
        for (const OvGcColor* c : shared) {
          failed += !c->isA(OvGcColor::type_id());
          failed += OvGcMaterial::cast(c) != nullptr;
          OvGcColor* converted = nullptr;
          c->as_rgba(converted);
          const std::unique_ptr<OvGcColor> rgba(converted);
          failed += !rgba || !OvGcRGBAColor::cast(rgba.get());
          own.set_diffuse_color(*c);
          failed += !(own.get_diffuse_color() == *c) && c != &shared_hls;
          // Equality and inequality must give opposite answers. The two results match only when
          // both are true or both are false, and that counts as a failure.
          for (const OvGcColor* d : shared) failed += (*c == *d) == (*c != *d);
        }
        const std::unique_ptr<OvDynObj> copy(shared_material.clone());
        failed += !(*OvGcMaterial::cast(copy.get()) == shared_material);
        failed += dump(shared_material, 3) != expected_dump;
        std::ostringstream out;
        OvJournal journal(out);
        own.debug(journal, OV_DEBUG_ALL, false, t);
        failed += out.str().empty();
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;
}

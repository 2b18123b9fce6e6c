// The blocks colours are made of: the per-thread cache (a copy of it linked into this test,
// with shelves of its own) and the colours' allocation functions in the library. Where the
// global operators are replaced (the sanitizers) the cache is off; the tests of what it
// keeps are then skipped, and valgrind, which leaves the operators in place, sees every
// block the cache keeps freed when its thread ends.

#include <gtest/gtest.h>
#include <ovgchlscolor_i.h>
#include <ovgcrgbacolor_i.h>
#include <ovgcrgbcolor_i.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "ovgcblocks.h"

namespace {

constexpr std::size_t kColor = sizeof(OvGcRGBColor);

/// Skips a test of what the cache keeps where it is off.
#define SKIP_UNLESS_KEPT() \
  if (!ovgc::blocks_kept()) GTEST_SKIP() << "the block cache is off here"

TEST(Blocks, AFreedBlockIsHandedOutAgainForItsOwnSizeOnly) {
  SKIP_UNLESS_KEPT();
  void* block = ::operator new(kColor);
  const std::size_t before = ovgc::kept_blocks();
  ovgc::delete_block(block, kColor);
  EXPECT_EQ(ovgc::kept_blocks(), before + 1);
  EXPECT_EQ(ovgc::reuse_block(kColor + 8), nullptr);
  EXPECT_EQ(ovgc::reuse_block(kColor), block);
  EXPECT_EQ(ovgc::kept_blocks(), before);
  ::operator delete(block);
}

TEST(Blocks, KeepsOnlySmallSizesInStepsOfEightAndABoundedNumber) {
  SKIP_UNLESS_KEPT();
  const std::size_t before = ovgc::kept_blocks();
  for (std::size_t size : {std::size_t{0}, std::size_t{7}, std::size_t{100}, std::size_t{136}})
    ovgc::delete_block(::operator new(size), size);
  EXPECT_EQ(ovgc::kept_blocks(), before);
  for (int k = 0; k < 100; ++k) ovgc::delete_block(::operator new(64), 64);
  EXPECT_EQ(ovgc::kept_blocks(), before + 32);
  while (void* block = ovgc::reuse_block(64)) ::operator delete(block);
  ovgc::delete_block(nullptr, 64);
  EXPECT_EQ(ovgc::kept_blocks(), before);
}

TEST(Blocks, BlocksFreedOnAnotherThreadAreKeptThereAndFreedWhenItEnds) {
  std::vector<void*> blocks;
  for (int k = 0; k < 20; ++k) blocks.push_back(::operator new(kColor));
  const std::size_t here = ovgc::kept_blocks();
  std::size_t there = 0;
  std::thread([&] {
    for (void* block : blocks) ovgc::delete_block(block, kColor);
    there = ovgc::kept_blocks();
  }).join();
  EXPECT_EQ(ovgc::kept_blocks(), here);
  EXPECT_EQ(there, ovgc::blocks_kept() ? blocks.size() : 0);
}

/// Deletes its colour when its thread ends, after the cache has been closed there.
struct LateColor {
  std::unique_ptr<OvGcColor> color;
};

TEST(Blocks, AColourDeletedAfterItsThreadsCacheClosedIsFreed) {
  std::thread([] {
    thread_local LateColor late;  // made before the cache keeps a block, so ended after it
    late.color.reset(new OvGcRGBColor(0.1, 0.2, 0.3, "late"));
    ovgc::delete_block(::operator new(kColor), kColor);
    delete new OvGcHLSColor(10.0, 0.5, 0.5, "");
  }).join();
  SUCCEED();
}

TEST(Blocks, ColoursOfOneSizeTakeEachOthersBlocks) {
  SKIP_UNLESS_KEPT();
  OvGcColor* rgb = new OvGcRGBColor(0.1, 0.2, 0.3, "");
  void* const block = rgb;
  delete rgb;
  OvGcColor* hls = new (std::nothrow) OvGcHLSColor(10.0, 0.5, 0.5, "");
  EXPECT_EQ(static_cast<void*>(hls), block);
  OvGcColor* rgba = new OvGcRGBAColor(0.1, 0.2, 0.3, 0.4, "");
  EXPECT_NE(static_cast<void*>(rgba), block);
  delete hls;
  delete rgba;
}

/// A colour with a stricter alignment than the heap's.
struct alignas(64) AlignedColor : OvGcRGBColor {
  AlignedColor() : OvGcRGBColor(0.5, 0.5, 0.5, "aligned") {}
};

TEST(Blocks, EveryFormOfNewAndDeleteWorksOnColours) {
  // Made with the global operator new, deleted through the colour's own.
  OvGcColor* global = ::new OvGcRGBColor(0.1, 0.2, 0.3, "a name longer than fifteen bytes");
  delete global;
  // In place.
  alignas(OvGcRGBColor) unsigned char storage[sizeof(OvGcRGBColor)];
  OvGcRGBColor* placed = new (storage) OvGcRGBColor(0.1, 0.2, 0.3, "");
  EXPECT_EQ(static_cast<void*>(placed), storage);
  placed->~OvGcRGBColor();
  // Over-aligned, with and without std::nothrow.
  for (int k = 0; k < 4; ++k) {
    OvGcColor* aligned = k % 2 ? new AlignedColor : new (std::nothrow) AlignedColor;
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % 64, 0u);
    delete aligned;
  }
  // Arrays use the global forms.
  delete[] new OvGcRGBAColor[3];
}

TEST(Blocks, SwitchedOffByTheEnvironment) {
  const char* setting = std::getenv("OVGC_BLOCK_CACHE");
  if (!setting || std::strcmp(setting, "0") != 0) GTEST_SKIP() << "OVGC_BLOCK_CACHE is not 0";
  EXPECT_FALSE(ovgc::blocks_kept());
  ovgc::delete_block(::operator new(kColor), kColor);
  EXPECT_EQ(ovgc::kept_blocks(), 0u);
}

}  // namespace

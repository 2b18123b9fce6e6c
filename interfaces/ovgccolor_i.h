#ifndef OVGCCOLOR_I_H
#define OVGCCOLOR_I_H

#include <ovobject.h>

#include <cstddef>
#include <new>

#include "ovgcdefs.h"

/// A named colour in one colour model. Every concrete colour converts into each of the
/// three models, and assigns from and compares with a colour of any model. The model is
/// fixed at construction; assignment changes only the name and the components. Where a
/// name is copied into an existing colour (set_name, assignment) and memory for it runs
/// out, the check fails and the colour stays as it was.
class OVGC_API OvGcColor : public OvObject {
  OV_DECLARE_TYPE(OvGcColor)

 public:
  /// A larger value names a richer model, which holds every colour of the smaller ones.
  enum ColorModel : int { OPAQUE_MODEL = 0, ALPHA_MODEL = 1 };

  ///@{
  /// A colour of `model`, named `name`; a null name gives the empty name.
  OvGcColor(const ColorModel& model, const OvString& name);
  OvGcColor(const ColorModel& model, const char* const name);
  ///@}
  /// Copies the name and the model; the count starts at 0.
  OvGcColor(const OvGcColor& other);
  ~OvGcColor() override;

  OvDynObj* clone() const override = 0;
  /// Above level 1: the class name, then the name and model one step further in; above
  /// level 2 also the OvObject part, one more step in.
  void debug(OvJournal& journal, OvDebug level, bool flag, int indent) const override;

  ///@{
  /// The conversions: `result` must be null on entry (a failed check otherwise, and the
  /// old value is overwritten, not released). It receives a new colour of the target
  /// model that the caller owns, or null when memory ran out.
  virtual void as_hls(OvGcColor*& result) const = 0;
  virtual void as_rgb(OvGcColor*& result) const = 0;
  virtual void as_rgba(OvGcColor*& result) const = 0;
  ///@}
  /// Takes the other colour's name and components, converted into this colour's model
  /// when it is of another class. When that conversion yields nothing (memory), the check
  /// fails and this colour stays as it was.
  virtual OvGcColor& operator=(const OvGcColor& other) = 0;
  /// Strict test: a difference equal to the tolerance is unequal. True for the object
  /// itself whatever the tolerance. Across models the operand of the richer model
  /// compares; otherwise the other colour is converted into this colour's model.
  virtual bool is_equal_to(const OvGcColor& other, double tolerance) const = 0;

  ///@{
  /// A null name gives the empty name.
  void set_name(const char* const name);
  void set_name(const OvString& name);
  ///@}
  ///@{
  /// The name, part of the colour's value.
  OvString& get_name() { return name_; }
  const OvString& get_name() const { return name_; }
  ///@}

  ///@{
  /// Colours on the heap take the blocks that each thread keeps from the colours it deleted,
  /// in a fraction of the time of the global operator new and delete; where a
  /// program replaces those, or sets OVGC_BLOCK_CACHE=0 in its environment, every block
  /// goes through them. Each block is one of the global operator new's, so a colour may be
  /// deleted on any thread, and one that the global operator new made may be deleted as
  /// any other.
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept;
  static void operator delete(void* block, std::size_t size) noexcept;
  static void operator delete(void* block, const std::nothrow_t& tag) noexcept;
  ///@}
  ///@{
  /// The global placement and over-aligned forms, which the forms above would hide.
  static void* operator new(std::size_t, void* where) noexcept { return where; }
  static void operator delete(void*, void*) noexcept {}
  static void* operator new(std::size_t size, std::align_val_t alignment) {
    return ::operator new(size, alignment);
  }
  static void* operator new(std::size_t size, std::align_val_t alignment,
                            const std::nothrow_t& tag) noexcept {
    return ::operator new(size, alignment, tag);
  }
  static void operator delete(void* block, std::size_t, std::align_val_t alignment) noexcept {
    ::operator delete(block, alignment);
  }
  static void operator delete(void* block, std::align_val_t alignment,
                              const std::nothrow_t& tag) noexcept {
    ::operator delete(block, alignment, tag);
  }
  ///@}

  /// True when this colour's model is strictly richer than the other's.
  bool is_color_model_superset_of(const OvGcColor& other) const {
    return color_model_ > other.color_model_;
  }

  ///@{
  /// is_equal_to with OVGC_DEFAULT_TOLERANCE.
  bool operator==(const OvGcColor& other) const {
    return is_equal_to(other, OVGC_DEFAULT_TOLERANCE);
  }
  bool operator!=(const OvGcColor& other) const {
    return !is_equal_to(other, OVGC_DEFAULT_TOLERANCE);
  }
  ///@}

 private:
  OvString name_;
  ColorModel color_model_;
};

#endif

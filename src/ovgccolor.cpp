/*
 * Holds the state common to all colours, a name and a model number, and manages their heap blocks.
 * Allocation first tries a block the thread has kept, then the global operator; deletion offers
 * the block back by its size. Text setters share one checked assignment.
 */
#include "ovgccolor_i.h"

#include "ovgcblocks.h"
#include "ovgcutil.h"

OV_DEFINE_TYPE(OvGcColor, OvObject)

OvGcColor::OvGcColor(const ColorModel& model, const OvString& name)
    : name_(name), color_model_(model) {}

OvGcColor::OvGcColor(const ColorModel& model, const char* const name)
    : name_(name), color_model_(model) {}

OvGcColor::OvGcColor(const OvGcColor& other)
    : OvObject(other), name_(other.name_), color_model_(other.color_model_) {}

OvGcColor::~OvGcColor() = default;

void* OvGcColor::operator new(std::size_t size) {
  if (void* block = ovgc::reuse_block(size)) return block;
  return ::operator new(size);
}

void* OvGcColor::operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
  if (void* block = ovgc::reuse_block(size)) return block;
  return ::operator new(size, tag);
}

void OvGcColor::operator delete(void* block, std::size_t size) noexcept {
  ovgc::delete_block(block, size);
}

// Called when a constructor throws inside a nothrow new expression. The global operator accepts a
// reused block too, since each one originally came from it.
void OvGcColor::operator delete(void* block, const std::nothrow_t& tag) noexcept {
  ::operator delete(block, tag);
}

void OvGcColor::set_name(const char* const name) {
  ovgc::assign_text(name_, name, OVGC_TEXT_RULE(set_name));
}

void OvGcColor::set_name(const OvString& name) {
  ovgc::assign_text(name_, name, OVGC_TEXT_RULE(set_name));
}

// Level 2 prints the name and model, level 3 adds the base class, and lower levels print nothing.
void OvGcColor::debug(OvJournal& journal, OvDebug level, bool flag, int indent) const {
  const int inner = Ov_DebugIndentNext(indent);
  if (level > 1) {
    Ov_DebugLine(journal, indent, class_name_);
    Ov_DebugLine(journal, inner, "Color Name              : ", name_);
    Ov_DebugLine(journal, inner, "Color Model No.         : ", static_cast<int>(color_model_));
  }
  if (level > 2) OvObject::debug(journal, level, flag, inner);
}

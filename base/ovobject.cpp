/*
 * Implements the shared base of reference-counted objects: an atomic count, the end of the
 * type-test chain and the root's defaults. Holders pair add_ref with remove_ref, and the call that
 * takes the count from 1 to 0 deletes the object. Type tests compare the address of the class-name
 * string, so an equal text elsewhere does not match.
 */
#include "ovobject.h"

#include <cstdint>

#include "ovassert.h"

OvDynObj::~OvDynObj() = default;

OvRCObj::~OvRCObj() = default;

void OvRCObj::add_ref() const { refs_.fetch_add(1, std::memory_order_relaxed); }

void OvRCObj::remove_ref() const {
  // A remove_ref without its add_ref is reported and leaves the count at 0.
  int refs = refs_.load(std::memory_order_relaxed);
  // A failed exchange reloads refs, so the test for 0 runs again on the fresh count.
  do {
    if (refs <= 0)
      return OV_CHECK(false,
                      "remove_ref: the object holds no reference to release; the count stays 0");
  } while (!refs_.compare_exchange_weak(refs, refs - 1, std::memory_order_acq_rel,
                                        std::memory_order_relaxed));
  // refs still holds the count before the decrement, so of several threads only the one that saw 1
  // deletes.
  if (refs == 1) delete this;
}

int OvRCObj::n_refs() const { return refs_.load(std::memory_order_relaxed); }

OV_DEFINE_TYPE_NAME(OvObject)

bool OvObject::isA(const OvString* id) const { return id == &class_name_; }

OvObject::~OvObject() = default;

int OvObject::identity() const {
  // Objects are at least 8 bytes apart, so live objects within 32 GiB of each other differ.
  return static_cast<int>(static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(this) >> 3));
}

void OvObject::debug(OvJournal& journal, OvDebug level, bool, int indent) const {
  const int inner = Ov_DebugIndentNext(indent);
  if (level > 1) {
    Ov_DebugLine(journal, indent, class_name_);
    Ov_DebugLine(journal, inner, "reference count         : ", n_refs());
  }
}

OvInterface* OvObject::get_interface(const OvString*) const { return nullptr; }

void OvObject::notify() {}

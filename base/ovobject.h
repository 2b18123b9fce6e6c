#ifndef OVOBJECT_H
#define OVOBJECT_H

#include <atomic>

#include "ovbase_export.h"
#include "ovjournal.h"
#include "ovstring.h"

/// What get_interface hands out: an interface an object may offer besides its class.
class OVBASE_API OvInterface {
 protected:
  ~OvInterface() = default;
};

/// Type identification, cloning and the dump. The order of the virtual functions is the
/// order of the virtual table, which binaries built against the library call by slot.
class OVBASE_API OvDynObj {
 public:
  virtual ~OvDynObj();
  virtual const OvString& class_name() const = 0;
  virtual const OvString* type() const = 0;
  /// A new copy the caller owns, or null when memory ran out.
  virtual OvDynObj* clone() const = 0;
  virtual bool isA(const OvString* type_id) const = 0;
  virtual int identity() const = 0;
  virtual void debug(OvJournal& journal, OvDebug level, bool flag, int indent) const = 0;
  virtual OvInterface* get_interface(const OvString* type_id) const = 0;
  virtual void notify() = 0;

 protected:
  OvDynObj() noexcept = default;
  OvDynObj(const OvDynObj&) noexcept = default;
  OvDynObj& operator=(const OvDynObj&) noexcept = default;
};

/// Reference counting for objects on the heap. A new object, a copy too, starts at 0;
/// remove_ref deletes the object when the count comes down to 0. Assignment never
/// touches a count.
class OVBASE_API OvRCObj {
 public:
  virtual ~OvRCObj();
  virtual void add_ref() const;
  virtual void remove_ref() const;
  virtual int n_refs() const;

 protected:
  OvRCObj() noexcept : refs_(0) {}
  OvRCObj(const OvRCObj&) noexcept : refs_(0) {}
  OvRCObj& operator=(const OvRCObj&) noexcept { return *this; }

 private:
  mutable std::atomic<int> refs_;
};

/// Declares the type protocol of class T in its body: the class-name string, whose
/// address is T's type identifier, and the type test and tested casts built on it.
/// Leaves the access private.
#define OV_DECLARE_TYPE(T)                                                             \
 public:                                                                               \
  static const OvString* type_id() noexcept { return &class_name_; }                   \
  const OvString& class_name() const override;                                         \
  const OvString* type() const override;                                               \
  bool isA(const OvString* id) const override;                                         \
  /** The object when its isA accepts T, otherwise null; null gives null. */           \
  static T* cast(OvDynObj* object) {                                                   \
    return object && object->isA(type_id()) ? static_cast<T*>(object) : nullptr;       \
  }                                                                                    \
  static const T* cast(const OvDynObj* object) {                                       \
    return object && object->isA(type_id()) ? static_cast<const T*>(object) : nullptr; \
  }                                                                                    \
                                                                                       \
 private:                                                                              \
  static const OvString class_name_;

/// Defines T's class-name string and the members that hand it out.
#define OV_DEFINE_TYPE_NAME(T)                                  \
  const OvString T::class_name_(#T);                            \
  const OvString& T::class_name() const { return class_name_; } \
  const OvString* T::type() const { return &class_name_; }

/// Defines the type protocol of T, whose type test recognises T and then asks Base.
#define OV_DEFINE_TYPE(T, Base) \
  OV_DEFINE_TYPE_NAME(T)        \
  bool T::isA(const OvString* id) const { return id == &class_name_ || Base::isA(id); }

/// The root of every framework object. Its type test recognises only "OvObject";
/// identity() is derived from the object's address; get_interface gives null and
/// notify does nothing. Assignment leaves the base part, with its count, as it is.
class OVBASE_API OvObject : public OvDynObj, public OvRCObj {
  OV_DECLARE_TYPE(OvObject)

 public:
  OvObject() noexcept = default;
  OvObject(const OvObject& other) noexcept = default;
  ~OvObject() override;
  OvObject& operator=(const OvObject&) noexcept { return *this; }

  int identity() const override;
  /// Above level 1: "OvObject" at `indent`, the reference count one step further in.
  void debug(OvJournal& journal, OvDebug level, bool flag, int indent) const override;
  OvInterface* get_interface(const OvString* type_id) const override;
  void notify() override;
};

#endif

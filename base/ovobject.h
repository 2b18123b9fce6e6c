#ifndef OVOBJECT_H
#define OVOBJECT_H

#include <atomic>

#include "ovbase_export.h"
#include "ovjournal.h"
#include "ovstring.h"

/// What get_interface hands out: an interface an object may offer besides its class.
class OVBASE_API OvInterface {
 protected:
  /// Never deleted through this interface.
  ~OvInterface() = default;
};

/// Type identification, cloning and the dump. The order of the virtual functions is the
/// order of the virtual table, which binaries built against the library call by slot.
class OVBASE_API OvDynObj {
 public:
  virtual ~OvDynObj();
  /// The class's name, as its type() points to it.
  virtual const OvString& class_name() const = 0;
  /// The type identifier of the object's class: the address of its class-name string.
  virtual const OvString* type() const = 0;
  /// A new copy the caller owns, or null when memory ran out.
  virtual OvDynObj* clone() const = 0;
  /// True when `type_id` is the identifier of the object's class or of one of its bases.
  virtual bool isA(const OvString* type_id) const = 0;
  /// A number that tells live objects apart.
  virtual int identity() const = 0;
  /// Writes the object's diagnostic dump into `journal`, `indent` blanks in, when `level`
  /// asks for it; `flag` is passed on and not otherwise read.
  virtual void debug(OvJournal& journal, OvDebug level, bool flag, int indent) const = 0;
  /// The interface of type `type_id` that the object offers, or null.
  virtual OvInterface* get_interface(const OvString* type_id) const = 0;
  /// Tells the object that something it depends on has changed.
  virtual void notify() = 0;

 protected:
  ///@{
  /// Only derived classes make, copy and assign the base part.
  OvDynObj() noexcept = default;
  OvDynObj(const OvDynObj&) noexcept = default;
  OvDynObj& operator=(const OvDynObj&) noexcept = default;
  ///@}
};

/// Reference counting for objects on the heap. A new object, a copy too, starts at 0;
/// remove_ref deletes the object when the count comes down to 0. Assignment never
/// touches a count.
class OVBASE_API OvRCObj {
 public:
  virtual ~OvRCObj();
  /// Counts one more holder.
  virtual void add_ref() const;
  /// Counts one holder less, and deletes the object when none is left.
  virtual void remove_ref() const;
  /// The number of holders counted.
  virtual int n_refs() const;

 protected:
  ///@{
  /// The count starts at 0, for a copy too; assignment leaves it as it is.
  OvRCObj() noexcept : refs_(0) {}
  OvRCObj(const OvRCObj&) noexcept : refs_(0) {}
  OvRCObj& operator=(const OvRCObj&) noexcept { return *this; }
  ///@}

 private:
  mutable std::atomic<int> refs_;
};

#ifdef OVBASE_INLINE_COPY
OVBASE_INLINE_COPY OvDynObj::~OvDynObj() = default;
OVBASE_INLINE_COPY OvRCObj::~OvRCObj() = default;
#endif

/// Declares the type protocol of class T in its body: the class-name string, whose
/// address is T's type identifier, and the type test and tested casts built on it.
/// Leaves the access private.
#define OV_DECLARE_TYPE(T)                                                             \
 public:                                                                               \
  /** T's type identifier: the address of its class-name string. */                    \
  static const OvString* type_id() noexcept { return &class_name_; }                   \
  const OvString& class_name() const override;                                         \
  const OvString* type() const override;                                               \
  bool isA(const OvString* id) const override;                                         \
  /** @{ The object when its isA accepts T, otherwise null; null gives null. */        \
  static T* cast(OvDynObj* object) {                                                   \
    return object && object->isA(type_id()) ? static_cast<T*>(object) : nullptr;       \
  }                                                                                    \
  static const T* cast(const OvDynObj* object) {                                       \
    return object && object->isA(type_id()) ? static_cast<const T*>(object) : nullptr; \
  } /** @} */                                                                          \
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
  ///@{
  /// A copy starts with a count of its own, at 0.
  OvObject() noexcept = default;
  OvObject(const OvObject& other) noexcept = default;
  ///@}
  ~OvObject() override;
  /// Leaves the object as it is: the base part has nothing to assign.
  OvObject& operator=(const OvObject&) noexcept { return *this; }

  int identity() const override;
  /// Above level 1: "OvObject" at `indent`, the reference count one step further in.
  void debug(OvJournal& journal, OvDebug level, bool flag, int indent) const override;
  OvInterface* get_interface(const OvString* type_id) const override;
  void notify() override;
};

#ifdef OVBASE_INLINE_COPY
OVBASE_INLINE_COPY OvObject::~OvObject() = default;
#endif

#endif

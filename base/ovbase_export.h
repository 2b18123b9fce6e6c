#ifndef OVBASE_EXPORT_H
#define OVBASE_EXPORT_H

// Marks what the base library exports; everything else in it is hidden.
#if defined(_WIN32)
#if defined(OVBASE_BUILDING)
#define OVBASE_API __declspec(dllexport)
#else
#define OVBASE_API __declspec(dllimport)
#endif
#else
#define OVBASE_API __attribute__((visibility("default")))
#endif

// The inline copy of a member that the base library also defines out of line, for GCC and
// Clang: other code may inline it, and a call that is not inlined binds to the library's
// exported definition, which binaries built while the member was only out of line use.
// Clang takes such a definition as GCC does, and says so unless told not to.
#if defined(__GNUC__) && !defined(OVBASE_BUILDING)
#define OVBASE_INLINE_COPY inline __attribute__((gnu_inline))
#if defined(__clang__)
#define OVBASE_INLINE_COPIES_BEGIN \
  _Pragma("clang diagnostic push") \
      _Pragma("clang diagnostic ignored \"-Wgnu-inline-cpp-without-extern\"")
#define OVBASE_INLINE_COPIES_END _Pragma("clang diagnostic pop")
#else
#define OVBASE_INLINE_COPIES_BEGIN
#define OVBASE_INLINE_COPIES_END
#endif
#endif

#endif

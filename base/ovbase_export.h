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

// The inline copy of a member that the base library also defines out of line, for GCC:
// other code may inline it, and a call that is not inlined binds to the library's
// exported definition, which binaries built while the member was only out of line use.
// A class whose key function this is gets a copy of its virtual table and type information
// in every program that uses it, as with any inline key function; Clang's
// AddressSanitizer reports those copies, so with Clang the member stays out of line.
#if defined(__GNUC__) && !defined(__clang__) && !defined(OVBASE_BUILDING)
#define OVBASE_INLINE_COPY inline __attribute__((gnu_inline))
#endif

#endif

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

// Keeps an inline member of an exported class exported as well, so that binaries built while
// it was out of line still find it.
#if defined(_WIN32)
#define OVBASE_EXPORTED_INLINE
#else
#define OVBASE_EXPORTED_INLINE __attribute__((visibility("default")))
#endif

#endif

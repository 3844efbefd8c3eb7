// OBJECTTEXT_API marks what the library exports. The library is built with
// hidden visibility, so in a shared build only what carries the mark is
// visible to programs; in a static build the mark changes nothing.
#pragma once

#if defined(_WIN32)
#if defined(OBJECTTEXT_SHARED) && defined(OBJECTTEXT_BUILDING)
#define OBJECTTEXT_API __declspec(dllexport)
#elif defined(OBJECTTEXT_SHARED)
#define OBJECTTEXT_API __declspec(dllimport)
#else
#define OBJECTTEXT_API
#endif
#elif defined(__GNUC__) || defined(__clang__)
#define OBJECTTEXT_API __attribute__((visibility("default")))
#else
#define OBJECTTEXT_API
#endif

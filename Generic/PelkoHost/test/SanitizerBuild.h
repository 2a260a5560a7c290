#pragma once

// Which sanitizer the build runs under, for the tests whose measures of the program's memory the
// sanitizer's own allocator and records change (gcc and clang name them differently).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER_BUILD = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool ADDRESS_SANITIZER_BUILD = true;
#else
constexpr bool ADDRESS_SANITIZER_BUILD = false;
#endif
#else
constexpr bool ADDRESS_SANITIZER_BUILD = false;
#endif

#if defined(__SANITIZE_THREAD__)
constexpr bool THREAD_SANITIZER_BUILD = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool THREAD_SANITIZER_BUILD = true;
#else
constexpr bool THREAD_SANITIZER_BUILD = false;
#endif
#else
constexpr bool THREAD_SANITIZER_BUILD = false;
#endif

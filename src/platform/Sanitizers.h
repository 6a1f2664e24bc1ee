#pragma once
// What a sanitizer build changes, for the few places whose limits or
// measurements differ there: gcc tells with __SANITIZE_*__, clang with
// __has_feature.

// AddressSanitizer: larger stack frames, and shadow memory that no limit on
// address space leaves room for.
#if defined(__SANITIZE_ADDRESS__)
#define DTSSLOTS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DTSSLOTS_ADDRESS_SANITIZER 1
#endif
#endif

// A sanitizer's own allocator in place of malloc's.
#if defined(DTSSLOTS_ADDRESS_SANITIZER) || defined(__SANITIZE_THREAD__)
#define DTSSLOTS_SANITIZED_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define DTSSLOTS_SANITIZED_ALLOCATOR 1
#endif
#endif

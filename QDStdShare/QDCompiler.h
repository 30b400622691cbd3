// QDStdShare - base library
// QDCompiler: the compiler attributes the code uses, each named once here. clang and GCC both
// build the system (GCC the Objective-C++ side, which includes the same headers); where the two
// differ on an attribute, this header is the one place that says so.
#pragma once

// Inlined into every caller, also without optimisation. The definition must be inline (in the
// class, or marked inline): GCC refuses to force a function that another module could replace
// at link time, which in position-independent code is every function with external linkage.
#define QD_ALWAYS_INLINE __attribute__((always_inline))
#define QD_NOINLINE __attribute__((noinline))
// Rarely called: laid out away from the hot code.
#define QD_COLD __attribute__((cold))
// The function takes a printf format at argument fmt and its values from argument first on.
#define QD_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))
// The callee keeps the caller's registers (clang on x86-64 only; elsewhere an ordinary call).
#if defined(__clang__) && defined(__x86_64__)
#define QD_PRESERVE_MOST __attribute__((preserve_most))
#else
#define QD_PRESERVE_MOST
#endif

// Defined while AddressSanitizer instruments the unit (clang tells it by __has_feature, GCC by
// __SANITIZE_ADDRESS__).
#if defined(__SANITIZE_ADDRESS__)
#define QD_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QD_ADDRESS_SANITIZER 1
#endif
#endif
// The same for ThreadSanitizer.
#if defined(__SANITIZE_THREAD__)
#define QD_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QD_THREAD_SANITIZER 1
#endif
#endif

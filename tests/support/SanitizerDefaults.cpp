// The sanitizers' options and suppressions of the checked builds' test
// programs, compiled into each program so that it behaves the same whether
// CTest starts it or a developer does, with no variable set
// (build-test/<folder>/<program> --gtest_filter=Suite.Test). The runtime asks
// for them at start, before it reads ASAN_OPTIONS, LSAN_OPTIONS,
// UBSAN_OPTIONS or TSAN_OPTIONS, which can still add to or override them.
// The suppressions are the text of scripts/lsan.supp or scripts/tsan.supp,
// which the fuzz run reads as a file (SanitizerSuppressions.h is made from
// it by the build).
//
// The AddressSanitizer build:
// - intercept_tls_get_addr=0: the sanitizer runtime of GCC 12 takes a dynamic
//   TLS block (Mesa's, loaded with dlopen) whose address happens to sit at one
//   offset in its page for a pre-2.25 glibc header and reads a bogus range from
//   the words before it; the leak check's tracer then dies with signal 11 after
//   the test has passed ("LeakSanitizer has encountered a fatal error"). Leaks
//   in our own heap are still found without the interceptor.
// - UndefinedBehaviorSanitizer, which that build pairs with it, halts on its
//   first report, with the stack.

#include "tests/support/SanitizerSuppressions.h"

#define MOSSGARDEN_SANITIZER_HOOK extern "C" __attribute__((visibility("default"))) const char*

#if defined(__SANITIZE_ADDRESS__)

MOSSGARDEN_SANITIZER_HOOK __asan_default_options() {
    return "detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0";
}

MOSSGARDEN_SANITIZER_HOOK __lsan_default_options() {
    return "print_suppressions=0";
}

MOSSGARDEN_SANITIZER_HOOK __lsan_default_suppressions() {
    return SanitizerSuppressions;
}

MOSSGARDEN_SANITIZER_HOOK __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}

#elif defined(__SANITIZE_THREAD__)

MOSSGARDEN_SANITIZER_HOOK __tsan_default_options() {
    return "halt_on_error=1:abort_on_error=1:second_deadlock_stack=1";
}

MOSSGARDEN_SANITIZER_HOOK __tsan_default_suppressions() {
    return SanitizerSuppressions;
}

#endif

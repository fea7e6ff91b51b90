/* QX_ASSERT(condition): an invariant the code states, checked at run time. On failure it
 * names the condition, file and line on standard error and aborts, so a broken invariant
 * stops a test at its cause. Unlike assert it does not depend on NDEBUG: it is active in every
 * preset (the default one builds with NDEBUG), and only a build that defines QX_NO_CHECKS
 * leaves it out. Keep each condition cheap and free of side effects. */
#pragma once

#ifdef __cplusplus
#include <cstdio>
#include <cstdlib>

namespace qx {

[[noreturn, gnu::cold]] inline void AssertFailed(const char* condition, const char* file,
                                                 int line) {
    std::fprintf(stderr, "%s:%d: invariant does not hold: %s\n", file, line, condition);
    std::abort();
}

} // namespace qx

#ifdef QX_NO_CHECKS
#define QX_ASSERT(condition) static_cast<void>(0)
#else
#define QX_ASSERT(condition)                                                                       \
    ((condition) ? static_cast<void>(0) : ::qx::AssertFailed(#condition, __FILE__, __LINE__))
#endif
#endif

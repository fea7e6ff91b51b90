// Preloaded into a program, puts its wall clock 15 minutes ahead: a machine whose clock is
// wrong, for the tests. Monotonic clocks are left alone.
#include <ctime>
#include <dlfcn.h>

namespace {

constexpr time_t kAhead = 15 * 60;

} // namespace

extern "C" int clock_gettime(clockid_t clock, struct timespec* pTime) {
    using Real = int (*)(clockid_t, struct timespec*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "clock_gettime"));
    const int n = real(clock, pTime);
    if (n == 0 && pTime && (clock == CLOCK_REALTIME || clock == CLOCK_REALTIME_COARSE))
        pTime->tv_sec += kAhead;
    return n;
}

extern "C" time_t time(time_t* pTime) {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    if (pTime)
        *pTime = now.tv_sec;
    return now.tv_sec;
}

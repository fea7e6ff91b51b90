// Text helpers over UTF-8 byte strings, and MulDiv.
#include <windows.h>

#include "casefold.h"
#include "utf8.h"

#include <climits>
#include <cstring>

namespace {

// Both texts present, or the order a null one takes: before any text.
bool comparable(LPCSTR a, LPCSTR b, int* order) {
    if (a && b)
        return true;
    *order = (a ? 1 : 0) - (b ? 1 : 0);
    return false;
}

int sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

} // namespace

int WINAPI lstrlenA(LPCSTR lpString) {
    return lpString ? static_cast<int>(std::strlen(lpString)) : 0;
}

LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength) {
    if (!lpString1 || !lpString2)
        return nullptr;
    if (iMaxLength <= 0)
        return lpString1;
    size_t limit = static_cast<size_t>(iMaxLength) - 1;
    size_t n = 0;
    while (n < limit && lpString2[n])
        ++n;
    // A cut inside a character would leave half of it: cut before it instead. The bytes after
    // the cut, four at most, tell where the character there began.
    if (lpString2[n])
        n = qx::text::utf8::CutLength(std::string_view(lpString2, n + strnlen(lpString2 + n, 4)),
                                      n);
    std::memmove(lpString1, lpString2, n);
    lpString1[n] = '\0';
    return lpString1;
}

int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2) {
    int order;
    return comparable(lpString1, lpString2, &order) ? qx::text::CompareFolded(lpString1, lpString2)
                                                    : order;
}

int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2) {
    int order;
    return comparable(lpString1, lpString2, &order) ? sign(std::strcmp(lpString1, lpString2))
                                                    : order;
}

int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator) {
    if (nDenominator == 0)
        return -1;
    long long product = static_cast<long long>(nNumber) * nNumerator;
    long long magnitude = product < 0 ? -product : product;
    long long divisor = nDenominator < 0 ? -static_cast<long long>(nDenominator) : nDenominator;
    // Rounds half away from zero, as the platform does.
    long long quotient = (magnitude + divisor / 2) / divisor;
    long long result = ((product < 0) != (nDenominator < 0)) ? -quotient : quotient;
    if (result > INT_MAX || result < INT_MIN)
        return -1;
    return static_cast<int>(result);
}

// CQXUtils: strings by the chosen language and owner-only security attributes.
#include "CQXUtils.h"

#include <climits>

#include <qx/winres.h>

namespace {

constexpr DWORD kLangEnglish = 1033;   // 0x0409
constexpr DWORD kLangHungarian = 1038; // 0x040E

} // namespace

CQXUtils::CQXUtils(HMODULE hStrings)
    : m_hStrings(hStrings), m_sa{sizeof(SECURITY_ATTRIBUTES), &m_uMode, FALSE} {}

INT CQXUtils::SetParameter(DWORD dwIndex, DWORD dwValue) {
    if (dwIndex != QXUTILS_PARAM_LANGUAGE)
        return QXUTILS_E_UNUSED;
    // Only the two languages of the string table are kept; any other value, 0 included,
    // follows the environment.
    m_wLanguage = (dwValue == kLangEnglish || dwValue == kLangHungarian)
                      ? static_cast<LANGID>(dwValue)
                      : LANGID{0};
    return 0;
}

INT CQXUtils::GetString(DWORD dwId, LPSTR pszBuffer, DWORD cbBuffer) {
    if (!pszBuffer || cbBuffer == 0)
        return -1;
    const int cchMax = cbBuffer > INT_MAX ? INT_MAX : static_cast<int>(cbBuffer);
    const LANGID wLanguage = m_wLanguage ? m_wLanguage : GetThreadUILanguage();
    // Falls back to English, then to any language that has the string; a missing string
    // leaves the empty text.
    return qxLoadStringLangA(reinterpret_cast<HINSTANCE>(m_hStrings), dwId, wLanguage, pszBuffer,
                             cchMax);
}

LPSECURITY_ATTRIBUTES CQXUtils::GetSecurityAttributes() {
    return &m_sa;
}

INT CQXUtils::Unused1() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused2() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused4() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused5() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused6() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused7() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused8() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused10() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused11() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused12() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused13() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused14() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused15() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused16() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused17() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused18() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused19() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused20() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused21() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused22() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused23() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused24() {
    return QXUTILS_E_UNUSED;
}
INT CQXUtils::Unused25() {
    return QXUTILS_E_UNUSED;
}

// CQXUtils: the utility library's interface object (localized strings, security attributes).
#pragma once

#include <QXUtilsIf.h>

class CQXUtils final : public QXUtilsIf {
public:
    // Serves the string table of hStrings (NULL: the executable's).
    explicit CQXUtils(HMODULE hStrings);
    CQXUtils(const CQXUtils&) = delete;
    CQXUtils& operator=(const CQXUtils&) = delete;
    ~CQXUtils() = default;

    INT Unused1() override;
    INT Unused2() override;
    INT SetParameter(DWORD dwIndex, DWORD dwValue) override;
    INT Unused4() override;
    INT Unused5() override;
    INT Unused6() override;
    INT Unused7() override;
    INT Unused8() override;
    INT GetString(DWORD dwId, LPSTR pszBuffer, DWORD cbBuffer) override;
    INT Unused10() override;
    INT Unused11() override;
    INT Unused12() override;
    INT Unused13() override;
    INT Unused14() override;
    INT Unused15() override;
    INT Unused16() override;
    INT Unused17() override;
    INT Unused18() override;
    INT Unused19() override;
    INT Unused20() override;
    INT Unused21() override;
    INT Unused22() override;
    INT Unused23() override;
    INT Unused24() override;
    INT Unused25() override;
    LPSECURITY_ATTRIBUTES GetSecurityAttributes() override;

private:
    HMODULE m_hStrings;
    LANGID m_wLanguage = 0;      // 0: the environment's language at each lookup
    unsigned int m_uMode = 0600; // owner read and write, nobody else
    SECURITY_ATTRIBUTES m_sa;
};

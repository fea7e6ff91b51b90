// CString: the class library's reference-counted, copy-on-write 8-bit (UTF-8) string.
#pragma once

#include <windows.h>

#include <atomic>
#include <compare>
#include <stdarg.h>

// The block in front of a string's characters. nRefs counts the CString objects sharing the
// block; -1 marks a buffer locked to one owner (LockBuffer), which copies never share.
struct CStringData {
    std::atomic<long> nRefs;
    int nDataLength;  // bytes in use, without the terminating zero
    int nAllocLength; // bytes available, without the terminating zero
    char* data() { return reinterpret_cast<char*>(this + 1); }
};

// One pointer wide: m_pchData points at the zero-terminated characters, after a CStringData.
// Indexes and lengths count bytes. Out-of-range indexes and counts are clamped, never fatal.
// Running out of memory ends the process with a message (no exception leaves the library).
class QX_EXPORT CString {
public:
    CString();
    CString(const CString& stringSrc);
    CString(CString&& stringSrc) noexcept;
    // Copies `lpsz`; NULL gives an empty string, MAKEINTRESOURCE(id) loads string `id`.
    CString(LPCSTR lpsz);
    CString(const unsigned char* psz);
    // The first `nLength` bytes of `lpch` (fewer if it ends first); NULL or nLength <= 0: "".
    CString(LPCSTR lpch, int nLength);
    // `ch` repeated `nRepeat` times; nRepeat <= 0 gives "".
    CString(char ch, int nRepeat = 1);
    ~CString();

    // Length in bytes, without the terminating zero.
    int GetLength() const { return GetData()->nDataLength; }
    BOOL IsEmpty() const { return GetData()->nDataLength == 0; }
    // Frees the characters and leaves the string empty.
    void Empty();

    // The byte at nIndex; '\0' when nIndex is outside [0, GetLength()).
    char GetAt(int nIndex) const;
    char operator[](int nIndex) const { return GetAt(nIndex); }
    // Sets the byte at nIndex; an index outside [0, GetLength()) changes nothing.
    void SetAt(int nIndex, char ch);
    operator LPCSTR() const { return m_pchData; }

    const CString& operator=(const CString& stringSrc);
    const CString& operator=(CString&& stringSrc) noexcept;
    const CString& operator=(LPCSTR lpsz);
    const CString& operator=(const unsigned char* psz);
    const CString& operator=(char ch);

    const CString& operator+=(const CString& string);
    const CString& operator+=(LPCSTR lpsz);
    const CString& operator+=(char ch);

    friend QX_EXPORT CString operator+(const CString& string1, const CString& string2);
    friend QX_EXPORT CString operator+(const CString& string, LPCSTR lpsz);
    friend QX_EXPORT CString operator+(LPCSTR lpsz, const CString& string);
    friend QX_EXPORT CString operator+(const CString& string, char ch);
    friend QX_EXPORT CString operator+(char ch, const CString& string);

    // Byte-wise comparison (NULL counts as ""): negative, 0 or positive.
    int Compare(LPCSTR lpsz) const;
    // As Compare, with letters of ASCII and Latin (U+00C0..U+017F) compared without case.
    int CompareNoCase(LPCSTR lpsz) const;
    // Comparison by the process locale's collation order (LC_COLLATE).
    int Collate(LPCSTR lpsz) const;
    int CollateNoCase(LPCSTR lpsz) const;

    // Substrings. nFirst < 0 counts as 0, nCount < 0 as 0; both are cut to the string's end.
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    // The leading characters that are all in (SpanIncluding) or all outside (SpanExcluding)
    // the character set `lpszCharSet` (UTF-8 characters, not bytes).
    CString SpanIncluding(LPCSTR lpszCharSet) const;
    CString SpanExcluding(LPCSTR lpszCharSet) const;

    // Case of ASCII and Latin (U+00C0..U+017F) letters; other bytes stay as they are.
    void MakeUpper();
    void MakeLower();
    // Reverses the order of the characters; a UTF-8 sequence keeps its bytes in order.
    void MakeReverse();

    // Replaces every chOld by chNew; returns the number of bytes replaced.
    int Replace(char chOld, char chNew);
    // Replaces every non-overlapping lpszOld, left to right, by lpszNew (NULL: ""); returns the
    // number of replacements; an empty or NULL lpszOld replaces nothing.
    int Replace(LPCSTR lpszOld, LPCSTR lpszNew);
    // Removes every chRemove; returns the number removed.
    int Remove(char chRemove);
    // Inserts before nIndex (clamped to [0, GetLength()]); returns the new length.
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCSTR pstr);
    // Deletes nCount bytes from nIndex, clamped to the string; returns the new length.
    int Delete(int nIndex, int nCount = 1);

    // printf-style formatting of any length. CString arguments must be passed as (LPCSTR).
    // A format the C library rejects leaves the string empty.
    void Format(LPCSTR lpszFormat, ...) __attribute__((format(printf, 2, 3)));
    // As Format, with the format loaded as string resource nFormatID ("" when missing).
    void Format(UINT nFormatID, ...);
    void FormatV(LPCSTR lpszFormat, va_list argList) __attribute__((format(printf, 2, 0)));

    // Removes leading / trailing white space (space, \t, \n, \v, \f, \r), a character, or any
    // characters of a set.
    void TrimLeft();
    void TrimLeft(char chTarget);
    void TrimLeft(LPCSTR lpszTargets);
    void TrimRight();
    void TrimRight(char chTarget);
    void TrimRight(LPCSTR lpszTargets);
    void Trim() {
        TrimRight();
        TrimLeft();
    }

    // Index of the first `ch` / `lpszSub` at or after nStart (< 0: 0), or -1 when there is none
    // or nStart lies beyond the end. An empty lpszSub is found at nStart.
    int Find(char ch) const { return Find(ch, 0); }
    int Find(char ch, int nStart) const;
    int Find(LPCSTR lpszSub) const { return Find(lpszSub, 0); }
    int Find(LPCSTR lpszSub, int nStart) const;
    // Index of the last `ch`, or -1.
    int ReverseFind(char ch) const;
    // Index of the first character that is in the set (UTF-8 characters), or -1.
    int FindOneOf(LPCSTR lpszCharSet) const;

    // Direct access. GetBuffer returns a writable, unshared buffer of at least nMinBufLength
    // bytes plus a terminator, holding the current text; ReleaseBuffer then sets the length
    // (-1: up to the first zero, never beyond the buffer). GetBufferSetLength also sets the
    // length to nNewLength at once.
    LPSTR GetBuffer(int nMinBufLength);
    LPSTR GetBufferSetLength(int nNewLength);
    void ReleaseBuffer(int nNewLength = -1);
    // Gives up spare capacity.
    void FreeExtra();
    int GetAllocLength() const { return GetData()->nAllocLength; }
    // Keeps the buffer to this string alone (copies get their own) until UnlockBuffer.
    LPSTR LockBuffer();
    void UnlockBuffer();

    // Loads string resource nID from the resource chain (the application's resources, then
    // each extension module's). Returns TRUE; FALSE when the string is missing or empty, and
    // the string is then left as it was.
    BOOL LoadString(UINT nID);

private:
    CStringData* GetData() const { return reinterpret_cast<CStringData*>(m_pchData) - 1; }
    void Init();
    void AllocBuffer(int nLen);
    void Release();
    void AssignCopy(const char* src, int nLen);
    void AppendCopy(const char* src, int nLen);
    void CopyBeforeWrite();
    void AllocBeforeWrite(int nLen);
    void SetLength(int nLen);
    void ConcatInit(const char* a, int na, const char* b, int nb);

    LPSTR m_pchData;
};

static_assert(sizeof(CString) == sizeof(void*), "CString is one pointer wide");

// Equality and order by Compare; NULL compares as "".
QX_EXPORT bool operator==(const CString& s1, const CString& s2);
QX_EXPORT bool operator==(const CString& s1, LPCSTR s2);
QX_EXPORT std::strong_ordering operator<=>(const CString& s1, const CString& s2);
QX_EXPORT std::strong_ordering operator<=>(const CString& s1, LPCSTR s2);

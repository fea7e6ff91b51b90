// CString: reference-counted, copy-on-write strings.
#include <afxmod.h>
#include <afxstr.h>
#include <qx/diagnostics.h>

#include "Utf8Text.h"
#include "casefold.h"

#include <algorithm>
#include <limits.h>
#include <locale.h>
#include <new>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

namespace {

// The shared empty string. Its count is never changed: every CString compares the pointer
// before touching a count, so the block is only ever read.
struct EmptyBlock {
    // The text has to follow the header as it does in an allocated block, because GetData is
    // called on empty strings too.
    CStringData header;
    char text[1];
};
// The count of -1 would pass the nRefs <= 1 tests for ownership, which is why those tests compare
// the pointer with EmptyText first.
EmptyBlock g_emptyString{{{-1}, 0, 0}, {0}};

char* EmptyText() {
    return g_emptyString.text;
}

// A positive count is the number of strings sharing a block; this value marks one that LockBuffer
// has reserved for a single string. Being below 1, it also counts as owned in the write paths.
constexpr long kLocked = -1;

[[noreturn]] void OutOfMemory(size_t bytes) {
    qxLog(QXLOG_ERROR, "afx", "CString: out of memory allocating %zu bytes", bytes);
    abort();
}

// Takes a long long so that callers can add two int lengths without overflow before the test. The
// limit leaves room for header and terminator within INT_MAX; beyond it the process aborts.
int CheckedLength(long long n) {
    if (n > INT_MAX - static_cast<long long>(sizeof(CStringData)) - 1)
        OutOfMemory(static_cast<size_t>(n));
    return static_cast<int>(n);
}

// A block holding room for nAlloc bytes and a terminator, with length 0.
CStringData* NewBlock(int nAlloc) {
    // nAllocLength leaves out the terminator, so a block with capacity n can hold n characters
    // plus the zero.
    size_t bytes = sizeof(CStringData) + static_cast<size_t>(nAlloc) + 1;
    void* raw = ::operator new(bytes, std::nothrow);
    if (raw == nullptr)
        OutOfMemory(bytes);
    auto* d = new (raw) CStringData{{1}, 0, nAlloc};
    d->data()[0] = '\0';
    return d;
}

void FreeBlock(CStringData* d) {
    d->~CStringData();
    ::operator delete(static_cast<void*>(d));
}

// A null pointer counts as an empty string, which lets most methods accept null.
int SafeLength(LPCSTR lpsz) {
    return lpsz == nullptr ? 0 : CheckedLength(static_cast<long long>(strlen(lpsz)));
}

// A fixed ASCII set, independent of the locale; the bytes of multibyte UTF-8 characters do not
// match it.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

// ---- Construction and storage ---------------------------------------------------------------

void CString::Init() {
    // Overwrites the pointer without releasing anything, so the old block must already be
    // released, handed over or absent.
    m_pchData = EmptyText();
}

CString::CString() {
    Init();
}

CString::CString(const CString& stringSrc) {
    CStringData* src = stringSrc.GetData();
    if (stringSrc.m_pchData == EmptyText()) {
        Init();
    } else if (src->nRefs.load(std::memory_order_relaxed) == kLocked) {
        // A locked buffer can change through the pointer its owner handed out, so its text is
        // copied instead of shared. Init comes first because AssignCopy inspects m_pchData.
        Init();
        AssignCopy(stringSrc.m_pchData, src->nDataLength);
    } else {
        src->nRefs.fetch_add(1, std::memory_order_relaxed);
        m_pchData = stringSrc.m_pchData;
    }
}

CString::CString(CString&& stringSrc) noexcept : m_pchData(stringSrc.m_pchData) {
    // The block changes hands with its count untouched, and the source is left as a valid empty
    // string.
    stringSrc.Init();
}

CString::CString(LPCSTR lpsz) {
    Init();
    // A non-null pointer value below 65536 is taken as a string resource id. If loading fails, the
    // string stays empty.
    if (lpsz != nullptr && IS_INTRESOURCE(lpsz))
        LoadString(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(lpsz)));
    else
        AssignCopy(lpsz, SafeLength(lpsz));
}

CString::CString(const unsigned char* psz) : CString(reinterpret_cast<LPCSTR>(psz)) {}

CString::CString(LPCSTR lpch, int nLength) {
    Init();
    // Copying stops at the first zero byte, so "ab\0cd" with nLength 5 gives "ab"; the source
    // needs no terminator within nLength.
    if (lpch != nullptr && nLength > 0)
        AssignCopy(lpch, static_cast<int>(strnlen(lpch, static_cast<size_t>(nLength))));
}

CString::CString(char ch, int nRepeat) {
    Init();
    if (nRepeat > 0 && ch != '\0') {
        AllocBuffer(CheckedLength(nRepeat));
        memset(m_pchData, ch, static_cast<size_t>(nRepeat));
    }
}

CString::~CString() {
    Release();
}

// Replaces the string by a fresh, unshared buffer of length nLen (contents undefined).
void CString::AllocBuffer(int nLen) {
    // The old text is gone before the new block exists, so it cannot serve as a source afterwards,
    // and a lock on it is lost too.
    Release();
    CStringData* d = NewBlock(nLen);
    d->nDataLength = nLen;
    m_pchData = d->data();
    m_pchData[nLen] = '\0';
}

void CString::Release() {
    if (m_pchData == EmptyText())
        return;
    // fetch_sub returns the count before the decrement: 2 means another string still uses the
    // block, 1 means this was the last owner and the block is freed.
    CStringData* d = GetData();
    // A locked buffer belongs to this string alone; a shared one goes with its last owner.
    if (d->nRefs.load(std::memory_order_relaxed) == kLocked ||
        d->nRefs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        FreeBlock(d);
    Init();
}

void CString::SetLength(int nLen) {
    // The caller must own the block and have room for nLen characters. Writing the terminator into
    // a shared block would cut the other strings, and the shared empty block must not be written
    // at all.
    GetData()->nDataLength = nLen;
    m_pchData[nLen] = '\0';
}

// Makes the buffer this string's own before it is written.
void CString::CopyBeforeWrite() {
    if (m_pchData == EmptyText())
        return;
    CStringData* d = GetData();
    // A lone or locked block is not above 1 and is written in place. A shared one is copied at its
    // exact length, so spare capacity is not carried over.
    if (d->nRefs.load(std::memory_order_acquire) > 1) {
        CStringData* copy = NewBlock(d->nDataLength);
        memcpy(copy->data(), m_pchData, static_cast<size_t>(d->nDataLength) + 1);
        copy->nDataLength = d->nDataLength;
        Release();
        m_pchData = copy->data();
    }
}

// Makes sure the string owns a buffer with room for nLen bytes, keeping neither text nor lock.
void CString::AllocBeforeWrite(int nLen) {
    bool owned = m_pchData != EmptyText() && GetData()->nRefs.load(std::memory_order_acquire) <= 1;
    if (!owned || nLen > GetData()->nAllocLength) {
        // A lock on the old buffer is noted before AllocBuffer drops it and is set again on the
        // new block.
        bool locked = owned && GetData()->nRefs.load(std::memory_order_relaxed) == kLocked;
        AllocBuffer(nLen);
        if (locked)
            GetData()->nRefs.store(kLocked, std::memory_order_relaxed);
    }
}

void CString::AssignCopy(const char* src, int nLen) {
    // src is not read when nLen is 0, so callers may pass null together with SafeLength(null).
    if (nLen == 0) {
        // A locked buffer stays this string's buffer, emptied.
        if (m_pchData != EmptyText() && GetData()->nRefs.load() == kLocked)
            SetLength(0);
        else
            Release();
        return;
    }
    // Owned means that no other string shares the block; a locked one qualifies. Only then may the
    // text be overwritten in place.
    bool owned = m_pchData != EmptyText() && GetData()->nRefs.load() <= 1;
    if (owned && nLen <= GetData()->nAllocLength) {
        memmove(m_pchData, src, static_cast<size_t>(nLen)); // src may lie in this buffer
        SetLength(nLen);
        return;
    }
    // Copy into the new buffer before the old one, which src may point into, goes.
    bool locked = owned && GetData()->nRefs.load() == kLocked;
    CStringData* d = NewBlock(nLen);
    memcpy(d->data(), src, static_cast<size_t>(nLen));
    d->nDataLength = nLen;
    d->data()[nLen] = '\0';
    Release();
    if (locked)
        d->nRefs.store(kLocked);
    m_pchData = d->data();
}

void CString::AppendCopy(const char* src, int nLen) {
    if (nLen <= 0)
        return;
    int oldLen = GetLength();
    // The sum is formed as a long long, so two large int lengths reach the check without wrapping.
    int newLen = CheckedLength(static_cast<long long>(oldLen) + nLen);
    bool owned = m_pchData != EmptyText() && GetData()->nRefs.load() <= 1;
    if (owned && newLen <= GetData()->nAllocLength) {
        memmove(m_pchData + oldLen, src, static_cast<size_t>(nLen));
        SetLength(newLen);
        return;
    }
    // Growing an owned buffer by half at least keeps repeated appends linear.
    long long want = newLen;
    // With 100 characters in a full owned buffer, appending 1 asks for max(101, 150) = 150 bytes.
    // An unowned text gets exactly the new length.
    if (owned)
        want = std::max<long long>(want, oldLen + oldLen / 2LL);
    bool locked = owned && GetData()->nRefs.load() == kLocked;
    CStringData* d = NewBlock(CheckedLength(want));
    // Both parts are copied before Release, so a string can be appended to itself even when its
    // buffer has to grow.
    memcpy(d->data(), m_pchData, static_cast<size_t>(oldLen));
    memcpy(d->data() + oldLen, src, static_cast<size_t>(nLen));
    d->nDataLength = newLen;
    d->data()[newLen] = '\0';
    Release();
    if (locked)
        d->nRefs.store(kLocked);
    m_pchData = d->data();
}

void CString::ConcatInit(const char* a, int na, const char* b, int nb) {
    int n = CheckedLength(static_cast<long long>(na) + nb);
    if (n == 0)
        return;
    // AllocBuffer sets the length and terminator, and the two copies fill exactly n bytes. Neither
    // a nor b may lie in this string's own buffer, which is released here.
    AllocBuffer(n);
    memcpy(m_pchData, a, static_cast<size_t>(na));
    memcpy(m_pchData + na, b, static_cast<size_t>(nb));
}

void CString::Empty() {
    // A locked buffer is kept and only its length drops, so the pointer from LockBuffer stays
    // valid.
    if (m_pchData != EmptyText() && GetData()->nRefs.load() == kLocked)
        SetLength(0);
    else
        Release();
}

// ---- Characters -----------------------------------------------------------------------------

char CString::GetAt(int nIndex) const {
    return nIndex >= 0 && nIndex < GetLength() ? m_pchData[nIndex] : '\0';
}

void CString::SetAt(int nIndex, char ch) {
    // An index at or past the end is ignored; the string does not grow.
    if (nIndex < 0 || nIndex >= GetLength())
        return;
    CopyBeforeWrite();
    m_pchData[nIndex] = ch;
}

// ---- Assignment and concatenation -----------------------------------------------------------

const CString& CString::operator=(const CString& stringSrc) {
    // Equal pointers cover self-assignment, two empty strings and two strings already sharing a
    // block.
    if (m_pchData == stringSrc.m_pchData)
        return *this;
    // Sharing needs an unlocked block in the source and no lock in the target. A locked target
    // must keep a buffer of its own, so the text is copied into it.
    bool srcShareable =
        stringSrc.m_pchData != EmptyText() && stringSrc.GetData()->nRefs.load() != kLocked;
    bool thisLocked = m_pchData != EmptyText() && GetData()->nRefs.load() == kLocked;
    if (!srcShareable || thisLocked) {
        AssignCopy(stringSrc.m_pchData, stringSrc.GetLength());
    } else {
        stringSrc.GetData()->nRefs.fetch_add(1, std::memory_order_relaxed);
        Release();
        m_pchData = stringSrc.m_pchData;
    }
    return *this;
}

const CString& CString::operator=(CString&& stringSrc) noexcept {
    // A locked target takes a copy instead of the source's block; in this case the source keeps
    // its text.
    if (m_pchData != EmptyText() && GetData()->nRefs.load() == kLocked) {
        AssignCopy(stringSrc.m_pchData, stringSrc.GetLength());
    } else if (this != &stringSrc) {
        Release();
        m_pchData = stringSrc.m_pchData;
        stringSrc.Init();
    }
    return *this;
}

const CString& CString::operator=(LPCSTR lpsz) {
    AssignCopy(lpsz, SafeLength(lpsz));
    return *this;
}

const CString& CString::operator=(const unsigned char* psz) {
    return *this = reinterpret_cast<LPCSTR>(psz);
}

const CString& CString::operator=(char ch) {
    AssignCopy(&ch, ch == '\0' ? 0 : 1);
    return *this;
}

const CString& CString::operator+=(const CString& string) {
    AppendCopy(string.m_pchData, string.GetLength());
    return *this;
}

const CString& CString::operator+=(LPCSTR lpsz) {
    AppendCopy(lpsz, SafeLength(lpsz));
    return *this;
}

const CString& CString::operator+=(char ch) {
    if (ch != '\0')
        AppendCopy(&ch, 1);
    return *this;
}

// The result is built in one allocation of the exact size. The other overloads work alike, with a
// null pointer or a zero character adding nothing.
CString operator+(const CString& string1, const CString& string2) {
    CString s;
    s.ConcatInit(string1.m_pchData, string1.GetLength(), string2.m_pchData, string2.GetLength());
    return s;
}

CString operator+(const CString& string, LPCSTR lpsz) {
    CString s;
    s.ConcatInit(string.m_pchData, string.GetLength(), lpsz, SafeLength(lpsz));
    return s;
}

CString operator+(LPCSTR lpsz, const CString& string) {
    CString s;
    s.ConcatInit(lpsz, SafeLength(lpsz), string.m_pchData, string.GetLength());
    return s;
}

CString operator+(const CString& string, char ch) {
    CString s;
    s.ConcatInit(string.m_pchData, string.GetLength(), &ch, ch == '\0' ? 0 : 1);
    return s;
}

CString operator+(char ch, const CString& string) {
    CString s;
    s.ConcatInit(&ch, ch == '\0' ? 0 : 1, string.m_pchData, string.GetLength());
    return s;
}

// ---- Comparison -----------------------------------------------------------------------------

int CString::Compare(LPCSTR lpsz) const {
    return strcmp(m_pchData, lpsz ? lpsz : "");
}

int CString::CompareNoCase(LPCSTR lpsz) const {
    return qx::text::CompareFolded(m_pchData, lpsz ? lpsz : "");
}

int CString::Collate(LPCSTR lpsz) const {
    return strcoll(m_pchData, lpsz ? lpsz : "");
}

int CString::CollateNoCase(LPCSTR lpsz) const {
    // The case is mapped in copies, so neither operand changes; the order itself comes from
    // strcoll and follows the current C locale.
    std::string a(m_pchData, static_cast<size_t>(GetLength()));
    std::string b(lpsz ? lpsz : "");
    qx::afx::MapCase(a.data(), a.size(), false);
    qx::afx::MapCase(b.data(), b.size(), false);
    return strcoll(a.c_str(), b.c_str());
}

bool operator==(const CString& s1, const CString& s2) {
    // The length test is quick and also separates strings that differ after an embedded zero byte
    // in length, where strcmp would stop.
    return s1.GetLength() == s2.GetLength() && s1.Compare(s2) == 0;
}

bool operator==(const CString& s1, LPCSTR s2) {
    return s1.Compare(s2) == 0;
}

std::strong_ordering operator<=>(const CString& s1, const CString& s2) {
    return s1.Compare(s2) <=> 0;
}

std::strong_ordering operator<=>(const CString& s1, LPCSTR s2) {
    return s1.Compare(s2) <=> 0;
}

// ---- Substrings -----------------------------------------------------------------------------

CString CString::Mid(int nFirst) const {
    return Mid(nFirst, GetLength());
}

CString CString::Mid(int nFirst, int nCount) const {
    int len = GetLength();
    // Both values are forced into range. With length 5, Mid(3, 10) becomes nFirst 3 and nCount 2;
    // a negative start becomes 0 without shortening nCount.
    nFirst = std::clamp(nFirst, 0, len);
    nCount = std::clamp(nCount, 0, len - nFirst);
    // The whole string is returned through the copy constructor, which shares the block when it is
    // not locked.
    if (nFirst == 0 && nCount == len)
        return *this;
    return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const {
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const {
    int len = GetLength();
    // With length 5, Right(2) becomes Mid(3, 2), and a count above 5 gives the whole string.
    nCount = std::clamp(nCount, 0, len);
    return Mid(len - nCount, nCount);
}

CString CString::SpanIncluding(LPCSTR lpszCharSet) const {
    // Steps by whole characters, so a multibyte character is matched as a unit. CharLength gives 0
    // at the terminator, which ends the loop.
    const char* p = m_pchData;
    for (int n; (n = qx::afx::CharLength(p)) != 0 && qx::afx::CharInSet(p, n, lpszCharSet);
         p += n) {
    }
    return Left(static_cast<int>(p - m_pchData));
}

CString CString::SpanExcluding(LPCSTR lpszCharSet) const {
    int stop = FindOneOf(lpszCharSet);
    return Left(stop < 0 ? GetLength() : stop);
}

// ---- Case and order -------------------------------------------------------------------------

void CString::MakeUpper() {
    // The mapping is done in place and nDataLength is not updated, so the code relies on MapCase
    // keeping the byte count.
    CopyBeforeWrite();
    qx::afx::MapCase(m_pchData, static_cast<size_t>(GetLength()), true);
}

void CString::MakeLower() {
    CopyBeforeWrite();
    qx::afx::MapCase(m_pchData, static_cast<size_t>(GetLength()), false);
}

void CString::MakeReverse() {
    int len = GetLength();
    if (len < 2)
        return;
    // Whole characters are placed from the end backwards. For "a" followed by a two-byte
    // character, "a" goes to index 2 and the pair, in its own byte order, to 0 and 1.
    std::string reversed(static_cast<size_t>(len), '\0');
    size_t out = static_cast<size_t>(len);
    for (const char* p = m_pchData; p < m_pchData + len;) {
        int n = std::max(qx::afx::CharLength(p), 1); // an embedded zero counts as one byte
        out -= static_cast<size_t>(n);
        memcpy(&reversed[out], p, static_cast<size_t>(n));
        p += n;
    }
    CopyBeforeWrite();
    memcpy(m_pchData, reversed.data(), static_cast<size_t>(len));
}

// ---- Editing --------------------------------------------------------------------------------

int CString::Replace(char chOld, char chNew) {
    if (chOld == chNew || chOld == '\0')
        return 0;
    // Counting first means that a string without a match is neither copied nor unshared.
    int count = 0;
    for (int i = 0; i < GetLength(); ++i)
        count += m_pchData[i] == chOld;
    if (count == 0)
        return 0;
    CopyBeforeWrite();
    for (int i = 0; i < GetLength(); ++i)
        if (m_pchData[i] == chOld)
            m_pchData[i] = chNew;
    return count;
}

int CString::Replace(LPCSTR lpszOld, LPCSTR lpszNew) {
    int nOld = SafeLength(lpszOld);
    // An empty search text would match at every position and the loops below would not advance.
    if (nOld == 0)
        return 0;
    int nNew = SafeLength(lpszNew);
    int count = 0;
    for (const char* p = m_pchData; (p = strstr(p, lpszOld)) != nullptr; p += nOld)
        ++count;
    if (count == 0)
        return 0;
    // Replacing "-" by "--" in "a-b-c" gives 5 + 2 * (2 - 1) = 7. Matches do not overlap, so "aa"
    // occurs once in "aaa".
    long long total = GetLength() + static_cast<long long>(count) * (nNew - nOld);
    // The result is built aside because both arguments may point into this string's text, which
    // has to stay unchanged until the last search is done.
    std::string out;
    out.reserve(static_cast<size_t>(CheckedLength(total)));
    const char* p = m_pchData;
    for (const char* hit; (hit = strstr(p, lpszOld)) != nullptr; p = hit + nOld) {
        out.append(p, hit);
        out.append(lpszNew ? lpszNew : "", static_cast<size_t>(nNew));
    }
    out.append(p);
    AssignCopy(out.data(), static_cast<int>(out.size()));
    return count;
}

int CString::Remove(char chRemove) {
    int len = GetLength();
    if (chRemove == '\0' || memchr(m_pchData, chRemove, static_cast<size_t>(len)) == nullptr)
        return 0;
    CopyBeforeWrite();
    // out never runs ahead of i, so the text can be compacted in place. "a-b-" without "-" ends
    // with out at 2, and 2 is returned as the number removed.
    int out = 0;
    for (int i = 0; i < len; ++i)
        if (m_pchData[i] != chRemove)
            m_pchData[out++] = m_pchData[i];
    SetLength(out);
    return len - out;
}

int CString::Insert(int nIndex, char ch) {
    char text[2] = {ch, '\0'};
    return Insert(nIndex, text);
}

int CString::Insert(int nIndex, LPCSTR pstr) {
    int n = SafeLength(pstr);
    if (n == 0)
        return GetLength();
    int len = GetLength();
    // A negative index inserts at the front and one past the end appends.
    nIndex = std::clamp(nIndex, 0, len);
    // A separate string is used since pstr may point into this one. Inserting "XY" at 2 into
    // "abcd" copies "ab", "XY" and "cd" in turn.
    CString result;
    result.AllocBuffer(CheckedLength(static_cast<long long>(len) + n));
    memcpy(result.m_pchData, m_pchData, static_cast<size_t>(nIndex));
    memcpy(result.m_pchData + nIndex, pstr, static_cast<size_t>(n));
    memcpy(result.m_pchData + nIndex + n, m_pchData + nIndex, static_cast<size_t>(len - nIndex));
    *this = result;
    return GetLength();
}

int CString::Delete(int nIndex, int nCount) {
    int len = GetLength();
    nIndex = std::max(nIndex, 0);
    if (nCount <= 0 || nIndex >= len)
        return len;
    nCount = std::min(nCount, len - nIndex);
    CopyBeforeWrite();
    // Delete(2, 3) on "abcdef" moves the one byte left over, 6 - 2 - 3 = 1, to index 2 and leaves
    // "abf".
    memmove(m_pchData + nIndex, m_pchData + nIndex + nCount,
            static_cast<size_t>(len - nIndex - nCount));
    SetLength(len - nCount);
    return len - nCount;
}

// ---- Formatting -----------------------------------------------------------------------------

void CString::FormatV(LPCSTR lpszFormat, va_list argList) {
    if (lpszFormat == nullptr) {
        Empty();
        return;
    }
    char small[256];
    va_list again;
    // vsnprintf uses up its argument list, so a second pass needs this copy.
    va_copy(again, argList);
    // The return value is the full length even when the output is cut. Up to 255 characters fit
    // here with the terminator; a longer text is formatted again in a block of the right size. A
    // negative value is an error and empties the string.
    int n = vsnprintf(small, sizeof small, lpszFormat, argList);
    if (n < 0) {
        Empty();
    } else if (static_cast<size_t>(n) < sizeof small) {
        AssignCopy(small, n);
    } else {
        // Formatted into a buffer of its own: an argument may be this string's own text.
        CString out;
        out.AllocBuffer(CheckedLength(n));
        vsnprintf(out.m_pchData, static_cast<size_t>(n) + 1, lpszFormat, again);
        *this = static_cast<CString&&>(out);
    }
    va_end(again);
}

void CString::Format(LPCSTR lpszFormat, ...) {
    va_list args;
    va_start(args, lpszFormat);
    FormatV(lpszFormat, args);
    va_end(args);
}

void CString::Format(UINT nFormatID, ...) {
    CString format;
    // If the resource cannot be loaded, format stays empty and so does the result.
    format.LoadString(nFormatID);
    va_list args;
    va_start(args, nFormatID);
    FormatV(format, args);
    va_end(args);
}

// ---- Trimming -------------------------------------------------------------------------------

void CString::TrimLeft() {
    int i = 0;
    while (i < GetLength() && IsSpace(m_pchData[i]))
        ++i;
    // With i at 0, Delete returns at once, so a string with nothing to trim keeps sharing its
    // block.
    Delete(0, i);
}

void CString::TrimLeft(char chTarget) {
    int i = 0;
    while (i < GetLength() && m_pchData[i] == chTarget)
        ++i;
    Delete(0, i);
}

void CString::TrimLeft(LPCSTR lpszTargets) {
    Delete(0, SpanIncluding(lpszTargets).GetLength());
}

void CString::TrimRight() {
    int end = GetLength();
    // Going back byte by byte works here because IsSpace accepts single-byte characters only.
    while (end > 0 && IsSpace(m_pchData[end - 1]))
        --end;
    Delete(end, GetLength() - end);
}

void CString::TrimRight(char chTarget) {
    int end = GetLength();
    while (end > 0 && m_pchData[end - 1] == chTarget)
        --end;
    Delete(end, GetLength() - end);
}

void CString::TrimRight(LPCSTR lpszTargets) {
    // Walks forward so that a trailing byte is only ever judged as part of its whole character.
    const char* keepEnd = m_pchData;
    // keepEnd moves past each character outside the set, so it ends just after the last one to
    // keep. For "xaxx" and the set "x" it stops at 2, leaving "xa".
    for (const char* p = m_pchData; *p != '\0';) {
        int n = qx::afx::CharLength(p);
        p += n;
        if (!qx::afx::CharInSet(p - n, n, lpszTargets))
            keepEnd = p;
    }
    int end = static_cast<int>(keepEnd - m_pchData);
    Delete(end, GetLength() - end);
}

// ---- Searching ------------------------------------------------------------------------------

int CString::Find(char ch, int nStart) const {
    int len = GetLength();
    nStart = std::max(nStart, 0);
    if (nStart >= len || ch == '\0')
        return -1;
    const void* hit = memchr(m_pchData + nStart, ch, static_cast<size_t>(len - nStart));
    return hit ? static_cast<int>(static_cast<const char*>(hit) - m_pchData) : -1;
}

int CString::Find(LPCSTR lpszSub, int nStart) const {
    nStart = std::max(nStart, 0);
    // A start equal to the length is still allowed, since an empty or null search text is found
    // there: in "abc" from 3 the result is 3.
    if (nStart > GetLength())
        return -1;
    const char* hit = strstr(m_pchData + nStart, lpszSub ? lpszSub : "");
    return hit ? static_cast<int>(hit - m_pchData) : -1;
}

int CString::ReverseFind(char ch) const {
    // strrchr would find the terminator and report the length as a position.
    if (ch == '\0')
        return -1;
    const char* hit = strrchr(m_pchData, ch);
    return hit ? static_cast<int>(hit - m_pchData) : -1;
}

int CString::FindOneOf(LPCSTR lpszCharSet) const {
    // Advances by whole characters, so the index returned is a byte offset that falls on the start
    // of a character.
    for (const char* p = m_pchData; *p != '\0';) {
        int n = qx::afx::CharLength(p);
        if (qx::afx::CharInSet(p, n, lpszCharSet))
            return static_cast<int>(p - m_pchData);
        p += n;
    }
    return -1;
}

// ---- Buffer access --------------------------------------------------------------------------

LPSTR CString::GetBuffer(int nMinBufLength) {
    // Even a length of 0 gives an unshared block of the string's own, so the returned pointer may
    // be written. It holds until the string next changes its block, and ReleaseBuffer must follow
    // if the text length changed.
    nMinBufLength = std::max(nMinBufLength, 0);
    bool owned = m_pchData != EmptyText() && GetData()->nRefs.load() <= 1;
    if (!owned || nMinBufLength > GetData()->nAllocLength) {
        int len = GetLength();
        bool locked = owned && GetData()->nRefs.load() == kLocked;
        // The existing text is kept even if less room is asked for: 10 characters with a request
        // for 4 get a block of 10.
        CStringData* d = NewBlock(std::max(nMinBufLength, len));
        memcpy(d->data(), m_pchData, static_cast<size_t>(len) + 1);
        d->nDataLength = len;
        Release();
        if (locked)
            d->nRefs.store(kLocked);
        m_pchData = d->data();
    }
    return m_pchData;
}

LPSTR CString::GetBufferSetLength(int nNewLength) {
    nNewLength = std::max(nNewLength, 0);
    // This leaves an owned block with enough room, as SetLength requires. Bytes beyond the old
    // text are undefined until the caller fills them.
    GetBuffer(nNewLength);
    SetLength(nNewLength);
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength) {
    if (m_pchData == EmptyText())
        return;
    CopyBeforeWrite();
    // Read after CopyBeforeWrite, because an unshared copy can have a smaller capacity than the
    // block it came from.
    int cap = GetData()->nAllocLength;
    // A negative length means measure up to the first zero byte, with the search limited to the
    // capacity. An explicit length is cut to the capacity below.
    if (nNewLength < 0)
        nNewLength = static_cast<int>(strnlen(m_pchData, static_cast<size_t>(cap)));
    SetLength(std::min(nNewLength, cap));
}

void CString::FreeExtra() {
    if (m_pchData == EmptyText() || GetData()->nAllocLength == GetLength())
        return;
    // Unsharing already makes a copy of the exact size, so the second test often ends the work
    // here; otherwise the owned block is replaced by a smaller one.
    CopyBeforeWrite();
    if (GetData()->nAllocLength == GetLength())
        return;
    int len = GetLength();
    bool locked = GetData()->nRefs.load() == kLocked;
    CStringData* d = NewBlock(len);
    memcpy(d->data(), m_pchData, static_cast<size_t>(len) + 1);
    d->nDataLength = len;
    Release();
    if (locked)
        d->nRefs.store(kLocked);
    m_pchData = d->data();
}

LPSTR CString::LockBuffer() {
    // GetBuffer(0) first gives the string a block of its own, so the lock cannot fall on the
    // shared empty block or on one used by other strings. Until UnlockBuffer, copies of this
    // string get their own text.
    LPSTR p = GetBuffer(0);
    GetData()->nRefs.store(kLocked);
    return p;
}

void CString::UnlockBuffer() {
    // The count returns to 1, a single owner, and the block can be shared again. Without a lock
    // nothing changes.
    if (m_pchData != EmptyText() && GetData()->nRefs.load() == kLocked)
        GetData()->nRefs.store(1);
}

// ---- Resources ------------------------------------------------------------------------------

BOOL CString::LoadString(UINT nID) {
    // LoadStringA cuts a long string on a whole character, up to 3 bytes short of the buffer's
    // end; only a result clear of that margin is known to be whole.
    constexpr int kMargin = 4;
    // This is 196612 bytes. The buffer grows from 256 by factors of 4 and reaches 262144, where
    // the loop ends at the latest.
    constexpr int kMaxString = 65536 * 3 + kMargin; // 65535 UTF-16 units as UTF-8
    std::string buf(256, '\0');
    for (;;) {
        int n = AfxLoadString(nID, buf.data(), static_cast<UINT>(buf.size()));
        // A missing string leaves the present text untouched; an empty resource string is reported
        // as FALSE too.
        if (n <= 0)
            return FALSE;
        // In the first buffer up to 251 bytes are accepted; 252 or more might be a cut text and
        // lead to another try with 1024.
        if (n < static_cast<int>(buf.size()) - kMargin || buf.size() >= kMaxString) {
            AssignCopy(buf.data(), n);
            return TRUE;
        }
        buf.assign(buf.size() * 4, '\0');
    }
}

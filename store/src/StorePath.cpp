// Parsing of store paths and item names into the case-folded keys the database is indexed by.
#include "StorePath.h"

#include "QXCompM.h"
#include "casefold.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qx::store {

namespace {

// Turns a caller's path into a lookup key by folding its case and checking its shape, and replaces
// a root naming this machine and domain with "local:", so both spellings reach the same entries.
// MachineNames supplies the folded names for that comparison. PathKey does the checking and makes
// the key; ParsePath builds on it and also keeps the names as the caller spelled them, from which
// KeyAt forms the keys of parent levels. Item names are only checked, not folded.
constexpr size_t kMaxText = COMP_MAX_PATH - 1;

// A variable that is set but empty counts as unset. The fallback is folded as well, so the result
// can be compared with folded path pieces directly.
std::string FoldedEnv(const char* pszVar, std::string strFallback) {
    const char* psz = std::getenv(pszVar);
    return FoldName(psz && *psz ? std::string(psz) : strFallback);
}

} // namespace

std::string FoldName(std::string_view sv) {
    return qx::text::FoldName(sv);
}

MachineNames MachineNames::FromEnvironment() {
    // Zero-filled, and the call is given one byte less, so a name cut off at the limit is still
    // terminated.
    char szHost[256] = {};
    if (gethostname(szHost, sizeof szHost - 1) != 0)
        szHost[0] = '\0';
    // Only the first label counts: "pc1.example.org" becomes "pc1". A name given in QX_HOST is not
    // shortened.
    char* pDot = std::strchr(szHost, '.');
    if (pDot)
        *pDot = '\0';
    char szDomain[256] = {};
    // Linux reports "(none)" when no domain name is set, so that is treated like an empty one.
    if (getdomainname(szDomain, sizeof szDomain - 1) != 0 || szDomain[0] == '\0' ||
        std::strcmp(szDomain, "(none)") == 0)
        std::strcpy(szDomain, "WORKGROUP");
    MachineNames names;
    names.strHostKey = FoldedEnv("QX_HOST", szHost[0] ? szHost : "localhost");
    names.strDomainKey = FoldedEnv("QX_DOMAIN", szDomain);
    return names;
}

// Depth 0 is the root itself, and a depth beyond the last part gives the full key. For
// "Local:\App\Sub", depth 1 gives "local:\app".
std::string StorePath::KeyAt(size_t nDepth) const {
    std::string key = strRootKey;
    for (size_t i = 0; i < nDepth && i < vecParts.size(); ++i) {
        key += '\\';
        key += FoldName(vecParts[i]);
    }
    return key;
}

// strKey and bLocal mean something only when 0 is returned, as a refused path may leave its folded
// text behind.
int32_t PathKey(const char* pszPath, const MachineNames& names, std::string& strKey, bool& bLocal) {
    strKey.clear();
    bLocal = false;
    if (!pszPath)
        return COMP_E_BADPATH;
    // Looks at one byte beyond the limit at most, enough to tell a path that is too long from one
    // that just fits.
    const size_t nLen = strnlen(pszPath, kMaxText + 1);
    if (nLen == 0 || nLen > kMaxText)
        return COMP_E_BADPATH;
    // Backslashes are ASCII, so folding the whole path folds each of its names.
    strKey = FoldName(std::string_view(pszPath, nLen));
    // Refuses empty names: a separator at either end, or two in a row.
    if (strKey.front() == '\\' || strKey.back() == '\\' || strKey.find("\\\\") != std::string::npos)
        return COMP_E_BADPATH;
    const size_t nFirst = strKey.find('\\');
    const std::string_view first = std::string_view(strKey).substr(0, nFirst);
    if (first == "local:") {
        bLocal = true;
        return 0;
    }
    if (first != "windows:" || nFirst == std::string::npos)
        return COMP_E_BADPATH;
    const size_t nHostEnd = strKey.find('\\', nFirst + 1);
    if (nHostEnd == std::string::npos)
        return COMP_E_BADPATH;
    // A path may end with the domain; the search then finds nothing and min turns that into the
    // key's end.
    const size_t nDomainEnd = std::min(strKey.find('\\', nHostEnd + 1), strKey.size());
    const std::string_view host(strKey.data() + nFirst + 1, nHostEnd - nFirst - 1);
    const std::string_view domain(strKey.data() + nHostEnd + 1, nDomainEnd - nHostEnd - 1);
    if (host == names.strHostKey && domain == names.strDomainKey) {
        // For "windows:\pc\wg\app" with this host and domain, nDomainEnd is 14 and the key becomes
        // "local:\app". host and domain are views into strKey, so they must not be used after
        // this.
        strKey.replace(0, nDomainEnd, "local:");
        bLocal = true;
    }
    return 0;
}

int32_t ParsePath(const char* pszPath, const MachineNames& names, StorePath& out) {
    out = StorePath();
    const int32_t nResult = PathKey(pszPath, names, out.strKey, out.bLocal);
    if (nResult != 0)
        return nResult;
    // The caller's spelling, taken apart; the root is one piece ("Local:") or three
    // ("Windows:\HOST\DOMAIN"), which PathKey has checked.
    const std::string_view sv(pszPath);
    std::vector<std::string_view> pieces;
    for (size_t nStart = 0;;) {
        const size_t nSep = sv.find('\\', nStart);
        pieces.push_back(sv.substr(nStart, nSep == std::string_view::npos ? nSep : nSep - nStart));
        if (nSep == std::string_view::npos)
            break;
        nStart = nSep + 1;
    }
    // bLocal cannot decide this: a "Windows:" path naming this machine is local too, yet its root
    // takes three pieces.
    const size_t nRootPieces = FoldName(pieces[0]) == "local:" ? 1 : 3;
    for (size_t i = nRootPieces; i < pieces.size(); ++i)
        out.vecParts.emplace_back(pieces[i]);
    out.strRootKey = out.bLocal ? std::string("local:")
                                : "windows:\\" + FoldName(pieces[1]) + "\\" + FoldName(pieces[2]);
    return 0;
}

// A backslash is refused because it separates names in a path.
int32_t CheckItemName(const char* pszItem) {
    if (!pszItem)
        return COMP_E_BADNAME;
    const size_t nLen = strnlen(pszItem, kMaxText + 1);
    if (nLen == 0 || nLen > kMaxText || std::memchr(pszItem, '\\', nLen))
        return COMP_E_BADNAME;
    return 0;
}

} // namespace qx::store

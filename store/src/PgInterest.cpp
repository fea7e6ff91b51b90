// What a commit tells the server's listeners: channels by component and their payloads.
#include "PgInterest.h"

#include <charconv>

namespace qx::store {

std::string ChannelOf(std::string_view strSharedKey) {
    // FNV-1a, 64 bits: two keys that share a channel only wake each other's listeners, which
    // tell them apart by the key in the payload.
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : strSharedKey) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Most significant digit first, so that every machine names the channel alike.
    std::string strChannel = "qx_";
    for (int nShift = 60; nShift >= 0; nShift -= 4)
        strChannel += "0123456789abcdef"[(h >> nShift) & 15];
    return strChannel;
}

std::string ToHex(std::string_view bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string s;
    s.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        s += kDigits[c >> 4];
        s += kDigits[c & 15];
    }
    return s;
}

bool FromHex(std::string_view hex, std::string& out) {
    out.clear();
    if (hex.size() % 2 != 0)
        return false;
    const auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int nHigh = digit(hex[i]), nLow = digit(hex[i + 1]);
        if (nHigh < 0 || nLow < 0)
            return false;
        out += static_cast<char>(nHigh * 16 + nLow);
    }
    return true;
}

std::string WordArray(const std::vector<std::string>& words) {
    std::string s = "{";
    for (const std::string& strWord : words) {
        if (s.size() > 1)
            s += ',';
        s += strWord;
    }
    return s + "}";
}

bool ParseNotice(std::string_view payload, CommitNotice& out) {
    const size_t nFirst = payload.find(' ');
    const size_t nSecond =
        nFirst == std::string_view::npos ? nFirst : payload.find(' ', nFirst + 1);
    if (nSecond == std::string_view::npos)
        return false;
    const char* const pBegin = payload.data();
    const auto seq = std::from_chars(pBegin, pBegin + nFirst, out.nSeq);
    const auto party = std::from_chars(pBegin + nFirst + 1, pBegin + nSecond, out.nParty);
    return seq.ec == std::errc() && seq.ptr == pBegin + nFirst && party.ec == std::errc() &&
           party.ptr == pBegin + nSecond && FromHex(payload.substr(nSecond + 1), out.strSharedKey);
}

} // namespace qx::store

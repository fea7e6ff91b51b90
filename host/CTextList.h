// CTextList: a TEXTLIST with its buffers, owned by the component for one host request.
#pragma once

#include <memory>
#include <string_view>

#include "IfHandler.h"

// The buffers are zero-filled, so a buffer the console leaves alone reads as the empty text.
// The component keeps its own copy of every buffer address: what the console writes into the
// record or its address array changes neither what is read back nor what is freed.
class CTextList {
public:
    // Allocates nCount buffers of cbSize bytes each. When any allocation fails, or either
    // number is not positive, nothing is kept and IsValid answers false.
    CTextList(int nCount, DWORD cbSize);
    CTextList(const CTextList&) = delete;
    CTextList& operator=(const CTextList&) = delete;

    bool IsValid() const { return m_nAllocated > 0; }

    // The record to hand to the console; null when not valid.
    TEXTLIST* List() { return IsValid() ? &m_list : nullptr; }

    // The number of texts the console reports, within 0 and the number of buffers.
    int Count() const;

    // Text i as the console wrote it, at most size - 1 bytes even without a terminator;
    // empty for an index at or past Count().
    std::string_view Text(int i) const;

private:
    int m_nAllocated = 0;
    DWORD m_cbSize = 0;
    std::unique_ptr<std::unique_ptr<char[]>[]> m_buffers; // what is read and freed
    std::unique_ptr<LPSTR[]> m_addresses;                 // what the console is given
    TEXTLIST m_list{};
};

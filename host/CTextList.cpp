// CTextList: allocation without exceptions and bounded reading of the console's texts.
#include "CTextList.h"

#include <cstring>
#include <new>

// Builds the buffers and the address array in local owners and moves them into the members only
// once all exist, so a failure leaves the list empty. The allocated count and size are also kept
// apart from the record, which the console may overwrite. Reading goes by those copies: Count
// clamps the record's number and Text refuses an index outside it.
CTextList::CTextList(int nCount, DWORD cbSize) {
    if (nCount <= 0 || cbSize == 0)
        return;
    std::unique_ptr<std::unique_ptr<char[]>[]> buffers(new (std::nothrow)
                                                           std::unique_ptr<char[]>[nCount]);
    std::unique_ptr<LPSTR[]> addresses(new (std::nothrow) LPSTR[nCount]);
    if (!buffers || !addresses)
        return;
    for (int i = 0; i < nCount; ++i) {
        buffers[i].reset(new (std::nothrow) char[cbSize]());
        if (!buffers[i])
            return; // what was allocated goes with the local owners
        addresses[i] = buffers[i].get();
    }
    m_buffers = std::move(buffers);
    m_addresses = std::move(addresses);
    m_nAllocated = nCount;
    m_cbSize = cbSize;
    m_list = TEXTLIST{nCount, cbSize, m_addresses.get()};
}

int CTextList::Count() const {
    if (m_list.nCount < 0)
        return 0;
    // With 10 buffers, a reported 500 gives 10 and a reported 3 gives 3.
    return m_list.nCount < m_nAllocated ? m_list.nCount : m_nAllocated;
}

std::string_view CTextList::Text(int i) const {
    if (i < 0 || i >= Count())
        return {};
    const char* pszText = m_buffers[i].get();
    return std::string_view(pszText, strnlen(pszText, m_cbSize - 1));
}

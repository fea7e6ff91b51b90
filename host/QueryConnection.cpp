// QueryConnection: connection mode and the remote machine's names, through requests 63 and 64.
#include "QueryConnection.h"

#include <cstring>
#include <string_view>

#include "CTextList.h"
#include "HostRequest.h"

namespace {

constexpr DWORD kNameBufferSize = 1024;

// Clears the whole buffer, then copies the text cut to size - 1 bytes; a cut backs off to the
// start of a UTF-8 character rather than leave half of one.
void FillName(LPSTR pszName, DWORD cbName, std::string_view text) {
    if (!pszName || cbName == 0)
        return;
    std::memset(pszName, 0, cbName);
    size_t cbCopy = text.size();
    if (cbCopy > cbName - 1) {
        cbCopy = cbName - 1;
        while (cbCopy > 0 && (static_cast<unsigned char>(text[cbCopy]) & 0xC0) == 0x80)
            --cbCopy;
    }
    if (cbCopy > 0)
        std::memcpy(pszName, text.data(), cbCopy);
}

} // namespace

int QueryConnection(LPSTR pszName1, DWORD cbName1, LPSTR pszName2, DWORD cbName2, DWORD dwValue) {
    // 1-2. The mode.
    DWORD dwMode = QXCONN_LOCAL;
    SendHostRequest(HOSTREQ_GET_CONNECTION_MODE, 0, reinterpret_cast<UINT_PTR>(&dwMode));

    // 3. The names, on a remote connection only; the work texts are bounded by their 1024
    // bytes whatever the console writes.
    char szWork1[kNameBufferSize] = {};
    char szWork2[kNameBufferSize] = {};
    if (dwMode == QXCONN_REMOTE) {
        CTextList names(2, kNameBufferSize);
        if (names.IsValid()) {
            SendHostRequest(HOSTREQ_GET_CONNECTION_NAMES, dwValue,
                            reinterpret_cast<UINT_PTR>(names.List()));
            FillName(szWork1, sizeof szWork1, names.Text(0));
            FillName(szWork2, sizeof szWork2, names.Text(1));
        }
    }

    // 4. The caller's buffers.
    FillName(pszName1, cbName1, szWork1);
    FillName(pszName2, cbName2, szWork2);

    // 5.
    return static_cast<int>(dwMode);
}

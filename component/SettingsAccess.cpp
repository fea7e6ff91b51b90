// CanReadSettings: the access test of console event 5.
#include "SettingsAccess.h"

#include "HostRequest.h"
#include "MailNotifierSection.h"
#include "ModuleGlobals.h"

namespace {

constexpr DWORD kRightsNotReadable = 2; // bit of the "#rights" item: "Not readable"

} // namespace

BOOL CanReadSettings() {
    // A remote console's settings are not in this machine's store: nothing to test here.
    DWORD dwMode = QXCONN_LOCAL;
    SendHostRequest(HOSTREQ_GET_CONNECTION_MODE, 0, reinterpret_cast<UINT_PTR>(&dwMode));
    if (dwMode != QXCONN_LOCAL)
        return TRUE;

    // The section's rights are read under a read lock, as every read of the section is.
    char szPath[COMP_MAX_PATH] = {};
    if (CQxCompMan::CreateCompPath(szPath, sizeof szPath, "Local", kMailNotifierSection, nullptr) !=
        0)
        return FALSE;
    if (g_compMan.LockComponent(szPath, COMP_LOCK_READ, 0xFFFFFFFF) != 0)
        return FALSE;

    // An unreadable rights item counts as "Not readable".
    DWORD dwRights = 0;
    DWORD cbRights = sizeof dwRights;
    if (g_compMan.ReadItem(szPath, "#rights", COMP_TYPE_NUMBER, &dwRights, &cbRights, nullptr, 0) !=
        0)
        dwRights = kRightsNotReadable;
    g_compMan.UnlockComponent(szPath);

    return (dwRights & kRightsNotReadable) ? FALSE : TRUE;
}

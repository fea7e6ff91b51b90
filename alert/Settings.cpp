// Reading the MailNotifier section and hearing its changes.
#include "Settings.h"

#include "Addresses.h"
#include "QXCompM.h"

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qx::alert {

namespace {

std::string EnvOr(const char* var, const std::string& fallback) {
    const char* v = std::getenv(var);
    return v && *v ? std::string(v) : fallback;
}

std::string DomainName() {
    char domain[256] = {};
    if (getdomainname(domain, sizeof domain - 1) != 0 || !domain[0] ||
        std::strcmp(domain, "(none)") == 0)
        return EnvOr("QX_DOMAIN", "WORKGROUP");
    return EnvOr("QX_DOMAIN", domain);
}

} // namespace

std::string MachineName() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0)
        host[0] = '\0';
    if (char* dot = std::strchr(host, '.'))
        *dot = '\0';
    return EnvOr("QX_HOST", host[0] ? host : "localhost");
}

std::string SectionPath() {
    return "Windows:\\" + MachineName() + "\\" + DomainName() + "\\MailNotifier";
}

SettingsWatcher::SettingsWatcher(std::string store)
    : m_store(std::move(store)), m_path(SectionPath()) {}

SettingsWatcher::~SettingsWatcher() {
    if (m_notify)
        m_store_client->DeRegisterNotificationSync(m_notify);
}

bool SettingsWatcher::Start(std::string& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_store_client = std::make_unique<CQxCompMan>(m_store.empty() ? nullptr : m_store.c_str());
    m_notify = m_store_client->RegisterNotification(m_path.c_str(), nullptr, QXNF_ITEM | QXNF_VALUE,
                                                    &SettingsWatcher::Changed, this);
    if (!m_notify) {
        error = std::string("cannot watch ") + m_path +
                " in the settings store: " + CQxCompMan::LastErrorText();
        return false;
    }
    m_dirty = false;
    m_current = Read();
    return true;
}

void SettingsWatcher::OnChange(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(m_fnMutex);
    m_onChange = std::move(fn);
}

int32_t SettingsWatcher::Changed(const char*, const char*, uint32_t, uint32_t, uint32_t,
                                 void* context) {
    // Any change, a resync included, means: read the section again before the next alert.
    auto* self = static_cast<SettingsWatcher*>(context);
    self->m_dirty = true;
    std::lock_guard<std::mutex> lock(self->m_fnMutex);
    if (self->m_onChange)
        self->m_onChange();
    return 0;
}

NotifierSettings SettingsWatcher::Current() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_store_client && m_dirty.exchange(false)) {
        NotifierSettings fresh = Read();
        // A section the page holds locked for its save keeps the settings in force; its
        // commit notifies again.
        if (fresh.loaded || !m_current.loaded)
            m_current = std::move(fresh);
        else
            m_dirty = true;
    }
    return m_current;
}

bool SettingsWatcher::ReadAccount(unsigned id, std::string& user, std::string& password,
                                  std::string& error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_store_client) {
        error = "the settings store is not open";
        return false;
    }
    const std::string path =
        "Windows:\\" + MachineName() + "\\" + DomainName() + "\\Security\\Accounts";
    CQxAccounts* accounts = nullptr;
    int32_t r = m_store_client->OpenAccounts(path.c_str(), &accounts);
    if (r != 0) {
        error = "cannot open the store's accounts: " + std::string(QxCompResultText(r));
        return false;
    }
    auto record = std::make_unique<ACCOUNTRECORD>();
    r = accounts->ReadAccount(id, record.get());
    m_store_client->CloseAccounts(path.c_str(), &accounts);
    if (r != 0) {
        error = "cannot read store account " + std::to_string(id) + ": " + QxCompResultText(r);
        return false;
    }
    user = record->szUser;
    password = record->szPassword;
    volatile char* p = record->szPassword;
    for (size_t i = 0; i < sizeof record->szPassword; ++i)
        p[i] = 0;
    return true;
}

void SettingsWatcher::TakeAddresses(const std::string& text, NotifierSettings& out) {
    out.addresses.clear();
    out.skipped.clear();
    for (std::string& a : SplitAddresses(text)) {
        std::string why = MailboxProblem(a);
        if (why.empty())
            out.addresses.push_back(std::move(a));
        else
            out.skipped.push_back({std::move(a), std::move(why)});
    }
}

NotifierSettings SettingsWatcher::Read() {
    NotifierSettings s;
    const char* path = m_path.c_str();
    const int32_t locked = m_store_client->LockComponent(path, COMP_LOCK_READ, 0);
    if (locked != 0 && locked != COMP_E_NOTFOUND) {
        s.error = std::string("cannot read ") + m_path + ": " + QxCompResultText(locked);
        return s;
    }
    bool ok = true;
    auto number = [&](const char* item) -> uint32_t {
        uint32_t value = 0, size = sizeof value;
        int32_t r = m_store_client->ReadItem(path, item, COMP_TYPE_NUMBER, &value, &size);
        if (r != 0 && r != COMP_E_NOTFOUND) {
            ok = false;
            s.error = std::string("cannot read \"") + item + "\": " + CQxCompMan::LastErrorText();
        }
        return r == 0 ? value : 0;
    };
    s.enabled = number("Enabled") != 0;
    s.mask = number("Message Type");
    s.detailed = number("Detailed") != 0;
    std::string text;
    uint32_t size = 0;
    int32_t r = m_store_client->ReadItem(path, "Address", COMP_TYPE_TEXT, nullptr, &size);
    if (r == 0 && size > 0) {
        text.resize(size);
        r = m_store_client->ReadItem(path, "Address", COMP_TYPE_TEXT, text.data(), &size);
        text.resize(r == 0 ? std::strlen(text.c_str()) : 0);
    }
    if (r != 0 && r != COMP_E_NOTFOUND) {
        ok = false;
        s.error = std::string("cannot read \"Address\": ") + CQxCompMan::LastErrorText();
    }
    if (locked == 0)
        m_store_client->UnlockComponent(path);
    TakeAddresses(text, s);
    s.loaded = ok;
    return s;
}

} // namespace qx::alert

// The console's life: start, the page's opening and closing, refresh, target changes, exit.
#include "Console.h"

#include "ConsoleTexts.h"
#include "TestAlert.h"
#include "MainFrame.h"
#include "StoreSeed.h"
#include "Trace.h"

#include <afxview.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qxconsole {

namespace {

Console* g_live = nullptr; // the console the plain interface handler answers for

constexpr DWORD kLangEnglish = 1033;
constexpr DWORD kLangHungarian = 1038;

std::string Format(const char* pattern, const std::string& value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, pattern, value.c_str());
    return buffer;
}

} // namespace

std::string LocalHostName() {
    if (const char* h = std::getenv("QX_HOST"); h && *h)
        return h;
    char name[256] = "";
    if (gethostname(name, sizeof name - 1) != 0 || !*name)
        return "localhost";
    if (char* dot = std::strchr(name, '.'))
        *dot = 0;
    return name;
}

Console::Console(ConsoleConfig config, ConsoleSettings settings)
    : m_config(std::move(config)), m_settings(std::move(settings)),
      m_targets(LocalHostName(), m_config.remotes) {}

Console::~Console() {
    Stop();
}

int Console::Handler(DWORD compId, WORD code, UINT_PTR p1, UINT_PTR p2) {
    Console* console = g_live;
    if (!console)
        return 0;
    int answer = console->Answer(compId, code, p1, p2);
    if (console->m_settings.trace)
        TraceLine(FormatRequest(compId, code, p1, p2, answer));
    return answer;
}

std::string Console::TargetLabel(size_t index) const {
    const Target& t = m_targets.All().at(index);
    if (t.local)
        return Format(Say(Text::ThisMachine, Hungarian()), t.host);
    return t.host + " (" + t.domain + ")";
}

bool Console::Start(std::string& error) {
    if (g_live) {
        error = "a console is already running in this process";
        return false;
    }
    // First run: every target's section as an installer leaves it.
    for (const Target& t : m_targets.All()) {
        std::string path = t.local ? "Local:\\MailNotifier"
                                   : "Windows:\\" + t.host + "\\" + t.domain + "\\MailNotifier";
        if (!SeedSection(path, error))
            return false;
    }
    g_live = this;
    m_menus = std::make_unique<ConsoleMenus>(Hungarian());
    if (m_settings.trace)
        m_component.SetEventObserver([](WORD code, DWORD param, int result, const UINT_PTR* out) {
            TraceLine(FormatEvent(code, param, result, out));
        });
    if (!m_component.Load(DefaultComponentPath(), &Console::Handler, error)) {
        g_live = nullptr;
        return false;
    }
    // The platform's own texts (message-box buttons) follow the language the page is told.
    const DWORD dwLanguage = Hungarian() ? kLangHungarian : kLangEnglish;
    SetThreadUILanguage(static_cast<LANGID>(dwLanguage));
    m_component.Event(QXEV_SET_LANGUAGE, dwLanguage);
    m_component.Event(QXEV_REGISTER_MENU);
    AddTestAlertEntry(*m_menus, Hungarian());
    m_component.Event(QXEV_EVENT3);
    UINT_PTR out = 0;
    m_component.Event(QXEV_EVENT4, 0, &out);
    char name[256] = "";
    LPSTR buffer = name;
    // Event 12's out is the record itself.
    QXDISPLAYNAMEREQUEST request{0, sizeof name, &buffer};
    m_component.Event(QXEV_GET_DISPLAY_NAME, 0, reinterpret_cast<UINT_PTR*>(&request));
    name[sizeof name - 1] = 0;
    m_displayName = *name ? name : "Central alert";

    m_frame = new MainFrame(*this);
    if (!m_frame->CreateFrame()) {
        error = "cannot create the console's window";
        if (m_frame && m_frame->GetSafeHwnd())
            m_frame->DestroyWindow();
        else
            delete m_frame;
        m_frame = nullptr;
        Stop();
        return false;
    }
    return true;
}

void Console::Stop() {
    if (m_frame && m_frame->GetSafeHwnd())
        m_frame->DestroyWindow();
    m_frame = nullptr;
    m_page = nullptr;
    m_component.Unload();
    m_menus.reset();
    if (g_live == this)
        g_live = nullptr;
}

void Console::FrameDestroyed() {
    m_frame = nullptr;
    m_page = nullptr;
}

void Console::SetModified(bool modified) {
    m_modified = modified;
    if (m_frame)
        m_frame->UpdateState();
}

void Console::OpenPage() {
    if (!m_frame || m_page)
        return;
    UINT_PTR out = 0;
    m_component.Event(QXEV_CAN_READ, 0, &out);
    bool hu = Hungarian();
    if (static_cast<DWORD>(out) == 0xFFFFFFFF) {
        std::string text = Format(Say(Text::CannotRead, hu), TargetLabel(m_targets.CurrentIndex()));
        ::MessageBoxA(m_frame->GetSafeHwnd(), text.c_str(), Say(Text::TitleApp, hu),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    out = 0;
    auto* pClass = m_component.Event(QXEV_GET_VIEW_CLASS, 0, &out)
                       ? reinterpret_cast<CRuntimeClass*>(out)
                       : nullptr;
    m_page = pClass ? m_frame->HostPage(pClass) : nullptr;
    if (!m_page) {
        ::MessageBoxA(m_frame->GetSafeHwnd(), Say(Text::NoPage, hu), Say(Text::TitleApp, hu),
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    SetModified(m_component.Event(QXEV_QUERY_MODIFIED) != 0);
}

bool Console::ClosePage() {
    if (!m_page)
        return true;
    if (!m_component.Event(QXEV_QUERY_CLOSE))
        return false;
    CView* page = m_page;
    m_page = nullptr;
    if (m_frame)
        m_frame->RemovePage(page);
    SetModified(false);
    return true;
}

void Console::Refresh() {
    if (!m_page)
        return;
    m_component.Event(QXEV_RELOAD);
    SetModified(m_component.Event(QXEV_QUERY_MODIFIED) != 0);
}

void Console::SelectTarget(size_t index) {
    if (index == m_targets.CurrentIndex() || index >= m_targets.All().size())
        return;
    m_targets.SetCurrent(index);
    if (m_frame)
        m_frame->UpdateState();
    if (!m_page)
        return;
    m_component.Event(QXEV_TARGET_CHANGED);
    SetModified(m_component.Event(QXEV_QUERY_MODIFIED) != 0);
}

bool Console::Exit() {
    if (!ClosePage())
        return false;
    if (m_frame && m_frame->GetSafeHwnd())
        m_frame->DestroyWindow();
    return true;
}

} // namespace qxconsole

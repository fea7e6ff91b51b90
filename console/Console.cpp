// The console's life: start, the page's opening and closing, refresh, target changes, exit.
#include "Console.h"

#include "ConsoleTexts.h"
#include "TestAlert.h"
#include "MainFrame.h"
#include "StoreSeed.h"
#include "Trace.h"

#include <QXCompM.h>

#include <afxview.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qx::console {

namespace {

// Takes one component from loading to unloading and drives it with events: Start seeds the store,
// loads the library and builds the frame, OpenPage puts the component's view into that frame, and
// Stop takes it all down. Requests travel the other way through the static Handler, which has no
// object of its own and finds the console through g_live; that pointer is why one process runs one
// console at a time. After opening, reloading or switching target, the page is asked whether it is
// modified and SetModified passes the answer to the frame.
Console* g_live = nullptr; // the console the plain interface handler answers for

constexpr DWORD kLangEnglish = 1033;
constexpr DWORD kLangHungarian = 1038;

// The Apply button of the pages of this component family: the framework saves through it.
constexpr int kPageApplyId = 4000;

} // namespace

const char* ConsoleVersion() {
    return QX_CONSOLE_VERSION;
}

std::string LocalHostName() {
    if (const char* h = std::getenv("QX_HOST"); h && *h)
        return h;
    // The zeroed buffer and the size less one keep a final zero byte even when the name fills the
    // space.
    char name[256] = "";
    if (gethostname(name, sizeof name - 1) != 0 || !*name)
        return "localhost";
    // Keeps the part before the first dot: pc7.example.com becomes pc7. A name from QX_HOST is
    // returned uncut.
    if (char* dot = std::strchr(name, '.'))
        *dot = 0;
    return name;
}

std::string SectionPath(const Target& t) {
    return t.local ? "Local:\\MailNotifier"
                   : "Windows:\\" + t.host + "\\" + t.domain + "\\MailNotifier";
}

// The targets are built from m_config, as the parameter has been moved from by then; m_config must
// stay declared before m_targets.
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
        return Fill(Say(Text::ThisMachine, Hungarian()), {t.host});
    return t.host + " (" + t.domain + ")";
}

std::string Console::TreeLabel(size_t index) const {
    std::string label = TargetLabel(index);
    if (!m_targets.All().at(index).local && !m_sharedStore)
        label += Say(Text::StoredHere, Hungarian());
    return label;
}

bool Console::Start(std::string& error) {
    if (g_live) {
        error = "a console is already running in this process";
        return false;
    }
    // First run: this machine's section as an installer leaves it. A remote machine's is
    // seeded when it is added.
    if (!SeedSection(SectionPath(m_targets.All().front()), error))
        return false;
    m_sharedStore = CQxCompMan().IsSharedStore();
    g_live = this;
    m_menus = std::make_unique<ConsoleMenus>(Hungarian());
    AddConsoleCommands();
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
    AddTestAlertEntry(*m_menus, Hungarian(),
                      [this] { return m_frame ? m_frame->m_hWnd : nullptr; });
    m_menus->Tidy();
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
    // The frame goes before Unload: the page's class comes from the component, whose code must
    // still be loaded while the window closes.
    if (m_frame && m_frame->GetSafeHwnd())
        m_frame->DestroyWindow();
    m_frame = nullptr;
    m_page = nullptr;
    m_component.Unload();
    m_menus.reset();
    // A console whose Start was refused must not clear the pointer of the one that is running.
    if (g_live == this)
        g_live = nullptr;
}

void Console::FrameDestroyed() {
    m_frame = nullptr;
    m_page = nullptr;
}

void Console::SetModified(bool modified) {
    // A user's input to the page that cleared the changes without a question in between
    // was an Apply that wrote them; a failed write asks first and then reloads.
    if (m_modified && !modified && m_inPageInput && !m_askedDuringInput)
        m_savedAt = std::time(nullptr);
    else if (modified)
        m_savedAt = 0;
    m_modified = modified;
    if (m_frame)
        m_frame->UpdateState();
}

void Console::PageInput(bool active) {
    m_inPageInput = active;
    m_askedDuringInput = false;
}

void Console::Message(const std::string& text, UINT type) {
    ::MessageBoxA(m_frame ? m_frame->GetSafeHwnd() : nullptr, text.c_str(),
                  Say(Text::TitleApp, Hungarian()), type);
}

bool Console::MayRead() {
    UINT_PTR out = 0;
    m_component.Event(QXEV_CAN_READ, 0, &out);
    if (static_cast<DWORD>(out) != 0xFFFFFFFF)
        return true;
    // The component answers the same for a section another console holds locked: that one
    // is told apart, so that the user knows to wait rather than to ask for rights.
    const std::string path = SectionPath(m_targets.Current());
    const std::string target = TargetLabel(m_targets.CurrentIndex());
    CQxCompMan store;
    int32_t rc = store.LockComponent(path.c_str(), 1, 0xFFFFFFFF);
    if (rc == 0)
        store.UnlockComponent(path.c_str());
    if (rc == COMP_E_LOCKED)
        Message(Fill(Say(Text::SectionInUse, Hungarian()), {target, path}),
                MB_OK | MB_ICONEXCLAMATION);
    else
        Message(Fill(Say(Text::CannotRead, Hungarian()), {target}), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void Console::OpenPage() {
    if (!m_frame)
        return;
    if (m_page) {
        m_frame->FocusPage();
        return;
    }
    if (!MayRead())
        return;
    UINT_PTR out = 0;
    auto* pClass = m_component.Event(QXEV_GET_VIEW_CLASS, 0, &out)
                       ? reinterpret_cast<CRuntimeClass*>(out)
                       : nullptr;
    m_page = pClass ? m_frame->HostPage(pClass) : nullptr;
    if (!m_page) {
        Message(Say(Text::NoPage, Hungarian()), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    m_savedAt = 0;
    SetModified(m_component.Event(QXEV_QUERY_MODIFIED) != 0);
}

void Console::DropPage() {
    CView* page = m_page;
    m_page = nullptr;
    if (m_frame && page)
        m_frame->RemovePage(page);
    SetModified(false);
}

bool Console::ClosePage() {
    if (!m_page)
        return true;
    if (!m_component.Event(QXEV_QUERY_CLOSE))
        return false;
    DropPage();
    return true;
}

void Console::Refresh() {
    if (!m_page)
        return;
    if (m_component.Event(QXEV_QUERY_MODIFIED)) {
        if (!m_component.Event(QXEV_QUERY_CLOSE))
            return; // Cancel: the changes stay
        // Yes saved the changes, No dropped them; either way the page has answered as one
        // about to close, so a fresh page reads the store.
        bool focusInPage = m_frame && m_frame->PageHasFocus();
        DropPage();
        OpenPage();
        if (m_frame && !focusInPage)
            m_frame->FocusTree();
        return;
    }
    m_component.Event(QXEV_RELOAD);
    SetModified(m_component.Event(QXEV_QUERY_MODIFIED) != 0);
}

bool Console::MayLeaveTarget(size_t index) {
    if (!m_page || index == m_targets.CurrentIndex() || index >= m_targets.All().size())
        return true;
    HWND apply = ::GetDlgItem(m_page->GetSafeHwnd(), kPageApplyId);
    // A page whose Apply is disabled has nothing it could save (the framework's own rule).
    if (!m_component.Event(QXEV_QUERY_MODIFIED) || !apply || !::IsWindowEnabled(apply))
        return true;
    bool hu = Hungarian();
    std::string text =
        Fill(Say(Text::SwitchQuestion, hu),
             {m_displayName, TargetLabel(m_targets.CurrentIndex()), TargetLabel(index)});
    HWND focus = ::GetFocus();
    int answer = ::MessageBoxA(m_frame ? m_frame->GetSafeHwnd() : nullptr, text.c_str(),
                               Say(Text::TitleApp, hu), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (focus && ::IsWindow(focus))
        ::SetFocus(focus);
    if (answer == IDCANCEL || !m_page)
        return answer != IDCANCEL;
    if (answer == IDYES) {
        // Saved as the user's own Apply would, on the target the page was read from.
        ::SendMessageA(m_page->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(kPageApplyId, BN_CLICKED),
                       reinterpret_cast<LPARAM>(apply));
    } else {
        m_component.Event(QXEV_RELOAD);
    }
    SetModified(m_component.Event(QXEV_QUERY_MODIFIED) != 0);
    return true;
}

void Console::SelectTarget(size_t index) {
    if (index == m_targets.CurrentIndex() || index >= m_targets.All().size())
        return;
    m_targets.SetCurrent(index);
    if (m_frame)
        m_frame->UpdateState();
    if (!m_page)
        return;
    // As on opening: the new target's settings may not be readable at all.
    if (!MayRead()) {
        DropPage();
        return;
    }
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

} // namespace qx::console

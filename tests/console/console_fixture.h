// Shared helpers of the console tests: a temporary environment (store, registry, profile,
// configuration), the console started in process, and store access.
#pragma once

#include <ConsoleApp.h>
#include <MainFrame.h>
#include <StoreSeed.h>

#include <QXCompM.h>

#include <windows.h>
#include <qx/display.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <strings.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A temporary folder holding everything the console and the component write, named by the
// environment for as long as the test runs.
class ConsoleEnvironment {
public:
    ConsoleEnvironment() {
        // mkdtemp writes the final name over the six X characters, so it needs a writable string
        // and not a literal.
        std::string tpl = (std::filesystem::temp_directory_path() / "qxcon-XXXXXX").string();
        m_folder = mkdtemp(tpl.data());
        // Only the path is named here; the store does not exist until something opens or writes
        // it.
        Set("QX_STORE", (m_folder / "store.db").string());
        Set("QX_MUTEX_DIR", (m_folder / "mutex").string());
        Set("QX_PROFILE_DIR", m_folder.string());
        Set("QX_REGISTRY", QXTEST_REGISTRY);
        // The file is not created either, so a console process started without its own --config
        // goes through a first run.
        Set("QX_CONSOLE_CONFIG", (m_folder / "console.ini").string());
        Set("QX_COMPONENT", QXTEST_COMPONENT);
        Set("QX_HOST", "TESTHOST");
        Set("QX_DOMAIN", "TESTDOM");
    }
    ~ConsoleEnvironment() {
        // Undone in reverse, so that a name set twice ends at its earliest value. Setting A to 1
        // and then to 2 saves the old value and then 1; walking forwards would leave 1 behind.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }
    const std::filesystem::path& Folder() const { return m_folder; }
    std::string Store() const { return (m_folder / "store.db").string(); }

private:
    void Set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        // An unset variable is saved as nullopt and not as an empty string, because the destructor
        // has to unset it again rather than set it to nothing.
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        setenv(name, value.c_str(), 1);
    }
    std::filesystem::path m_folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

class ConsoleFixture : public testing::Test {
protected:
    // Also right after a test has stopped its console itself: resetting an empty pointer does
    // nothing.
    void TearDown() override { StopConsole(); }

    // Ends the console as its process would, and forgets what its end left queued.
    void StopConsole() {
        // The console goes first, since its end is what queues the messages drained below.
        m_app.reset();
        // The closed frame posted WM_QUIT, which no loop of the test takes.
        MSG msg;
        // WM_QUIT is taken off the queue but not dispatched. Left there, it could end the message
        // loop of the next console started in the same test.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (msg.message != WM_QUIT)
                DispatchMessageA(&msg);
    }

    // The defaults with one remote machine added, its section seeded as adding it does.
    static qx::console::ConsoleConfig WithRemote() {
        qx::console::ConsoleConfig config = qx::console::ConsoleConfig::Defaults();
        config.remotes.push_back({"BRANCH01", "WORKGROUP"});
        std::string error;
        EXPECT_TRUE(qx::console::SeedSection(kRemote, error)) << error;
        return config;
    }

    // Starts a console in process on the environment's store; false when it cannot start.
    bool StartConsole(qx::console::ConsoleConfig config = WithRemote(),
                      qx::console::ConsoleOptions options = {}) {
        if (!options.language)
            options.language = qx::console::Language::English;
        m_app = std::make_unique<qx::console::ConsoleApp>(std::move(options), std::move(config));
        if (!m_app->InitInstance())
            return false;
        Pump();
        return true;
    }

    qx::console::Console& Con() { return *m_app->GetConsole(); }
    // Answers the next message box (or dialog) with the keys `answer` injects as soon as it
    // shows, from a timer of its modal loop, and keeps its text in g_boxText.
    void OnNextBox(void (*answer)()) {
        g_boxAnswer = answer;
        g_boxText.clear();
        SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
            HWND box = GetActiveWindow();
            qx::console::MainFrame* frame = Frame_();
            if (!box || (frame && box == frame->GetSafeHwnd()))
                return; // not shown yet
            KillTimer(nullptr, id);
            char text[1024] = "";
            for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                char cls[32] = "";
                GetClassNameA(c, cls, sizeof cls);
                if (strcasecmp(cls, "Static") == 0 && GetWindowTextA(c, text, sizeof text) > 0)
                    g_boxText += std::string(g_boxText.empty() ? "" : "\n") + text;
            }
            g_boxAnswer();
        });
    }
    static inline std::string g_boxText;
    qx::console::MainFrame& Frame() { return *Con().Frame(); }
    void Pump() {
        m_app->PumpPending();
        m_app->PumpPending();
    }

    // Injects a press and a release without pumping, so keys can be queued ahead of a message box
    // or dialog, whose own loop then takes them.
    static void Key(UINT vk) {
        qxInjectKey(vk, TRUE);
        qxInjectKey(vk, FALSE);
    }
    static void AltLetter(UINT letter) {
        // Alt stays down around the whole letter; released earlier, the letter would arrive as
        // plain input.
        qxInjectKey(VK_MENU, TRUE);
        Key(letter);
        qxInjectKey(VK_MENU, FALSE);
    }
    // Takes screen coordinates, as GetWindowRect and GetMenuItemRect return them.
    static void Click(POINT p) {
        qxInjectMouse(QX_MOUSE_MOVE, p.x, p.y, 0);
        qxInjectMouse(QX_MOUSE_LEFTDOWN, p.x, p.y, 0);
        qxInjectMouse(QX_MOUSE_LEFTUP, p.x, p.y, 0);
    }

    // ---- The store, as another party sees it

    static std::optional<uint32_t> ReadNumber(const std::string& path, const char* item) {
        // A store object of its own, apart from the console's, so the value comes from the store
        // and not from the page's state.
        CQxCompMan store;
        uint32_t value = 0, size = sizeof value;
        // The third argument is the item type, 1 for a number and 2 for text. Zero means success,
        // and any other result becomes nullopt.
        if (store.ReadItem(path.c_str(), item, 1, &value, &size) != 0)
            return std::nullopt;
        return value;
    }
    static std::optional<std::string> ReadText(const std::string& path, const char* item) {
        CQxCompMan store;
        char value[1024] = "";
        uint32_t size = sizeof value;
        if (store.ReadItem(path.c_str(), item, 2, value, &size) != 0)
            return std::nullopt;
        return std::string(value);
    }
    static bool WriteNumber(const std::string& path, const char* item, uint32_t value) {
        CQxCompMan store;
        return store.ChkUpdateItem(path.c_str(), item, 1, &value, sizeof value, nullptr, 0) == 0;
    }
    static bool WriteText(const std::string& path, const char* item, const std::string& value) {
        CQxCompMan store;
        // The terminating zero is stored too, so "abc" takes 4 bytes; ReadText builds its result
        // from a zero-terminated buffer.
        return store.ChkUpdateItem(path.c_str(), item, 2, value.c_str(),
                                   static_cast<uint32_t>(value.size() + 1), nullptr, 0) == 0;
    }

    static constexpr const char* kLocal = "Local:\\MailNotifier";
    // Matches the first remote machine of the default configuration, which is target index 1. A
    // test that starts with other machines needs another path.
    static constexpr const char* kRemote = "Windows:\\BRANCH01\\WORKGROUP\\MailNotifier";

    ConsoleEnvironment m_env;
    std::unique_ptr<qx::console::ConsoleApp> m_app;

private:
    static qx::console::MainFrame* Frame_() {
        return g_self && g_self->m_app ? g_self->m_app->GetConsole()->Frame() : nullptr;
    }
    static inline void (*g_boxAnswer)() = nullptr;
    static inline ConsoleFixture* g_self = nullptr;

protected:
    void SetUp() override { g_self = this; }
};

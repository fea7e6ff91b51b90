// The application object: its profile in an INI file, and message boxes captioned with its
// name and answered through injected input.
#include <afxwin.h>
#include <qx/display.h>

#include "afxtestres.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Tests the application object against a real profile file and real message boxes. Each test gets
// a fresh temporary directory and an application whose profile path points into it; the profile
// tests write through the application and compare the raw file text as well as the values read
// back. The message box test blocks inside AfxMessageBox, so BoxReader runs from a timer in the
// box's own loop, records what is shown and injects the key that closes it.
class AppTest : public testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so this must be a writable array and not a
        // pointer to a literal.
        char dir[] = "/tmp/afx-profile-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        // The directory "sub" is not created here, so the first write has to create it along with
        // the file.
        m_path = m_dir + "/sub/afx-test.ini";
        // Points into the buffer of m_path, which must therefore not be changed while the
        // application uses it.
        m_app.m_pszProfileName = m_path.c_str();
    }
    void TearDown() override {
        // rmdir removes only empty directories, so the files go first, then "sub", then its
        // parent. Files a test never created make unlink fail without harm.
        unlink(m_path.c_str());
        unlink((m_path + ".lock").c_str());
        rmdir((m_dir + "/sub").c_str());
        rmdir(m_dir.c_str());
    }
    std::string FileText() const {
        // Reads the bytes past the profile functions, so the tests see order and layout too. A
        // missing file gives an empty string.
        std::ifstream in(m_path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    CWinApp m_app{"afx-test"};
    std::string m_dir;
    std::string m_path;
};

TEST_F(AppTest, ProfileIsWrittenAndReadBack) {
    EXPECT_EQ(AfxGetApp(), &m_app);
    // Nothing has been written yet, so the defaults must come back. The integer is returned as
    // UINT, which is why -4 is compared after a cast.
    EXPECT_STREQ(m_app.GetProfileStringA("Settings", "Control", "none"), "none");
    EXPECT_EQ(m_app.GetProfileIntA("Settings", "Count", -4), static_cast<UINT>(-4));

    ASSERT_TRUE(m_app.WriteProfileStringA("Settings", "Control", "120,80,200,"));
    ASSERT_TRUE(m_app.WriteProfileInt("Settings", "Count", -17));
    ASSERT_TRUE(m_app.WriteProfileStringA("Other", "Name", "Központi Értesítő"));
    EXPECT_EQ(FileText(),
              "[Settings]\nControl=120,80,200,\nCount=-17\n[Other]\nName=Központi Értesítő\n");

    // Names compare without case; a fresh application object reads the same file.
    CWinApp reader("afx-reader");
    reader.m_pszProfileName = m_path.c_str();
    EXPECT_STREQ(reader.GetProfileStringA("settings", "CONTROL"), "120,80,200,");
    EXPECT_EQ(static_cast<int>(reader.GetProfileIntA("Settings", "Count", 0)), -17);
    EXPECT_STREQ(reader.GetProfileString("Other", "Name"), "Központi Értesítő");

    // Three kinds of change: a new value replaces the old one, a null value removes the entry, and
    // a null entry removes the whole section. Only one line of [Settings] is left.
    ASSERT_TRUE(m_app.WriteProfileStringA("Settings", "Control", "1,"));
    ASSERT_TRUE(m_app.WriteProfileStringA("Settings", "Count", nullptr));
    ASSERT_TRUE(m_app.WriteProfileStringA("Other", nullptr, nullptr));
    EXPECT_EQ(FileText(), "[Settings]\nControl=1,\n");
}

// Two processes changing one profile at once: each change is made on the other's latest file.
TEST_F(AppTest, ConcurrentWritersLoseNoEntry) {
    constexpr int kEntries = 40;
    // Both processes hold a copy of m_app with the same path, so they compete for one file. Their
    // entry names differ, child0 to child39 and parent0 to parent39, and all 80 must survive.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    const char* who = child == 0 ? "child" : "parent";
    for (int i = 0; i < kEntries; ++i) {
        const std::string entry = std::string(who) + std::to_string(i);
        // The child cannot report to the test runner, so it signals failure by its exit code. It
        // uses _exit so that it does not run the fixture's teardown, which would delete the
        // profile under the parent. A failed write in the parent shows up below as a missing
        // entry.
        if (!m_app.WriteProfileStringA("Settings", entry.c_str(), "1") && child == 0)
            _exit(1);
    }
    if (child == 0)
        _exit(0);
    int status = 0;
    // Wait for the child before reading, or its last entries might not be written yet.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const char* name : {"child", "parent"})
        for (int i = 0; i < kEntries; ++i)
            EXPECT_STREQ(m_app.GetProfileStringA("Settings", (name + std::to_string(i)).c_str()),
                         "1")
                << name << i;
}

// A save replaces the file whole and leaves it with the permissions its owner gave it.
TEST_F(AppTest, ProfileSaveKeepsTheFilesMode) {
    ASSERT_TRUE(m_app.WriteProfileStringA("Settings", "Control", "1,"));
    struct stat st {};
    ASSERT_EQ(stat(m_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u); // a new profile is the user's own
    ASSERT_EQ(chmod(m_path.c_str(), 0640), 0);
    ASSERT_TRUE(m_app.WriteProfileStringA("Settings", "Control", "2,"));
    ASSERT_EQ(stat(m_path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(FileText(), "[Settings]\nControl=2,\n");
}

TEST_F(AppTest, ProfileRefusesWhatItCannotStore) {
    // A known entry is stored first, so the final comparison shows that no refused call altered
    // the file.
    ASSERT_TRUE(m_app.WriteProfileStringA("Settings", "Control", "kept"));
    struct Case {
        LPCSTR section;
        LPCSTR entry;
        LPCSTR value;
    } refused[] = {
        {"Settings", "Control", "two\nlines"},
        {"Settings", "a=b", "x"},
        {"Set]tings", "Control", "x"},
        {"", "Control", "x"},
        {nullptr, "Control", "x"},
        {"Settings", "", "x"},
        // Names that would read back as something else.
        {"Settings", ";Control", "x"},
        {"Settings", "[Other", "x]"},
        {"Settings", "Control ", "x"},
        {" Settings", "Control", "x"},
    };
    for (const auto& c : refused)
        EXPECT_FALSE(m_app.WriteProfileStringA(c.section, c.entry, c.value))
            << (c.section ? c.section : "NULL") << "/" << (c.entry ? c.entry : "NULL");
    EXPECT_EQ(FileText(), "[Settings]\nControl=kept\n");
}

// Reads the message box that is up and answers it with a key, from inside its loop.
struct BoxReader {
    static std::string caption;
    static std::string texts;
    static UINT answerKey;
    // A timer callback gets no pointer of the caller's, so the answer key and the findings are
    // static. The timer is stopped first so that it fires once per box.
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        HWND hBox = GetActiveWindow();
        char buffer[256] = "";
        GetWindowTextA(hBox, buffer, sizeof buffer);
        caption = buffer;
        texts.clear();
        EnumChildWindows(
            hBox,
            [](HWND hChild, LPARAM) -> BOOL {
                char text[256] = "";
                GetWindowTextA(hChild, text, sizeof text);
                texts += std::string(text) + "|";
                return TRUE;
            },
            0);
        // Press and release, as a real key stroke would send them.
        qxInjectKey(answerKey, TRUE);
        qxInjectKey(answerKey, FALSE);
    }
};
std::string BoxReader::caption;
std::string BoxReader::texts;
UINT BoxReader::answerKey = VK_RETURN;

TEST_F(AppTest, MessageBoxesCarryTheAppNameAndTakeInjectedAnswers) {
    struct Case {
        UINT type;
        UINT key;
        int expected;
    } cases[] = {
        {MB_OK, VK_RETURN, IDOK},
        {MB_YESNO, VK_RETURN, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
        {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
    };
    for (const auto& c : cases) {
        BoxReader::answerKey = c.key;
        // Armed before the box opens, because AfxMessageBox does not return until the box is
        // answered.
        ASSERT_NE(SetTimer(nullptr, 0, 20, &BoxReader::OnTimer), 0u);
        EXPECT_EQ(AfxMessageBox("Are you sure?", c.type), c.expected) << c.type;
        EXPECT_EQ(BoxReader::caption, "afx-test");
        EXPECT_NE(BoxReader::texts.find("Are you sure?"), std::string::npos) << BoxReader::texts;
    }

    // The last case left VK_ESCAPE here. This box takes its text by resource id, so finding
    // "Hello, world" shows that the string was loaded.
    BoxReader::answerKey = VK_RETURN;
    ASSERT_NE(SetTimer(nullptr, 0, 20, &BoxReader::OnTimer), 0u);
    EXPECT_EQ(AfxMessageBox(IDS_TEST_HELLO, MB_OK), IDOK);
    EXPECT_NE(BoxReader::texts.find("Hello, world"), std::string::npos) << BoxReader::texts;
}

} // namespace

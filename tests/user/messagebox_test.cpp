// Message boxes answered from the keyboard in both user-interface languages, their default
// button, and their icons.
#include "user_fixture.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace {

// Puts up real message boxes and checks which button answers, how they look, and what they sound.
// MessageBoxA blocks until the box is answered, so a test first starts a thread timer, whose
// callback runs inside the box's own message loop, stops the timer, looks at the box or injects
// keys, and leaves the box to take those keys afterwards. A TIMERPROC has no parameter for test
// data, so file-level globals carry it: the test fills g_strokes, g_icon or g_held before the box
// opens and reads g_shown, g_parts, g_markPixels or g_beeps once it has closed.
constexpr LANGID kHungarian = 0x040E;

// One key or character typed into a box: a virtual key, Alt with a key, or UTF-8 text.
struct Stroke {
    // Ignored when text is set; the text case below passes 0.
    UINT vk;
    bool alt = false;
    const char* text = nullptr;
};

// The strokes all go into a single box, in order, and expected is the id MessageBoxA returns for
// it.
struct AnswerCase {
    const char* name;
    UINT type;
    LANGID language;
    std::vector<Stroke> strokes;
    int expected;
};

std::vector<Stroke> g_strokes;

void CALLBACK TypeStrokes(HWND, UINT, UINT_PTR id, DWORD) {
    // A timer repeats until killed, so it is stopped first; otherwise the strokes could be typed a
    // second time.
    KillTimer(nullptr, id);
    for (const Stroke& s : g_strokes) {
        if (s.text) {
            qxInjectText(s.text);
            continue;
        }
        // Alt goes down before the key and comes up after it, so that the key arrives as an Alt
        // combination.
        if (s.alt)
            qxInjectKey(VK_MENU, TRUE);
        UserFixture::Key(s.vk);
        if (s.alt)
            qxInjectKey(VK_MENU, FALSE);
    }
}

// What a box showed when it came up: its buttons' captions, which had the focus and which
// looked like the default.
struct Shown {
    std::vector<std::string> labels;
    int focus = 0;
    // A list rather than one id, so that two default-looking buttons, or none, fail the
    // comparison.
    std::vector<int> defaultLooking;
    bool painted = false;
};

Shown g_shown;

void CALLBACK LookAndClose(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND box = GetActiveWindow();
    // Starts from empty, since labels and defaultLooking are appended to and would otherwise keep
    // the previous box's buttons.
    g_shown = Shown{};
    for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        // Children that do not report themselves as buttons, such as the text, are passed over, so
        // labels holds button captions in sibling order.
        if (!(SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON))
            continue;
        char text[64] = {};
        GetWindowTextA(c, text, sizeof text);
        g_shown.labels.push_back(text);
        // The button kind is a value in the low style bits, so it is masked out before comparing;
        // other bits such as WS_CHILD would spoil a plain comparison.
        if ((GetWindowLongA(c, GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
            g_shown.defaultLooking.push_back(GetDlgCtrlID(c));
    }
    g_shown.focus = GetDlgCtrlID(GetFocus());
    // Enter is queued after the look is taken. It presses the default button, so the box's result
    // also tells which button that was.
    UserFixture::Key(VK_RETURN);
}

} // namespace

class MessageBoxTest : public UserFixture {
protected:
    void SetUp() override {
        UserFixture::SetUp();
        m_owner = Top(0, 0, 700, 500);
    }
    void TearDown() override {
        // The language belongs to the thread and would outlast a test that ended early.
        SetThreadUILanguage(0);
        UserFixture::TearDown();
    }

    // Opens one box in the given language and returns the id of the button that answered. The
    // language is set before the box is made, as its captions depend on it, and the timer is
    // started before MessageBoxA because nothing after that call runs until the box closes. The
    // answer callback must therefore both kill its timer and end the box.
    int Ask(UINT type, LANGID language, TIMERPROC answer) {
        SetThreadUILanguage(language);
        SetTimer(nullptr, 0, 10, answer);
        const int result = MessageBoxA(m_owner, "Do you want to save the changes?", "Q", type);
        SetThreadUILanguage(0);
        return result;
    }

    HWND m_owner = nullptr;
};

TEST_F(MessageBoxTest, KeysAnswerEveryButtonSet) {
    const Stroke esc{VK_ESCAPE}, enter{VK_RETURN};
    // Where a key should do nothing, a second key with a different result follows it. On Yes/No,
    // Escape and then N must give IDNO; had Escape closed the box, some other id would come back.
    // Likewise Y and then N in Hungarian would return IDYES if Y still counted. The accented case
    // types a small letter against a caption that begins with the capital.
    const AnswerCase cases[] = {
        {"Y answers Yes", MB_YESNO, 0x0409, {{'Y'}}, IDYES},
        {"N answers No", MB_YESNO, 0x0409, {{'N'}}, IDNO},
        {"Alt+N answers No", MB_YESNO, 0x0409, {{'N', true}}, IDNO},
        {"Alt+Y answers Yes", MB_YESNOCANCEL, 0x0409, {{'Y', true}}, IDYES},
        {"Escape does nothing on Yes/No", MB_YESNO, 0x0409, {esc, {'N'}}, IDNO},
        {"Escape cancels Yes/No/Cancel", MB_YESNOCANCEL, 0x0409, {esc}, IDCANCEL},
        {"Escape cancels OK/Cancel", MB_OKCANCEL, 0x0409, {esc}, IDCANCEL},
        {"Escape answers OK alone", MB_OK, 0x0409, {esc}, IDOK},
        {"Escape does nothing on Abort/Retry/Ignore",
         MB_ABORTRETRYIGNORE,
         0x0409,
         {esc, {'I'}},
         IDIGNORE},
        {"R retries", MB_RETRYCANCEL, 0x0409, {{'R'}}, IDRETRY},
        {"C continues", MB_CANCELTRYCONTINUE, 0x0409, {{'C'}}, IDCONTINUE},
        {"Enter picks the first button", MB_YESNOCANCEL, 0x0409, {enter}, IDYES},
        {"Enter picks the third by MB_DEFBUTTON3",
         MB_YESNOCANCEL | MB_DEFBUTTON3,
         0x0409,
         {enter},
         IDCANCEL},
        {"I answers Igen", MB_YESNO, kHungarian, {{'I'}}, IDYES},
        {"N answers Nem", MB_YESNO, kHungarian, {{'N'}}, IDNO},
        {"Alt+I answers Igen", MB_YESNOCANCEL, kHungarian, {{'I', true}}, IDYES},
        {"Y is no Hungarian letter", MB_YESNO, kHungarian, {{'Y'}, {'N'}}, IDNO},
        {"an accented letter: \xc3\x9ajra",
         MB_RETRYCANCEL,
         kHungarian,
         {{0, false, "\xc3\xba"}},
         IDRETRY},
        {"Escape answers M\xc3\xa9gse", MB_YESNOCANCEL, kHungarian, {esc}, IDCANCEL},
    };
    for (const AnswerCase& c : cases) {
        g_strokes = c.strokes;
        EXPECT_EQ(Ask(c.type, c.language, TypeStrokes), c.expected) << c.name;
    }
}

TEST_F(MessageBoxTest, TheDefaultButtonHasTheFocusAndTheLookInTheUserLanguage) {
    struct DefaultCase {
        UINT type;
        LANGID language;
        std::vector<std::string> labels;
        // Also the expected result of the box and the sole default-looking button.
        int focus;
    };
    // The last case asks for a third default button in a box that has two, and the first one, Yes,
    // is expected to take its place.
    const DefaultCase cases[] = {
        {MB_YESNOCANCEL, 0x0409, {"&Yes", "&No", "Cancel"}, IDYES},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, 0x0409, {"&Yes", "&No", "Cancel"}, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, kHungarian, {"&Igen", "&Nem", "M\xc3\xa9gse"}, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, kHungarian, {"OK", "M\xc3\xa9gse"}, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON3, 0x0409, {"&Yes", "&No"}, IDYES},
    };
    for (const DefaultCase& c : cases) {
        EXPECT_EQ(Ask(c.type, c.language, LookAndClose), c.focus);
        EXPECT_EQ(g_shown.labels, c.labels);
        EXPECT_EQ(g_shown.focus, c.focus);
        EXPECT_EQ(g_shown.defaultLooking, std::vector<int>{c.focus});
    }
}

namespace {

struct IconCase {
    UINT type;
    const char* file;
    COLORREF mark; // a colour the icon is drawn in
};

IconCase g_icon;
int g_markPixels;
bool g_rendered;

void CALLBACK RenderAndClose(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND box = GetActiveWindow();
    // Paints whatever is still pending now, so that the pixels counted below are the finished box
    // and not what lay there before.
    UpdateWindow(box);
    // The picture goes to the build directory if the environment names one, otherwise to the test
    // framework's temporary directory.
    const char* dir = getenv("QX_BUILD_DIR");
    const std::string path =
        std::string(dir ? dir : testing::TempDir().c_str()) + "/" + g_icon.file;
    g_rendered = qxRenderWindowPng(box, path.c_str()) != FALSE;
    POINT origin{0, 0};
    ClientToScreen(box, &origin);
    g_markPixels = 0;
    // Pixel takes screen coordinates, so the client origin is added. The square scanned covers
    // client positions 8 to 47 both ways, 1600 pixels, and each one of exactly the mark colour
    // adds one.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            g_markPixels += UserFixture::Pixel(origin.x + 8 + x, origin.y + 8 + y) ==
                            UserFixture::Rgb(g_icon.mark);
    UserFixture::Key(VK_RETURN);
}

} // namespace

TEST_F(MessageBoxTest, TheStyleNamesTheIconBesideTheText) {
    // The plain box looks for the same blue as the question and information icons, so an icon
    // drawn there by mistake in that colour would be counted.
    const IconCase cases[] = {
        {MB_YESNO | MB_ICONQUESTION, "messagebox_question_hu.png", RGB(0, 0, 224)},
        {MB_OK | MB_ICONEXCLAMATION, "messagebox_exclamation.png", RGB(255, 224, 0)},
        {MB_OK | MB_ICONINFORMATION, "messagebox_information.png", RGB(0, 0, 224)},
        {MB_OKCANCEL | MB_ICONSTOP, "messagebox_stop.png", RGB(224, 0, 0)},
        {MB_OK, "messagebox_plain.png", RGB(0, 0, 224)},
    };
    for (const IconCase& c : cases) {
        g_icon = c;
        // Cleared for each case, so that an earlier success cannot stand in for this one.
        g_rendered = false;
        Ask(c.type, c.type & MB_ICONQUESTION ? kHungarian : 0x0409, RenderAndClose);
        EXPECT_TRUE(g_rendered) << c.file;
        // The icon kind is a value within MB_ICONMASK; zero there means no icon was asked for.
        if (c.type & MB_ICONMASK)
            EXPECT_GT(g_markPixels, 20) << c.file;
        else
            EXPECT_EQ(g_markPixels, 0) << c.file << ": a box without an icon style shows none";
    }
}

namespace {

// What a box is made of: its caption and its icon static (id 20).
struct Parts {
    std::string caption;
    bool hasIcon = false;
    std::string iconClass;
    DWORD iconType = 0;
    HICON icon = nullptr;
};

Parts g_parts;

void CALLBACK ReadPartsAndClose(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    HWND box = GetActiveWindow();
    // Without the reset, a box with no icon would still show the hasIcon of the box before it.
    g_parts = Parts{};
    char text[64] = {};
    GetWindowTextA(box, text, sizeof text);
    g_parts.caption = text;
    if (HWND icon = GetDlgItem(box, 20)) {
        g_parts.hasIcon = true;
        char cls[32] = {};
        GetClassNameA(icon, cls, sizeof cls);
        g_parts.iconClass = cls;
        // SS_ICON is a value in the type bits, not a flag, so the other style bits are stripped
        // before it is compared.
        g_parts.iconType = static_cast<DWORD>(GetWindowLongA(icon, GWL_STYLE)) & SS_TYPEMASK;
        g_parts.icon = reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0));
    }
    UserFixture::Key(VK_RETURN);
}

} // namespace

// The icon is an SS_ICON static with id 20, there only when the style names an icon; a box
// given no caption is captioned with the language's word for error.
TEST_F(MessageBoxTest, TheIconIsAStaticChildAndTheDefaultCaptionIsTheLanguages) {
    struct Case {
        UINT type;
        LANGID language;
        const char* caption; // null: no caption given
        const char* shown;
        LPCSTR icon; // null: no icon static
    } cases[] = {
        {MB_OK | MB_ICONEXCLAMATION, 0x0409, nullptr, "Error", IDI_EXCLAMATION},
        {MB_YESNO | MB_ICONQUESTION, kHungarian, nullptr, "Hiba", IDI_QUESTION},
        {MB_OK | MB_ICONSTOP, 0x0409, "Q", "Q", IDI_HAND},
        {MB_OK | MB_ICONINFORMATION, kHungarian, "K", "K", IDI_ASTERISK},
        {MB_OKCANCEL, kHungarian, nullptr, "Hiba", nullptr},
    };
    for (const Case& c : cases) {
        // Ask is not used here because it gives a fixed caption, while these cases need a null
        // one.
        SetThreadUILanguage(c.language);
        SetTimer(nullptr, 0, 10, ReadPartsAndClose);
        MessageBoxA(m_owner, "Text", c.caption, c.type);
        SetThreadUILanguage(0);
        EXPECT_EQ(g_parts.caption, c.shown) << c.type;
        EXPECT_EQ(g_parts.hasIcon, c.icon != nullptr) << c.type;
        if (c.icon) {
            EXPECT_EQ(g_parts.iconClass, "Static") << c.type;
            EXPECT_EQ(g_parts.iconType, DWORD(SS_ICON)) << c.type;
            // Handles are compared, not pictures: the static must hold the very icon that
            // LoadIconA answers for the system id.
            EXPECT_EQ(g_parts.icon, LoadIconA(nullptr, c.icon)) << c.type;
        }
    }
}

namespace {

std::vector<UINT> g_beeps;

void CALLBACK RecordBeep(void*, UINT type) {
    g_beeps.push_back(type);
}

void CALLBACK PressEnter(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    UserFixture::Key(VK_RETURN);
}

} // namespace

TEST_F(MessageBoxTest, BeepsReachTheDisplayOrFail) {
    g_beeps.clear();
    qxSetBeepSink(RecordBeep, nullptr);
    EXPECT_TRUE(MessageBeep(MB_ICONHAND));
    Ask(MB_YESNO | MB_ICONQUESTION, 0x0409, PressEnter);
    Ask(MB_OK, 0x0409, PressEnter);
    // Only the icon part of a box's style is sounded: MB_YESNO with MB_ICONQUESTION is recorded as
    // MB_ICONQUESTION, the button bits dropped.
    EXPECT_EQ(g_beeps, (std::vector<UINT>{MB_ICONHAND, MB_ICONQUESTION, MB_OK}))
        << "a box sounds its kind as it comes up";
    // The sink is taken away for the failure check below and so that later tests do not record
    // into g_beeps.
    qxSetBeepSink(nullptr, nullptr);
    // The failure is expected only when standard error is not a terminal, so on a terminal this
    // part is skipped.
    if (!isatty(STDERR_FILENO)) {
        SetLastError(0);
        EXPECT_FALSE(MessageBeep(MB_OK)) << "nowhere to sound it";
        EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
    }
}

namespace {

// A key that answers one box, held down: its press comes while the first box waits, its repeat
// and its release while the next one does.
struct HeldKey {
    UINT vk;
    bool endsOnRelease; // a button pressed by the key clicks when it is let go
};

HeldKey g_held;

// Escape, Enter and a letter answer on the press, so only the press is sent and the key stays down
// when the box closes. Space clicks on release, so its press, repeat and release all go to this
// first box.
void CALLBACK PressHeldKey(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    qxInjectKey(g_held.vk, TRUE);
    if (g_held.endsOnRelease) {
        qxInjectKey(g_held.vk, TRUE); // the key repeats while held
        qxInjectKey(g_held.vk, FALSE);
    }
}

// For a key still down from the first box, the press injected here is a repeat, followed by its
// release. N then gives the second box an answer of its own.
void CALLBACK RepeatReleaseThenAnswerNo(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    if (!g_held.endsOnRelease) {
        qxInjectKey(g_held.vk, TRUE);
        qxInjectKey(g_held.vk, FALSE);
    }
    UserFixture::Key('N');
}

void CALLBACK PressAgain(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    UserFixture::Key(g_held.vk);
}

} // namespace

// The rest of a keystroke that answered one box (its repeats while held, its release) does
// nothing in the box asked next, which waits for its own answer; a new press of the same key
// answers as before.
TEST_F(MessageBoxTest, AKeyThatAnsweredOneBoxNeverActsInTheNext) {
    struct Case {
        const char* name;
        HeldKey key;
        // Never IDNO, the second box's proper answer, so a leftover keystroke that acted there
        // would show as a different result.
        int expected;
    } cases[] = {
        {"Escape", {VK_ESCAPE, false}, IDCANCEL},
        {"Enter on the default button", {VK_RETURN, false}, IDYES},
        {"Space on the focused button", {VK_SPACE, true}, IDYES},
        {"the letter of a button", {'Y', false}, IDYES},
    };
    for (const Case& c : cases) {
        g_held = c.key;
        EXPECT_EQ(Ask(MB_YESNOCANCEL, 0x0409, PressHeldKey), c.expected) << c.name;
        SetThreadUILanguage(0x0409);
        // The id is kept, unlike in Ask, because a second box closed too early would leave this
        // timer running to fire in the third. When the callback has already run, the KillTimer
        // after the box finds nothing to stop.
        const UINT_PTR timer = SetTimer(nullptr, 0, 10, RepeatReleaseThenAnswerNo);
        const int second =
            MessageBoxA(m_owner, "Do you want to try it again?", "Q", MB_YESNOCANCEL);
        KillTimer(nullptr, timer);
        EXPECT_EQ(second, IDNO) << c.name;
        EXPECT_EQ(Ask(MB_YESNOCANCEL, 0x0409, PressAgain), c.expected)
            << c.name << ", pressed again";
    }
}

// Shared helpers of the window manager tests: a recording window class, pumping, templates.
#pragma once

#include <windows.h>
#include <qx/display.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// One message a recording window received.
struct Seen {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Windows of class "UserTest" log every message, and a test may answer messages itself
// through `Hook()` (return true to answer with `result`).
class UserFixture : public testing::Test {
public:
    using HookFn = std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT& result)>;

    void SetUp() override {
        static const bool registered = [] {
            WNDCLASSA wc{};
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = Proc;
            wc.lpszClassName = "UserTest";
            wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
            return RegisterClassA(&wc) != 0;
        }();
        ASSERT_TRUE(registered);
        Log().clear();
        Hook() = nullptr;
    }

    void TearDown() override {
        Hook() = nullptr;
        for (HWND h : m_windows)
            if (IsWindow(h))
                DestroyWindow(h);
        Pump();
        Log().clear();
    }

public:
    static HWND Child(HWND parent, int id, int x, int y, int cx, int cy,
                      DWORD style = WS_CHILD | WS_VISIBLE, DWORD ex = 0) {
        HWND h =
            CreateWindowExA(ex, "UserTest", "child", style, x, y, cx, cy, parent,
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        return h;
    }

    static void Pump() { qxPumpMessages(); }

    // Pumps through the dialog manager of `dlg`, as a modeless dialog's loop does.
    static void PumpDialog(HWND dlg) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessageA(dlg, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        qxFlushDisplay();
    }

    static void Key(UINT vk) {
        qxInjectKey(vk, TRUE);
        qxInjectKey(vk, FALSE);
    }

    static void Click(int x, int y) {
        qxInjectMouse(QX_MOUSE_MOVE, x, y, 0);
        qxInjectMouse(QX_MOUSE_LEFTDOWN, x, y, 0);
        qxInjectMouse(QX_MOUSE_LEFTUP, x, y, 0);
    }

    // The centre of a window on the screen.
    static POINT Centre(HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    static std::vector<Seen>& Log() {
        static std::vector<Seen> log;
        return log;
    }

    static HookFn& Hook() {
        static HookFn hook;
        return hook;
    }

    // The messages of `hwnd` (any window when NULL) among `wanted`, in order.
    static std::vector<UINT> Messages(HWND hwnd, std::initializer_list<UINT> wanted) {
        std::vector<UINT> out;
        for (const Seen& s : Log())
            if ((!hwnd || s.hwnd == hwnd) &&
                std::find(wanted.begin(), wanted.end(), s.message) != wanted.end())
                out.push_back(s.message);
        return out;
    }

    // The screen pixel at (x, y), 0x00RRGGBB.
    static uint32_t Pixel(int x, int y) {
        const QXSURFACE* s = qxGetScreenSurface();
        return s->pixels[y * s->stride + x];
    }

    static uint32_t Rgb(COLORREF c) {
        return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
    }

protected:
    HWND Top(int x, int y, int cx, int cy, DWORD style = WS_POPUP | WS_VISIBLE, DWORD ex = 0) {
        HWND h = CreateWindowExA(ex, "UserTest", "top", style, x, y, cx, cy, nullptr, nullptr,
                                 nullptr, nullptr);
        EXPECT_NE(h, nullptr);
        m_windows.push_back(h);
        return h;
    }

    std::vector<HWND> m_windows;

private:
    static LRESULT CALLBACK Proc(HWND h, UINT m, WPARAM w, LPARAM l) {
        {
            // Windows of other threads log too.
            static std::mutex mutex;
            std::lock_guard lock(mutex);
            Log().push_back(Seen{h, m, w, l});
        }
        LRESULT result = 0;
        if (Hook() && Hook()(h, m, w, l, result))
            return result;
        return DefWindowProcA(h, m, w, l);
    }
};

// Builds a plain dialog template in memory, as the resource compiler lays it out.
class TemplateBuilder {
public:
    TemplateBuilder(DWORD style, short cx, short cy, const char* face = "MS Sans Serif",
                    WORD points = 8) {
        Dword(style);
        Dword(0);
        m_countAt = m_words.size();
        Word(0);
        Word(0);
        Word(0);
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(0); // menu
        Word(0); // class
        Word(0); // title
        if (style & DS_SETFONT) {
            Word(points);
            Text(face);
        }
    }

    // `atom` is a predefined class: 0x80 button, 0x81 edit, 0x82 static, 0x85 combo box.
    TemplateBuilder& Item(DWORD style, short x, short y, short cx, short cy, WORD id, WORD atom,
                          const char* text) {
        while (m_words.size() % 2)
            Word(0);
        Dword(style);
        Dword(0);
        Word(static_cast<WORD>(x));
        Word(static_cast<WORD>(y));
        Word(static_cast<WORD>(cx));
        Word(static_cast<WORD>(cy));
        Word(id);
        Word(0xFFFF);
        Word(atom);
        Text(text);
        Word(0);
        m_words[m_countAt]++;
        return *this;
    }

    const DLGTEMPLATE* Get() const { return reinterpret_cast<const DLGTEMPLATE*>(m_words.data()); }

private:
    void Word(WORD w) { m_words.push_back(w); }
    void Dword(DWORD d) {
        Word(LOWORD(d));
        Word(HIWORD(d));
    }
    void Text(const char* s) {
        for (; *s; ++s)
            Word(static_cast<unsigned char>(*s));
        Word(0);
    }
    std::vector<WORD> m_words;
    size_t m_countAt = 0;
};

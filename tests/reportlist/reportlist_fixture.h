// A report list in a top-level window, with an application object whose profile lies in a
// temporary folder, and helpers to read rows, click the header and read the screen.
#pragma once

#include <CQXReportList.h>
#include <afxwin.h>
#include <qx/display.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

// The one application object of the test program; each test gives it a profile of its own.
inline CWinApp& TestApp() {
    static CWinApp app("reportlist-test");
    return app;
}

// A host window that records the code of every WM_NOTIFY that reaches it.
class CNotifyLog : public CWnd {
public:
    std::vector<int> m_codes;

protected:
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        m_codes.push_back(static_cast<int>(reinterpret_cast<NMHDR*>(lParam)->code));
        return CWnd::OnNotify(wParam, lParam, pResult);
    }
};

class ReportListFixture : public testing::Test {
protected:
    static constexpr UINT kListId = 4000;

    void SetUp() override {
        char dir[] = "/tmp/reportlist-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        m_dir = dir;
        m_profile = m_dir + "/reportlist.ini";
        TestApp().m_pszProfileName = m_profile.c_str();
        ASSERT_TRUE(m_parent.CreateEx(0, nullptr, "report list host",
                                      WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 500, 320,
                                      nullptr, nullptr));
    }

    void TearDown() override {
        m_parent.DestroyWindow();
        Pump();
        AfxDeleteTempMaps();
        TestApp().m_pszProfileName = nullptr;
        unlink(m_profile.c_str());
        unlink((m_profile + ".lock").c_str());
        rmdir(m_dir.c_str());
    }

    // Creates `list` with the given columns (name, width) in the host window.
    void MakeList(CQXReportList& list, const std::vector<std::pair<const char*, int>>& columns,
                  DWORD style = LVS_REPORT) {
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | style, CRect(10, 10, 470, 300), &m_parent,
                                kListId));
        for (size_t c = 0; c < columns.size(); ++c)
            ASSERT_EQ(list.InsertColumn(static_cast<int>(c), columns[c].first, LVCFMT_LEFT,
                                        columns[c].second),
                      static_cast<int>(c));
    }

    // Appends a row with a text in each column and item data `data`.
    static void AddRow(CQXReportList& list, const std::vector<std::string>& texts, LPARAM data,
                       int image = 0) {
        const int row = list.InsertItem(LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE, list.GetItemCount(),
                                        texts[0].c_str(), 0, 0, image, data);
        ASSERT_GE(row, 0);
        for (size_t c = 1; c < texts.size(); ++c)
            ASSERT_TRUE(list.SetItemText(row, static_cast<int>(c), texts[c].c_str()));
    }

    // The texts of column `column`, top to bottom.
    static std::vector<std::string> Column(const CQXReportList& list, int column) {
        std::vector<std::string> out;
        for (int row = 0; row < list.GetItemCount(); ++row)
            out.emplace_back(static_cast<LPCSTR>(list.GetItemText(row, column)));
        return out;
    }

    // The item data of each row, top to bottom.
    static std::vector<LPARAM> Data(const CQXReportList& list) {
        std::vector<LPARAM> out;
        for (int row = 0; row < list.GetItemCount(); ++row)
            out.push_back(static_cast<LPARAM>(list.GetItemData(row)));
        return out;
    }

    static HWND HeaderOf(const CQXReportList& list) {
        return reinterpret_cast<HWND>(list.SendMessage(LVM_GETHEADER));
    }

    static void Pump() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }

    // Presses and releases mouse button `down`/`up` at client point (x, y) of `hwnd`.
    static void Click(HWND hwnd, int x, int y, UINT down = QX_MOUSE_LEFTDOWN,
                      UINT up = QX_MOUSE_LEFTUP) {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        qxInjectMouse(QX_MOUSE_MOVE, pt.x, pt.y, 0);
        qxInjectMouse(down, pt.x, pt.y, 0);
        qxInjectMouse(up, pt.x, pt.y, 0);
        Pump();
    }

    // The screen pixel at client point (x, y) of `hwnd`, as a COLORREF.
    static COLORREF ScreenPixel(HWND hwnd, int x, int y) {
        POINT pt{x, y};
        ClientToScreen(hwnd, &pt);
        const RECT area{pt.x, pt.y, pt.x + 1, pt.y + 1};
        uint32_t pixel = 0;
        EXPECT_TRUE(qxCopyScreen(&area, &pixel, 1));
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }

    std::string m_dir;
    std::string m_profile;
    CNotifyLog m_parent;
};

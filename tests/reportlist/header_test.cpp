// The flat header inside a report list, checked on the screen: its font, the frame and the
// separators over the standard drawing, and the sort column with its direction mark.
#include "reportlist_fixture.h"

#include <CQXColumnHeader.h>

namespace {

class FlatHeaderTest : public ReportListFixture {
protected:
    void SetUp() override {
        ReportListFixture::SetUp();
        MakeList(m_list, {{"Name", 100}, {"Size", 60}});
        m_header = HeaderOf(m_list);
        ASSERT_NE(m_header, nullptr);
        m_list.UpdateWindow();
        Pump();
    }

    // A row of pixels of the header's middle line, from x0 to x1 (inclusive).
    std::vector<COLORREF> Line(int x0, int x1, int y) const {
        std::vector<COLORREF> out;
        for (int x = x0; x <= x1; ++x)
            out.push_back(ScreenPixel(m_header, x, y));
        return out;
    }

    int HeaderHeight() const {
        CRect rc;
        ::GetClientRect(m_header, &rc);
        return rc.Height();
    }

    static LOGFONTA FontOf(HWND hwnd) {
        LOGFONTA lf{};
        auto font = reinterpret_cast<HFONT>(::SendMessageA(hwnd, WM_GETFONT, 0, 0));
        EXPECT_NE(font, nullptr);
        EXPECT_EQ(::GetObjectA(font, sizeof lf, &lf), static_cast<int>(sizeof lf));
        return lf;
    }

    const COLORREF m_face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF m_shadow = ::GetSysColor(COLOR_BTNSHADOW);
    const COLORREF m_highlight = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    CQXReportList m_list;
    HWND m_header = nullptr;
};

TEST_F(FlatHeaderTest, FontIsTheMessageFontBoldOrNormal) {
    NONCLIENTMETRICSA ncm{};
    ncm.cbSize = sizeof ncm;
    ASSERT_TRUE(::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    // The list's set-up makes it bold.
    LOGFONTA lf = FontOf(m_header);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_STREQ(lf.lfFaceName, ncm.lfMessageFont.lfFaceName);
    EXPECT_EQ(lf.lfHeight, ncm.lfMessageFont.lfHeight);

    auto* pHeader = static_cast<CQXColumnHeader*>(CWnd::FromHandlePermanent(m_header));
    ASSERT_NE(pHeader, nullptr);
    pHeader->SetHeaderFont(FALSE);
    lf = FontOf(m_header);
    EXPECT_EQ(lf.lfWeight, 400);
    EXPECT_STREQ(lf.lfFaceName, ncm.lfMessageFont.lfFaceName);
    EXPECT_EQ(lf.lfHeight, ncm.lfMessageFont.lfHeight);
}

TEST_F(FlatHeaderTest, SeparatorsAndFrameAreDrawnFlat) {
    const int y = HeaderHeight() / 2;
    const auto f = m_face, s = m_shadow, h = m_highlight;
    EXPECT_EQ(Line(98, 101, y), (std::vector<COLORREF>{f, f, s, h}));
    EXPECT_EQ(Line(158, 161, y), (std::vector<COLORREF>{f, f, s, h}));
    // The outer ring is highlight at the top and left, shadow at the bottom; the ring inside it
    // is face.
    EXPECT_EQ(ScreenPixel(m_header, 50, 0), h);
    EXPECT_EQ(ScreenPixel(m_header, 0, y), h);
    EXPECT_EQ(ScreenPixel(m_header, 50, HeaderHeight() - 1), s);
    EXPECT_EQ(ScreenPixel(m_header, 50, 1), f);
    EXPECT_EQ(ScreenPixel(m_header, 50, HeaderHeight() - 2), f);
    // The separator lines stop two pixels short of the top and bottom.
    EXPECT_EQ(ScreenPixel(m_header, 100, 1), f);
    EXPECT_EQ(ScreenPixel(m_header, 100, 2), s);
    EXPECT_EQ(ScreenPixel(m_header, 100, HeaderHeight() - 3), s);
    EXPECT_EQ(ScreenPixel(m_header, 100, HeaderHeight() - 2), f);
}

TEST_F(FlatHeaderTest, SortColumnShowsItsDirection) {
    AddRow(m_list, {"b", "1"}, 0);
    AddRow(m_list, {"a", "2"}, 1);
    // The mark sits at the item's right, a margin in: rows of 2, 4, 6, 8 pixels pointing up
    // for ascending, the other way round for descending.
    const int markLeft = 100 - 6 - 8;
    const int markTop = (HeaderHeight() - 4) / 2;
    for (BOOL bAscending : {TRUE, FALSE}) {
        Click(m_header, 40, HeaderHeight() / 2);
        ASSERT_EQ(m_list.IsSortAscending(), bAscending);
        Pump();
        const int wideRow = bAscending ? markTop + 3 : markTop;
        const int narrowRow = bAscending ? markTop : markTop + 3;
        EXPECT_EQ(Line(markLeft - 1, markLeft + 8, wideRow),
                  (std::vector<COLORREF>{m_face, m_shadow, m_shadow, m_shadow, m_shadow, m_shadow,
                                         m_shadow, m_shadow, m_shadow, m_face}))
            << bAscending;
        EXPECT_EQ(Line(markLeft + 2, markLeft + 5, narrowRow),
                  (std::vector<COLORREF>{m_face, m_shadow, m_shadow, m_face}))
            << bAscending;
        // The item's text is still drawn, in the button text colour.
        bool textSeen = false;
        for (int x = 6; x < markLeft && !textSeen; ++x)
            for (int y = 2; y < HeaderHeight() - 2 && !textSeen; ++y)
                textSeen = ScreenPixel(m_header, x, y) == ::GetSysColor(COLOR_BTNTEXT);
        EXPECT_TRUE(textSeen) << bAscending;
    }
    // The other item is drawn as the standard header draws it: no mark.
    EXPECT_EQ(ScreenPixel(m_header, 160 - 6 - 8 + 3, markTop + 3), m_face);
    // A picture for a person, in the build folder.
    const char* dir = std::getenv("QX_BUILD_DIR");
    const std::string path =
        std::string(dir ? dir : testing::TempDir().c_str()) + "/reportlist_header.png";
    EXPECT_TRUE(qxRenderWindowPng(m_list.m_hWnd, path.c_str()));
}

TEST_F(FlatHeaderTest, MarkingAnItemWithABitmapLeavesItAlone) {
    auto* pHeader = static_cast<CQXColumnHeader*>(CWnd::FromHandlePermanent(m_header));
    ASSERT_NE(pHeader, nullptr);
    HBITMAP bitmap = ::CreateBitmap(8, 8, 1, 32, nullptr);
    HDITEMA item{};
    item.mask = HDI_FORMAT | HDI_BITMAP;
    item.fmt = HDF_STRING | HDF_BITMAP;
    item.hbm = bitmap;
    ASSERT_TRUE(::SendMessageA(m_header, HDM_SETITEMA, 1, reinterpret_cast<LPARAM>(&item)));

    EXPECT_EQ(pHeader->MarkSortColumn(0, TRUE), -1);
    EXPECT_EQ(pHeader->MarkSortColumn(1, FALSE), 0);
    EXPECT_EQ(pHeader->MarkSortColumn(1, TRUE), 1);
    HDITEMA read{};
    read.mask = HDI_FORMAT;
    ::SendMessageA(m_header, HDM_GETITEMA, 1, reinterpret_cast<LPARAM>(&read));
    EXPECT_EQ(read.fmt, HDF_STRING | HDF_BITMAP);
    // Item 0 stays owner-drawn after another column was marked.
    ::SendMessageA(m_header, HDM_GETITEMA, 0, reinterpret_cast<LPARAM>(&read));
    EXPECT_TRUE(read.fmt & HDF_OWNERDRAW);
    ::DeleteObject(bitmap);
}

TEST_F(FlatHeaderTest, AHeaderWithoutItemsHasTheFrameAndTheRightEdge) {
    CQXReportList empty;
    ASSERT_TRUE(empty.Create(WS_CHILD | WS_VISIBLE | LVS_REPORT, CRect(10, 200, 210, 300),
                             &m_parent, kListId + 1));
    empty.UpdateWindow();
    Pump();
    HWND header = HeaderOf(empty);
    CRect rc;
    ::GetClientRect(header, &rc);
    const int y = rc.Height() / 2;
    EXPECT_EQ(ScreenPixel(header, 0, y), m_highlight);
    // The right edge is face from y = 2 down, over the outer ring's shadow.
    EXPECT_EQ(ScreenPixel(header, rc.right - 1, 1), m_shadow);
    EXPECT_EQ(ScreenPixel(header, rc.right - 1, y), m_face);
    EXPECT_EQ(ScreenPixel(header, rc.right - 2, y), m_face) << "the face ring";
    EXPECT_EQ(ScreenPixel(header, 2, y), m_face) << "no separator at x = 0 or 1";
    EXPECT_EQ(ScreenPixel(header, 1, y), m_face);
}

} // namespace

// Sorting by header clicks and by SortRows: the order, what moves with a row, and the
// partitioning's exact result.
#include "reportlist_fixture.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

// The columns total 400 pixels, and AddNames numbers the rows in insertion order. That number
// travels as item data, so a test can tell which row ended where even when texts are equal.
class SortTest : public ReportListFixture {
protected:
    void SetUp() override {
        ReportListFixture::SetUp();
        MakeList(m_list, {{"Name", 120}, {"Size", 80}, {"Kind", 200}});
    }

    // Rows of names only, with item data 0, 1, 2, ...
    void AddNames(const std::vector<std::string>& names) {
        for (size_t i = 0; i < names.size(); ++i)
            AddRow(m_list, {names[i], "", ""}, static_cast<LPARAM>(i));
    }

    // Counts what reached the host window since the test began; m_codes is not emptied between
    // clicks. A zero therefore means that the list kept the notification to itself.
    int ClickCount(int code) const {
        return static_cast<int>(std::count(m_parent.m_codes.begin(), m_parent.m_codes.end(), code));
    }

    // The x of the middle of header item `item`.
    int ItemMiddle(int item) const {
        // The rectangle comes in the header's client coordinates, which is what Click expects when
        // it is given the header. With widths 120 and 80, item 0 gives x = 60 and item 1 gives x =
        // 160.
        CRect rc;
        ::SendMessageA(HeaderOf(m_list), HDM_GETITEMRECT, static_cast<WPARAM>(item),
                       reinterpret_cast<LPARAM>(&rc));
        return rc.CenterPoint().x;
    }

    CQXReportList m_list;
};

// The partitioning written plainly, recursion into both parts, over (text, data) pairs: the
// order the list must end in.
void ReferenceSort(std::vector<std::pair<std::string, LPARAM>>& rows, bool ascending, int low,
                   int high) {
    // Both bounds are inclusive, so a range of one row or none ends the recursion here.
    if (high <= low)
        return;
    int lo = low;
    int hi = high;
    // The pivot must be a copy: a swap can move another text into the row it was taken from, and a
    // reference would then change in the middle of a pass. For the range 0 to 3 it is row 1.
    const std::string pivot = rows[static_cast<size_t>((lo + hi) / 2)].first;
    auto text = [&](int i) -> const std::string& { return rows[static_cast<size_t>(i)].first; };
    while (lo <= hi) {
        // Rows pear, Zebra, apple, fig, ascending: the pivot is Zebra, lo stays at 0 and hi walks
        // down to 1. The swap gives Zebra, pear, apple, fig with lo = 1 and hi = 0, so only 1 to 3
        // is left to sort. Next the pivot apple trades places with pear, and last pear with fig.
        if (ascending) {
            // The tests against high and low keep both indexes inside the range even when no text
            // stops the walk.
            while (lo < high && text(lo) < pivot)
                ++lo;
            while (hi > low && text(hi) > pivot)
                --hi;
        } else {
            while (lo < high && text(lo) > pivot)
                ++lo;
            while (hi > low && text(hi) < pivot)
                --hi;
        }
        if (lo <= hi) {
            // Rows with equal texts stay where they are. A swap here would leave the texts looking
            // the same but change the order of the item data, which is what the tests compare.
            if (text(lo) != text(hi))
                std::swap(rows[static_cast<size_t>(lo)], rows[static_cast<size_t>(hi)]);
            // Both indexes move on even without a swap. Two rows equal to the pivot stop both
            // inner loops, so the outer loop would otherwise never end.
            ++lo;
            --hi;
        }
    }
    // The indexes have crossed by now, so low to hi and lo to high do not overlap and each part is
    // shorter than the range it came from.
    if (low < hi)
        ReferenceSort(rows, ascending, low, hi);
    if (lo < high)
        ReferenceSort(rows, ascending, lo, high);
}

TEST_F(SortTest, HeaderClicksSortUpDownUpAndAnotherColumnUp) {
    AddRow(m_list, {"pear", "3", "b"}, 0);
    AddRow(m_list, {"Zebra", "10", "a"}, 1);
    AddRow(m_list, {"apple", "9", "c"}, 2);
    AddRow(m_list, {"fig", "1", "a"}, 3);
    HWND header = HeaderOf(m_list);
    // Capital letters come first because their codes are lower: 'Z' is 0x5A and 'a' is 0x61.
    const std::vector<std::string> up{"Zebra", "apple", "fig", "pear"};
    const std::vector<std::string> down{"pear", "fig", "apple", "Zebra"};

    Click(header, ItemMiddle(0), 5);
    EXPECT_EQ(Column(m_list, 0), up);
    EXPECT_TRUE(m_list.IsSortAscending());
    Click(header, ItemMiddle(0), 5);
    EXPECT_EQ(Column(m_list, 0), down);
    EXPECT_FALSE(m_list.IsSortAscending());
    Click(header, ItemMiddle(0), 5);
    EXPECT_EQ(Column(m_list, 0), up);
    EXPECT_TRUE(m_list.IsSortAscending());

    // The last sort was ascending, so a plain toggle would give descending here. A newly clicked
    // column has to start ascending instead.
    Click(header, ItemMiddle(1), 5);
    // Sizes compare as text, not as numbers, so "10" comes before "3".
    EXPECT_EQ(Column(m_list, 1), (std::vector<std::string>{"1", "10", "3", "9"}));
    EXPECT_EQ(Column(m_list, 0), (std::vector<std::string>{"fig", "Zebra", "pear", "apple"}));
    EXPECT_EQ(m_list.GetSortColumn(), 1);
    EXPECT_TRUE(m_list.IsSortAscending());

    // Both clicked items are owner-drawn now; the click ended in the list, so its parent heard
    // neither the header's click nor a column click.
    for (int item : {0, 1}) {
        HDITEMA hdi{};
        hdi.mask = HDI_FORMAT;
        ::SendMessageA(header, HDM_GETITEMA, static_cast<WPARAM>(item),
                       reinterpret_cast<LPARAM>(&hdi));
        EXPECT_TRUE(hdi.fmt & HDF_OWNERDRAW) << item;
    }
    EXPECT_EQ(ClickCount(HDN_ITEMCLICKA), 0);
    EXPECT_EQ(ClickCount(LVN_COLUMNCLICK), 0);
}

TEST_F(SortTest, RightAndMiddleClicksChangeNothing) {
    // These names are in neither ascending nor descending order, so a sort in either direction
    // would show.
    AddNames({"pear", "Zebra", "apple"});
    HWND header = HeaderOf(m_list);
    Click(header, ItemMiddle(0), 5, QX_MOUSE_RIGHTDOWN, QX_MOUSE_RIGHTUP);
    Click(header, ItemMiddle(0), 5, QX_MOUSE_MIDDLEDOWN, QX_MOUSE_MIDDLEUP);
    // An item click with another button, as another header could send it, is ignored too.
    for (int button : {1, 2}) {
        // The notification goes straight to the list without a mouse event. In iButton 0 is the
        // left button, 1 the right and 2 the middle one.
        NMHEADERA nm{};
        nm.hdr.hwndFrom = header;
        nm.hdr.idFrom = 0;
        nm.hdr.code = HDN_ITEMCLICKA;
        nm.iItem = 0;
        nm.iButton = button;
        EXPECT_EQ(m_list.SendMessage(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&nm)), 0);
    }
    EXPECT_EQ(Column(m_list, 0), (std::vector<std::string>{"pear", "Zebra", "apple"}));
    // -1 means that no column has been sorted yet.
    EXPECT_EQ(m_list.GetSortColumn(), -1);
    HDITEMA hdi{};
    hdi.mask = HDI_FORMAT;
    ::SendMessageA(header, HDM_GETITEMA, 0, reinterpret_cast<LPARAM>(&hdi));
    EXPECT_FALSE(hdi.fmt & HDF_OWNERDRAW);
    // The header's NM_RCLICK stays with the list, as the platform's list keeps it.
    EXPECT_EQ(ClickCount(NM_RCLICK), 0);
}

TEST_F(SortTest, TextsCompareByCharacterCode) {
    struct Case {
        std::vector<std::string> rows;
        std::vector<std::string> ascending;
    };
    // Bytes have to compare as unsigned: 0xC3, the first byte of the accented letters, sorts after
    // 'z' and 0x7F. As signed chars these bytes would be negative and come first. No text occurs
    // twice within a case, so the descending result is the exact reverse.
    const Case cases[] = {
        {{"apple", "Zebra"}, {"Zebra", "apple"}},
        {{"9", "10", "100"}, {"10", "100", "9"}},
        {{"b", "B", "a", "A"}, {"A", "B", "a", "b"}},
        {{"\xc3\x81rvíz", "zebra", "Zebra"}, {"Zebra", "zebra", "\xc3\x81rvíz"}},
        {{"ab", "a", ""}, {"", "a", "ab"}},
        // Around the eighth byte, where comparing by a fixed number of leading bytes ends.
        {{"abcdefghi", "abcdefgh\xc3\xa9", "abcdefgh", "abcdefghZ", "abcdefg"},
         {"abcdefg", "abcdefgh", "abcdefghZ", "abcdefghi", "abcdefgh\xc3\xa9"}},
        {{"\xc3\xa9", "\x7f", "z"}, {"z", "\x7f", "\xc3\xa9"}},
    };
    for (const Case& c : cases) {
        m_list.DeleteAllItems();
        AddNames(c.rows);
        EXPECT_TRUE(m_list.SortRows(0, TRUE, 0, -1));
        EXPECT_EQ(Column(m_list, 0), c.ascending);
        EXPECT_TRUE(m_list.SortRows(0, FALSE, 0, -1));
        EXPECT_EQ(Column(m_list, 0),
                  std::vector<std::string>(c.ascending.rbegin(), c.ascending.rend()));
    }
}

TEST_F(SortTest, RowsTakeTheirTextsImageDataAndStateAlong) {
    // The image is a tenth of the item data, and in ascending order the data run 10, 20, 30, 40.
    // Row r must therefore end with image r + 1.
    AddRow(m_list, {"delta", "d1", "d2"}, 40, 4);
    AddRow(m_list, {"alpha", "a1", "a2"}, 10, 1);
    AddRow(m_list, {"charlie", "c1", "c2"}, 30, 3);
    AddRow(m_list, {"bravo", "b1", "b2"}, 20, 2);
    const UINT overlay = INDEXTOOVERLAYMASK(2);
    const UINT stateImage = INDEXTOSTATEIMAGEMASK(1);
    // This row, delta, has to travel from first to last with its focus, selection and overlay. Row
    // 2, charlie, is already in its final place and must keep its own state while others move
    // around it.
    ASSERT_TRUE(m_list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED | overlay,
                                    LVIS_SELECTED | LVIS_FOCUSED | LVIS_OVERLAYMASK));
    ASSERT_TRUE(m_list.SetItemState(2, LVIS_SELECTED | LVIS_CUT | stateImage,
                                    LVIS_SELECTED | LVIS_CUT | LVIS_STATEIMAGEMASK));

    ASSERT_TRUE(m_list.SortRows(0, TRUE, 0, -1));
    EXPECT_EQ(Column(m_list, 0), (std::vector<std::string>{"alpha", "bravo", "charlie", "delta"}));
    EXPECT_EQ(Column(m_list, 1), (std::vector<std::string>{"a1", "b1", "c1", "d1"}));
    EXPECT_EQ(Column(m_list, 2), (std::vector<std::string>{"a2", "b2", "c2", "d2"}));
    EXPECT_EQ(Data(m_list), (std::vector<LPARAM>{10, 20, 30, 40}));
    for (int row = 0; row < 4; ++row) {
        LVITEMA item{};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        ASSERT_TRUE(m_list.GetItem(&item));
        EXPECT_EQ(item.iImage, row + 1);
    }
    EXPECT_EQ(m_list.GetNextItem(-1, LVNI_FOCUSED), 3);
    // The mask 0xff0f takes in the focus, selection and cut bits, the overlay index in 0x0f00 and
    // the state image index in 0xf000.
    EXPECT_EQ(m_list.GetItemState(3, 0xff0f), LVIS_SELECTED | LVIS_FOCUSED | overlay);
    EXPECT_EQ(m_list.GetItemState(2, 0xff0f), LVIS_SELECTED | LVIS_CUT | stateImage);
    EXPECT_EQ(m_list.GetItemState(0, 0xff0f), 0u);
    EXPECT_EQ(m_list.GetItemState(1, 0xff0f), 0u);
    // State that was copied without being cleared at the old place would raise this count above
    // two.
    EXPECT_EQ(m_list.GetSelectedCount(), 2u);
}

// Texts longer than a first read takes, in the sort column and beside it, move whole.
TEST_F(SortTest, LongTextsMoveWhole) {
    // The two texts differ only in their 301st character. If the comparison saw a shortened text
    // they would count as equal, would not be swapped, and r0 would stay ahead of r2.
    const std::string longA = std::string(300, 'x') + "a";
    const std::string longB = std::string(300, 'x') + "b";
    const std::string longest(5000, 'q');
    AddRow(m_list, {"r0", longB, longest}, 0);
    AddRow(m_list, {longest, "short", "s1"}, 1);
    AddRow(m_list, {"r2", longA, ""}, 2);
    ASSERT_TRUE(m_list.SortRows(1, TRUE, 0, -1));
    EXPECT_EQ(Column(m_list, 1), (std::vector<std::string>{"short", longA, longB}));
    EXPECT_EQ(Column(m_list, 0), (std::vector<std::string>{longest, "r2", "r0"}));
    EXPECT_EQ(Column(m_list, 2), (std::vector<std::string>{"s1", "", longest}));
    EXPECT_EQ(Data(m_list), (std::vector<LPARAM>{1, 2, 0}));
}

TEST_F(SortTest, EqualTextsAreNeverSwapped) {
    AddNames({"same", "same", "same", "same", "same", "same", "same"});
    EXPECT_TRUE(m_list.SortRows(0, TRUE, 0, -1));
    // The texts would look right in any order, so only the item data can show a swap.
    EXPECT_EQ(Data(m_list), (std::vector<LPARAM>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_TRUE(m_list.SortRows(0, FALSE, 0, -1));
    EXPECT_EQ(Data(m_list), (std::vector<LPARAM>{0, 1, 2, 3, 4, 5, 6}));
}

TEST_F(SortTest, NothingToSortIsRefused) {
    EXPECT_FALSE(m_list.SortRows(0, TRUE, 0, -1)) << "no rows";
    AddNames({"only"});
    EXPECT_FALSE(m_list.SortRows(0, TRUE, 0, -1)) << "one row";
    EXPECT_EQ(Column(m_list, 0), (std::vector<std::string>{"only"}));
    // The list now has three rows, so the refusals below come from the column or the range and not
    // from a lack of rows. Columns run from 0 to 2, which makes 3 the first invalid one.
    AddNames({"b", "a"});
    EXPECT_FALSE(m_list.SortRows(3, TRUE, 0, -1)) << "no such column";
    EXPECT_FALSE(m_list.SortRows(0, TRUE, 2, 2)) << "a range of one row";
    EXPECT_EQ(Column(m_list, 0), (std::vector<std::string>{"only", "b", "a"}));
}

TEST_F(SortTest, RowsEndInTheOrderOfThePartitioning) {
    // Few distinct texts, so that equal texts meet often; item data tell the rows apart.
    std::mt19937 random(12);
    // A model of the list, kept in the same row order. Each step sorts both from where the last
    // step left them, so the order of equal texts carries over from step to step.
    std::vector<std::pair<std::string, LPARAM>> rows;
    for (LPARAM i = 0; i < 600; ++i) {
        rows.emplace_back("t" + std::to_string(random() % 40), i);
        AddRow(m_list, {rows.back().first, "", ""}, i);
    }
    struct Step {
        bool ascending;
        int low;
        int high;
    };
    for (const Step step : {Step{true, 100, 399}, Step{true, 0, -1}, Step{false, 0, -1},
                            Step{true, 0, -1}, Step{false, 7, 12}}) {
        // SortRows takes -1 as the last row, but ReferenceSort needs the real index, 599 here.
        ReferenceSort(rows, step.ascending, step.low,
                      step.high == -1 ? static_cast<int>(rows.size()) - 1 : step.high);
        ASSERT_TRUE(m_list.SortRows(0, step.ascending, step.low, step.high));
        std::vector<LPARAM> expected;
        for (const auto& row : rows)
            expected.push_back(row.second);
        // The whole list is compared, so rows outside a partial range such as 100 to 399 must not
        // have moved.
        EXPECT_EQ(Data(m_list), expected) << step.ascending << " " << step.low;
    }
}

TEST_F(SortTest, TwoHundredThousandRowsInOrderAreSorted) {
    char text[16];
    for (int i = 0; i < 200000; ++i) {
        // Padding to seven digits makes character order agree with number order, so the rows are
        // in order before the sort. A middle pivot, as in ReferenceSort, halves such input and
        // needs about 18 levels, where a pivot from the end would need one level per row.
        std::snprintf(text, sizeof text, "%07d", i);
        ASSERT_EQ(m_list.InsertItem(i, text), i);
    }
    EXPECT_TRUE(m_list.SortRows(0, TRUE, 0, -1));
    EXPECT_STREQ(m_list.GetItemText(0, 0), "0000000");
    EXPECT_STREQ(m_list.GetItemText(199999, 0), "0199999");
}

} // namespace

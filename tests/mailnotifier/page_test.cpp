// The page opened on the real store: what it shows, the message types by mouse and keyboard,
// Apply, the enabling of its groups, and the console's questions.
#include "PageHost.h"

#include <resource.h>

#include <gtest/gtest.h>

#include <cstring>

namespace qx::test {
namespace {

// The values are Enabled, the type mask, Detailed and the addresses; a fifth, where given, is the
// rights. 0x203 sets bits 0, 1 and 9, and bit 9 lies above the nine types. The address text has an
// empty entry and extra blanks, so reading and writing back give a different string, "alpha;
// beta".
const StoredSettings kTypical{1, 0x203, 1, "alpha ;;  beta"};

// Collects the state images in list order, 1 for an unticked type and 2 for a ticked one, so that
// one comparison covers the whole mask.
std::vector<int> StateImages(PageHost& host) {
    std::vector<int> states;
    for (HTREEITEM hItem : host.TreeItems(IDC_TREE_MSGTYPES))
        states.push_back(host.StateImage(IDC_TREE_MSGTYPES, hItem));
    return states;
}

void ClickPoint(PageHost& host, POINT pt) {
    host.Click(pt.x, pt.y);
}

TEST(PageTest, ShowsTheStoredSettingsAndAnUnchangedApplyWritesTheNineBitsBack) {
    PageHost host;
    host.Seed(kTypical);
    ASSERT_TRUE(host.Open());

    const std::vector<std::string> names(std::begin(kMsgTypeNames), std::end(kMsgTypeNames));
    EXPECT_EQ(host.TreeTexts(IDC_TREE_MSGTYPES), names) << "entry 0 is never shown";
    // Bit n of the mask ticks item n: bits 0 and 1 of 0x203 tick the first two, and bit 9 has no
    // item to show it.
    EXPECT_EQ(StateImages(host), (std::vector<int>{2, 2, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(host.TreeTexts(IDC_TREE_ADDRESSES), (std::vector<std::string>{"alpha", "beta"}));
    EXPECT_TRUE(host.Checked(IDC_ENABLED));
    EXPECT_TRUE(host.Checked(IDC_DETAILED));
    EXPECT_FALSE(host.Visible(IDC_RIGHTS)) << "a local console keeps the rights hidden";
    EXPECT_FALSE(host.Visible(IDC_DEFAULTBUTTON));
    EXPECT_FALSE(host.Enabled(IDC_APPLY)) << "nothing to apply yet";
    EXPECT_TRUE(host.HasDefaultLook(IDC_APPLY));

    // A type ticked by mouse and unticked by Space leaves the values as they were, but the page
    // modified.
    const HTREEITEM hThird = host.TreeItems(IDC_TREE_MSGTYPES)[2];
    ClickPoint(host, host.StateIconPoint(IDC_TREE_MSGTYPES, hThird));
    EXPECT_EQ(host.StateImage(IDC_TREE_MSGTYPES, hThird), 2);
    // Space acts on the selected type, so this also relies on the click on the box having selected
    // it.
    host.Key(VK_SPACE);
    EXPECT_EQ(host.StateImage(IDC_TREE_MSGTYPES, hThird), 1);
    EXPECT_TRUE(host.Enabled(IDC_APPLY));
    host.ClickControl(IDC_APPLY);

    // The mask is built anew from the ticks: 0x203 loses bit 9 and becomes 3.
    EXPECT_EQ(host.Number("Message Type"), 3u) << "bits above the nine types are not kept";
    EXPECT_EQ(host.Text("Address"), "alpha; beta");
    EXPECT_EQ(host.Number("Enabled"), 1u);
    EXPECT_EQ(host.Number("Detailed"), 1u);
    EXPECT_FALSE(host.Enabled(IDC_APPLY)) << "the reload leaves the page unmodified";
    EXPECT_TRUE(host.Boxes().empty());
}

TEST(PageTest, AllNineTypesTickedAndAppliedStore511) {
    PageHost host;
    host.Seed({1, 0, 0, ""});
    ASSERT_TRUE(host.Open());
    // The first by mouse, the eight others from the keyboard, scrolling the list on.
    ClickPoint(host, host.StateIconPoint(IDC_TREE_MSGTYPES, host.TreeItems(IDC_TREE_MSGTYPES)[0]));
    // The click above left the first type selected, so each round moves one down before it
    // toggles, and i runs over the other eight.
    for (int i = 1; i < 9; ++i) {
        host.Key(VK_DOWN);
        host.Key(VK_SPACE);
    }
    EXPECT_EQ(StateImages(host), std::vector<int>(9, 2));
    host.ClickControl(IDC_APPLY);
    // Nine set bits, 0 to 8, make 511.
    EXPECT_EQ(host.Number("Message Type"), 511u);
    EXPECT_EQ(StateImages(host), std::vector<int>(9, 2)) << "shown again from the store";
}

TEST(PageTest, AClickOnTheTextSelectsAClickOnTheBoxTogglesAndSpaceTogglesTheSelection) {
    PageHost host;
    host.Seed({1, 0, 0, ""});
    ASSERT_TRUE(host.Open());
    // The fourth type lies below the three rows in view: scrolled to first.
    const HTREEITEM hFourth = host.TreeItems(IDC_TREE_MSGTYPES)[3];
    ::SendMessageA(host.Control(IDC_TREE_MSGTYPES), TVM_ENSUREVISIBLE, 0,
                   reinterpret_cast<LPARAM>(hFourth));

    // The handle stays good after scrolling, but the point does not, so it is asked for only now
    // that the item is in view.
    ClickPoint(host, host.LabelPoint(IDC_TREE_MSGTYPES, hFourth));
    EXPECT_EQ(host.Selected(IDC_TREE_MSGTYPES), hFourth);
    EXPECT_EQ(host.StateImage(IDC_TREE_MSGTYPES, hFourth), 1);
    EXPECT_FALSE(host.Enabled(IDC_APPLY)) << "selecting modifies nothing";

    ClickPoint(host, host.StateIconPoint(IDC_TREE_MSGTYPES, hFourth));
    EXPECT_EQ(host.StateImage(IDC_TREE_MSGTYPES, hFourth), 2);
    EXPECT_TRUE(host.Enabled(IDC_APPLY));

    host.Key(VK_SPACE);
    EXPECT_EQ(host.StateImage(IDC_TREE_MSGTYPES, hFourth), 1);
    host.Key(VK_DOWN);
    const HTREEITEM hFifth = host.TreeItems(IDC_TREE_MSGTYPES)[4];
    EXPECT_EQ(host.Selected(IDC_TREE_MSGTYPES), hFifth);
    // The fourth type was just unticked and Down only moved the selection, so the whole list must
    // be clear before the fifth is ticked.
    EXPECT_EQ(StateImages(host), std::vector<int>(9, 1)) << "other keys toggle nothing";
    host.Key(VK_SPACE);
    host.ClickControl(IDC_APPLY);
    // The fifth type has index 4, and 1 shifted left by 4 is 0x10.
    EXPECT_EQ(host.Number("Message Type"), 0x10u);
}

// With no items there are no ticks to build a mask from, so the loaded one must go back whole. The
// result is 0x203 with bit 9 kept, where a page with its types writes 3.
TEST(PageTest, WithoutTheConsolesTypesApplyWritesTheLoadedMaskBack) {
    PageHost host;
    // The answer has to be scripted before the page opens, because the names are asked for while
    // it loads.
    host.Console().Script(HOSTREQ_GET_MSGTYPE_NAMES, [](const HostCall&) { return 0; });
    host.Seed(kTypical);
    ASSERT_TRUE(host.Open());
    EXPECT_TRUE(host.TreeItems(IDC_TREE_MSGTYPES).empty());
    for (int nId : {IDC_TREE_MSGTYPES, IDC_DETAILED, IDC_GRP_MSGTYPES})
        EXPECT_FALSE(host.Enabled(nId)) << nId;
    EXPECT_TRUE(host.Enabled(IDC_TREE_ADDRESSES));

    // Switching off and on again restores the value but leaves the page modified, which is what
    // enables Apply for the write under test.
    host.ClickControl(IDC_ENABLED);
    host.ClickControl(IDC_ENABLED);
    host.ClickControl(IDC_APPLY);
    EXPECT_EQ(host.Number("Message Type"), 0x203u);
    EXPECT_EQ(host.Number("Enabled"), 1u);
}

TEST(PageTest, AConsoleThatOverfillsTheTypeListIsReadWithinTheBuffersOffered) {
    PageHost host;
    // Every buffer filled to its end without a terminator, and a count above the ten offered.
    host.Console().Script(HOSTREQ_GET_MSGTYPE_NAMES, [](const HostCall& call) {
        auto* pList = reinterpret_cast<TEXTLIST*>(call.p2);
        // Ten buffers are offered for nine shown types, since entry 0 takes one of them.
        EXPECT_EQ(pList->nCount, 10);
        EXPECT_EQ(pList->dwSize, 1024u);
        for (int i = 0; i < pList->nCount; ++i)
            memset(pList->ppszTexts[i], 'a' + i, pList->dwSize);
        // A page that believed this count would read pointers beyond the ten it owns.
        pList->nCount = 50;
        return 1;
    });
    host.Seed({1, 0x1FF, 0, ""});
    ASSERT_TRUE(host.Open());
    const std::vector<HTREEITEM> items = host.TreeItems(IDC_TREE_MSGTYPES);
    // The count is held to the ten offered, and entry 0 is left out.
    ASSERT_EQ(items.size(), 9u);
    for (int i = 0; i < 9; ++i) {
        TVITEMA item{};
        // The buffer is larger than the longest text expected, so an item that ran on past its
        // 1023 characters would be seen and not cut here.
        std::string strText(2048, '\0');
        item.mask = TVIF_TEXT;
        item.hItem = items[static_cast<size_t>(i)];
        item.pszText = strText.data();
        item.cchTextMax = static_cast<int>(strText.size());
        ::SendMessageA(host.Control(IDC_TREE_MSGTYPES), TVM_GETITEMA, 0,
                       reinterpret_cast<LPARAM>(&item));
        // Buffer i was filled with 'a' + i and buffer 0 is not shown, so item 0 holds the letter
        // b. One of the 1024 bytes goes to the terminator, which leaves 1023.
        EXPECT_EQ(std::string(strText.c_str()), std::string(1023, static_cast<char>('b' + i)));
    }
    EXPECT_EQ(StateImages(host), std::vector<int>(9, 2));
}

TEST(PageTest, MailNotifyingOffDisablesEveryGroupButApplyAndItsOwnBox) {
    PageHost host;
    host.Seed({0, 1, 0, "alpha"});
    ASSERT_TRUE(host.Open());
    const int grouped[] = {
        IDC_TREE_ADDRESSES, IDC_GRP_ADDRESSES, IDC_LBL_ADDRESS,  IDC_EDIT_ADDRESS,
        IDC_TREE_MSGTYPES,  IDC_DETAILED,      IDC_GRP_MSGTYPES, IDC_REMOVE,
        IDC_BROWSE,         IDC_ADD,           IDC_APPLY};
    // Apply is greyed as well at this point, because the freshly loaded page holds no change.
    for (int nId : grouped)
        EXPECT_FALSE(host.Enabled(nId)) << nId;
    EXPECT_TRUE(host.Enabled(IDC_ENABLED));

    host.ClickControl(IDC_ENABLED);
    EXPECT_TRUE(host.Checked(IDC_ENABLED));
    for (int nId : {IDC_TREE_ADDRESSES, IDC_EDIT_ADDRESS, IDC_TREE_MSGTYPES, IDC_DETAILED,
                    IDC_BROWSE, IDC_APPLY})
        EXPECT_TRUE(host.Enabled(nId)) << nId;
    // Turning the group on does not enable these two blindly; each still depends on its own
    // condition.
    EXPECT_FALSE(host.Enabled(IDC_REMOVE)) << "no address selected";
    EXPECT_FALSE(host.Enabled(IDC_ADD)) << "the edit is empty";

    // This brings the page back to the stored value, yet it still counts as modified, and Apply
    // must stay usable while the other controls are off.
    host.ClickControl(IDC_ENABLED);
    EXPECT_TRUE(host.Enabled(IDC_APPLY)) << "switching off is a change to apply";
    host.ClickControl(IDC_APPLY);
    EXPECT_EQ(host.Number("Enabled"), 0u);
}

TEST(PageTest, ReadOnlyRightsOnALocalConsoleDisableEditingAndEnterWritesNothing) {
    PageHost host;
    // The rights value 4 stands for "Only readable", the setting the remote test below saves by
    // picking that entry.
    host.Seed({1, 0x203, 0, "alpha", 4});
    ASSERT_TRUE(host.Open());
    for (int nId : {IDC_ENABLED, IDC_TREE_ADDRESSES, IDC_EDIT_ADDRESS, IDC_TREE_MSGTYPES,
                    IDC_DETAILED, IDC_BROWSE, IDC_APPLY, IDC_RIGHTS})
        EXPECT_FALSE(host.Enabled(nId)) << nId;
    EXPECT_FALSE(host.Visible(IDC_RIGHTS));

    ::SetFocus(host.View());
    host.Key(VK_RETURN);
    // Bit 9 gives a write away: an apply by this page would have stored 3 instead of 0x203.
    EXPECT_EQ(host.Number("Message Type"), 0x203u) << "Enter must not apply a read-only page";
    EXPECT_EQ(host.Number("#rights"), 4u);
}

TEST(PageTest, ARemoteConsoleShowsAndSavesTheRights) {
    PageHost host;
    host.Console().ScriptConnection(QXCONN_REMOTE, "SRV1", "DOM");
    // The section of a remote console is named after the server and domain scripted above, so the
    // seeding and the reading of the rights must both be given this path.
    const std::string strRemote = std::string("Windows:\\") + "SRV1\\DOM\\MailNotifier";
    host.Seed({1, 0, 0, "", 0x12}, strRemote.c_str());
    ASSERT_TRUE(host.Open());
    EXPECT_TRUE(host.Visible(IDC_RIGHTS));
    HWND hRights = host.Control(IDC_RIGHTS);
    EXPECT_EQ(::SendMessageA(hRights, CB_GETCURSEL, 0, 0), 2) << "bit 2 reads Not readable";

    // Picking "Only readable" with the keyboard is a change to apply.
    ::SetFocus(hRights);
    // The list stands at entry 2, so one step up reaches entry 1.
    host.Key(VK_UP);
    EXPECT_EQ(::SendMessageA(hRights, CB_GETCURSEL, 0, 0), 1);
    EXPECT_TRUE(host.Enabled(IDC_APPLY));
    host.ClickControl(IDC_APPLY);
    // Only the part of the value the list stands for changes: 0x12 is 0x10 with 2, and picking
    // "Only readable" swaps the 2 for 4 while 0x10 is kept, giving 0x14.
    EXPECT_EQ(host.Number("#rights", strRemote.c_str()), 0x14u);
}

TEST(PageTest, TheConsolesQuestionsReachTheLivePage) {
    PageHost host;
    host.Seed(kTypical);
    ASSERT_TRUE(host.Open());
    // The two answers read differently: 0 here means nothing is modified, while 1 to the close
    // question means the page may close.
    EXPECT_EQ(host.Console().Event(QXEV_QUERY_MODIFIED), 0);
    EXPECT_EQ(host.Console().Event(QXEV_QUERY_CLOSE), 1) << "nothing to save";

    // Detailed was seeded as 1, so this click turns it off, and the saved value expected further
    // down is 0.
    host.ClickControl(IDC_DETAILED);
    EXPECT_EQ(host.Console().Event(QXEV_QUERY_MODIFIED), 1);
    // The answer must be set before the event, because the box opens and is answered inside that
    // call.
    host.AnswerBoxesWith(IDCANCEL);
    EXPECT_EQ(host.Console().Event(QXEV_QUERY_CLOSE), 0) << "Cancel keeps the page open";
    ASSERT_EQ(host.Boxes().size(), 1u);
    EXPECT_EQ(host.Boxes()[0].strCaption, "Central alert");
    EXPECT_EQ(host.Boxes()[0].strText, "You changed some of the settings. Do you want to save the "
                                       "changes before exiting?");
    // Cancel left the change unsaved, so the same question comes again and can now be answered
    // with Yes.
    host.AnswerBoxesWith(IDYES);
    EXPECT_EQ(host.Console().Event(QXEV_QUERY_CLOSE), 1);
    EXPECT_EQ(host.Number("Detailed"), 0u) << "Yes saves before closing";

    // Event 9 reloads: what another party wrote shows, the page unmodified.
    const uint32_t dwOn = 1;
    // The value is written through the store and not the page, which is still open, since the
    // close event only asked.
    host.Store().ChkUpdateItem(kSectionPath, "Detailed", COMP_TYPE_NUMBER, &dwOn, 4, nullptr, 0);
    EXPECT_EQ(host.Console().Event(QXEV_RELOAD), 1);
    EXPECT_TRUE(host.Checked(IDC_DETAILED));
    EXPECT_EQ(host.Console().Event(QXEV_QUERY_MODIFIED), 0);
    // From here on the questions must be answered without a window: nothing is modified and
    // closing is allowed.
    host.Close();
    EXPECT_EQ(host.Console().Event(QXEV_QUERY_MODIFIED), 0) << "no page";
    EXPECT_EQ(host.Console().Event(QXEV_QUERY_CLOSE), 1) << "no page";
}

} // namespace
} // namespace qx::test

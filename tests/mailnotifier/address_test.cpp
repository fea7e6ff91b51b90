// The address list: typing, Enter, selecting and modifying, removing, the console's browser and
// tabbing into the list.
#include "PageHost.h"

#include <resource.h>

#include <gtest/gtest.h>

#include <cstring>

namespace qx::test {
namespace {

using Texts = std::vector<std::string>;

// Puts the focus into the address edit by mouse and selects what it holds.
void FocusAddressEdit(PageHost& host) {
    // The click alone would only place the caret. With the whole text selected as well, whatever a
    // test types next replaces the old content, so "gamma" takes the place of "beta" instead of
    // being inserted into it.
    host.ClickControl(IDC_EDIT_ADDRESS);
    ::SendMessageA(host.Control(IDC_EDIT_ADDRESS), EM_SETSEL, 0, -1);
}

// Sends the view the notification a button click would cause, without going through the button. A
// disabled button swallows mouse clicks, so this is how a test reaches the view's own handling of
// a command whose button is greyed.
void Command(PageHost& host, int nId) {
    ::SendMessageA(host.View(), WM_COMMAND, MAKEWPARAM(nId, BN_CLICKED),
                   reinterpret_cast<LPARAM>(host.Control(nId)));
    host.Pump();
}

TEST(AddressTest, EnterAddsWhileTheEditHoldsTextAndAppliesWhileItIsEmpty) {
    PageHost host;
    host.Seed({1, 0, 0, "alpha; beta"});
    ASSERT_TRUE(host.Open());
    FocusAddressEdit(host);
    host.Type("gamma");
    EXPECT_TRUE(host.Enabled(IDC_ADD));
    EXPECT_TRUE(host.HasDefaultLook(IDC_ADD));
    EXPECT_FALSE(host.HasDefaultLook(IDC_APPLY));

    // The same key does two jobs because it follows the default button. This first Enter adds
    // "gamma" at the end of the list and empties the edit, which hands the default look from Add
    // to Apply, so the second Enter below applies.
    host.Key(VK_RETURN);
    EXPECT_EQ(host.TreeTexts(IDC_TREE_ADDRESSES), (Texts{"alpha", "beta", "gamma"}));
    EXPECT_EQ(host.ControlText(IDC_EDIT_ADDRESS), "");
    EXPECT_TRUE(host.HasDefaultLook(IDC_APPLY));
    EXPECT_FALSE(host.HasDefaultLook(IDC_ADD));
    EXPECT_TRUE(host.Enabled(IDC_APPLY));

    host.Key(VK_RETURN);
    // The list is joined with a semicolon and one blank, in list order.
    EXPECT_EQ(host.Text("Address"), "alpha; beta; gamma");
    EXPECT_FALSE(host.Enabled(IDC_APPLY));
}

TEST(AddressTest, ASelectedAddressIsModifiedInPlace) {
    PageHost host;
    host.Seed({1, 0, 0, "alpha; beta; delta"});
    ASSERT_TRUE(host.Open());
    EXPECT_EQ(host.ControlText(IDC_ADD), "Add");
    // The handle is kept from before the change and is only good for comparing while beta is still
    // in the list.
    const HTREEITEM hBeta = host.TreeItems(IDC_TREE_ADDRESSES)[1];
    const POINT pt = host.LabelPoint(IDC_TREE_ADDRESSES, hBeta);
    host.Click(pt.x, pt.y);
    EXPECT_EQ(host.Selected(IDC_TREE_ADDRESSES), hBeta);
    EXPECT_EQ(host.ControlText(IDC_EDIT_ADDRESS), "beta");
    EXPECT_EQ(host.ControlText(IDC_ADD), "Modify");
    EXPECT_FALSE(host.Enabled(IDC_ADD)) << "an unchanged address cannot be written over itself";
    EXPECT_TRUE(host.Enabled(IDC_REMOVE));

    // Clicking into the edit must not cost the tree its selection: the selected item is what tells
    // the page to replace "beta" rather than append "gamma".
    FocusAddressEdit(host);
    host.Type("gamma");
    EXPECT_TRUE(host.Enabled(IDC_ADD));
    host.ClickControl(IDC_ADD);
    // The new text stands at the old position, second of three, and not at the end as an added one
    // would.
    EXPECT_EQ(host.TreeTexts(IDC_TREE_ADDRESSES), (Texts{"alpha", "gamma", "delta"}));
    EXPECT_EQ(host.ControlText(IDC_EDIT_ADDRESS), "");
    EXPECT_EQ(host.ControlText(IDC_ADD), "Add");
    EXPECT_EQ(host.Selected(IDC_TREE_ADDRESSES), nullptr);
    host.ClickControl(IDC_APPLY);
    EXPECT_EQ(host.Text("Address"), "alpha; gamma; delta");
}

TEST(AddressTest, RemoveDeletesTheSelectedAddressAndWithoutOneDoesNothing) {
    PageHost host;
    host.Seed({1, 0, 0, "alpha; beta"});
    ASSERT_TRUE(host.Open());
    EXPECT_FALSE(host.Enabled(IDC_REMOVE));
    // Remove is greyed here, so a click could not get through; the command is sent directly to
    // check that the handler itself copes with no selection.
    Command(host, IDC_REMOVE);
    EXPECT_EQ(host.TreeTexts(IDC_TREE_ADDRESSES), (Texts{"alpha", "beta"}));
    EXPECT_FALSE(host.Enabled(IDC_APPLY)) << "nothing changed";

    const POINT pt = host.LabelPoint(IDC_TREE_ADDRESSES, host.TreeItems(IDC_TREE_ADDRESSES)[0]);
    host.Click(pt.x, pt.y);
    host.ClickControl(IDC_REMOVE);
    // After a removal the selection does not move on to the neighbour "beta", and the edit does
    // not keep the removed text.
    EXPECT_EQ(host.TreeTexts(IDC_TREE_ADDRESSES), (Texts{"beta"}));
    EXPECT_EQ(host.ControlText(IDC_EDIT_ADDRESS), "");
    EXPECT_EQ(host.Selected(IDC_TREE_ADDRESSES), nullptr);
    EXPECT_TRUE(host.Enabled(IDC_APPLY));
    host.ClickControl(IDC_APPLY);
    EXPECT_EQ(host.Text("Address"), "beta");
}

TEST(AddressTest, EnterDoesNotAddAnAddressTheListHolds) {
    PageHost host;
    host.Seed({1, 0, 0, "alpha; Beta"});
    ASSERT_TRUE(host.Open());
    FocusAddressEdit(host);
    host.Type("alpha");
    // Add is greyed although the edit holds text, because that text is already listed; Enter has
    // to respect this and not only the mouse.
    EXPECT_FALSE(host.Enabled(IDC_ADD));
    host.Key(VK_RETURN);
    EXPECT_EQ(host.TreeTexts(IDC_TREE_ADDRESSES), (Texts{"alpha", "Beta"}));
    EXPECT_FALSE(host.Enabled(IDC_APPLY)) << "nothing was added";

    // Case matters: "beta" is not "Beta".
    FocusAddressEdit(host);
    // Whatever the refused Enter left in the edit was selected just before, so this replaces it
    // and the edit holds "beta" alone.
    host.Type("beta");
    EXPECT_TRUE(host.Enabled(IDC_ADD));
    host.Key(VK_RETURN);
    EXPECT_EQ(host.TreeTexts(IDC_TREE_ADDRESSES), (Texts{"alpha", "Beta", "beta"}));
}

TEST(AddressTest, TheEditRefusesTheTwoHundredFiftyFifthCharacter) {
    PageHost host;
    host.Seed({1, 0, 0, ""});
    ASSERT_TRUE(host.Open());
    FocusAddressEdit(host);
    // The limit holds for typing only: 254 of the 255 characters arrive, while the browse test
    // below puts 300 and more into the same edit.
    host.Type(std::string(255, 'a').c_str());
    EXPECT_EQ(host.ControlText(IDC_EDIT_ADDRESS), std::string(254, 'a'));
}

TEST(AddressTest, TabbingIntoTheListShowsItsFirstAddress) {
    PageHost host;
    host.Seed({1, 0, 0, "alpha; beta"});
    ASSERT_TRUE(host.Open());
    ::SetFocus(host.Control(IDC_DETAILED));
    // No address is clicked. The arrival of the focus is enough to load the first address into the
    // edit and to turn Add into Modify.
    host.Key(VK_TAB);
    EXPECT_EQ(::GetFocus(), host.Control(IDC_TREE_ADDRESSES));
    EXPECT_EQ(host.ControlText(IDC_EDIT_ADDRESS), "alpha");
    EXPECT_EQ(host.ControlText(IDC_ADD), "Modify");
}

// One row of the browse table: the scripted answer and the state it must leave behind.
struct BrowseCase {
    const char* pszName;
    std::string strAnswer; // what the browser writes, the whole buffer when longer
    std::string strEdit;   // what the edit then holds
    bool bFocus;           // the edit has the focus afterwards
};

// The rows pin down the parsing: leading blanks are skipped, the text up to the first semicolon is
// taken, and blanks before that semicolon stay. "; theta" therefore gives an empty address and
// does not go on to "theta".
TEST(AddressTest, BrowsePutsTheFirstChosenAddressIntoTheEdit) {
    const BrowseCase cases[] = {
        {"blanks before two addresses", "  delta; epsilon", "delta", true},
        {"blanks before the semicolon stay", "zeta  ;eta", "zeta  ", true},
        {"only blanks", "   ", "", false},
        {"a leading semicolon", "; theta", "", false},
        {"nothing chosen", "", "", false},
        {"longer than the edit's limit", std::string(300, 'x'), std::string(300, 'x'), true},
        {"the whole buffer without a terminator", std::string(32768, 'y'), std::string(32767, 'y'),
         true},
    };
    for (const BrowseCase& c : cases) {
        // Each case opens a page of its own, so no text or focus is carried over from the case
        // before.
        PageHost host;
        host.Seed({1, 0, 0, ""});
        host.Console().Script(HOSTREQ_BROWSE_ADDRESSES, [&c](const HostCall& call) {
            auto* pList = reinterpret_cast<TEXTLIST*>(call.p2);
            EXPECT_EQ(call.p1, 1u);
            EXPECT_EQ(pList->nCount, 1);
            EXPECT_EQ(pList->dwSize, 32768u);
            // No terminator is copied, so the 300-character answer ends properly only if the page
            // offers a zeroed buffer. The minimum keeps the copy within the size the page states.
            memcpy(pList->ppszTexts[0], c.strAnswer.data(),
                   std::min<size_t>(c.strAnswer.size(), pList->dwSize));
            return 1;
        });
        ASSERT_TRUE(host.Open()) << c.pszName;
        host.ClickControl(IDC_BROWSE);
        // The comparison covers the first 1023 characters at most, so the length is checked
        // separately. For the full buffer it is 32767 and not 32768, the last byte being given up
        // for the terminator.
        EXPECT_EQ(host.ControlText(IDC_EDIT_ADDRESS), c.strEdit.substr(0, 1023)) << c.pszName;
        EXPECT_EQ(::GetWindowTextLengthA(host.Control(IDC_EDIT_ADDRESS)),
                  static_cast<int>(c.strEdit.size()))
            << c.pszName;
        EXPECT_EQ(::GetFocus() == host.Control(IDC_EDIT_ADDRESS), c.bFocus) << c.pszName;
        // Choosing nothing is not a failure: the browser answered 1, so Browse stays usable even
        // in the cases that leave the edit empty.
        EXPECT_TRUE(host.Enabled(IDC_BROWSE)) << c.pszName;
    }
}

TEST(AddressTest, ABrowserThatFailsLeavesTheEditAndDisablesBrowse) {
    PageHost host;
    host.Seed({1, 0, 0, ""});
    // The answer 0 means the browser failed, unlike an answer of 1 with an empty buffer.
    host.Console().Script(HOSTREQ_BROWSE_ADDRESSES, [](const HostCall&) { return 0; });
    ASSERT_TRUE(host.Open());
    FocusAddressEdit(host);
    host.Type("kept");
    host.ClickControl(IDC_BROWSE);
    EXPECT_EQ(host.ControlText(IDC_EDIT_ADDRESS), "kept");
    EXPECT_FALSE(host.Enabled(IDC_BROWSE));
    EXPECT_TRUE(host.Boxes().empty()) << "nothing is shown";
}

} // namespace
} // namespace qx::test

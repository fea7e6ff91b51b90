// The answers to the host requests that the page relies on: tree items and their records,
// the connection of the target, host contexts, message-type names.
#include "console_fixture.h"

#include <QXViewFormRecords.h>

using namespace qx::console;

namespace {

// Requests carry pointers as integers. A test hands over the address of a local through Addr, Ask
// returns 1 for an answered request and 0 for a refused one, and the answer is then read out of
// the local.
class HostRequests : public ConsoleFixture {
protected:
    int Ask(WORD code, UINT_PTR p1, UINT_PTR p2) {
        return Con().Answer(COMPID_CENTRAL_ALERT, code, p1, p2);
    }
    template <typename T> UINT_PTR Addr(T& t) { return reinterpret_cast<UINT_PTR>(&t); }
};

// Follows the ids from the current item to its record, then to its parent and the parent's record.
// Target index 1 must come back as task number 2. The ids must be nonzero, since the later
// requests are made with them.
TEST_F(HostRequests, TheCurrentItemItsRecordAndItsParentNameTheTarget) {
    ASSERT_TRUE(StartConsole());
    Con().SelectTarget(1);
    DWORD item = 0, parent = 0;
    ASSERT_EQ(Ask(HOSTREQ_GET_CURRENT_ITEM, 0, Addr(item)), 1);
    ASSERT_NE(item, 0u);
    TREEITEMINFO info{};
    ASSERT_EQ(Ask(HOSTREQ_GET_ITEM_INFO, item, Addr(info)), 1);
    EXPECT_EQ(std::string(info.strName), "Halcyra Central Alert");
    EXPECT_EQ(info.nTaskNumber, 2) << "the second target";
    ASSERT_EQ(Ask(HOSTREQ_GET_PARENT_ITEM, item, Addr(parent)), 1);
    ASSERT_NE(parent, 0u);
    ASSERT_EQ(Ask(HOSTREQ_GET_ITEM_INFO, parent, Addr(info)), 1);
    EXPECT_EQ(std::string(info.strName), "BRANCH01");
    DWORD none = 0;
    EXPECT_EQ(Ask(HOSTREQ_GET_PARENT_ITEM, parent, Addr(none)), 0) << "a machine has no parent";
    EXPECT_EQ(Ask(HOSTREQ_GET_ITEM_INFO, 0x7777, Addr(info)), 0) << "no such item";
}

TEST_F(HostRequests, TheConnectionIsLocalHereAndNamesTheRemoteMachineThere) {
    ASSERT_TRUE(StartConsole());
    // Just a start value: a request that returned 1 without writing would leave the 7 for the
    // comparison to see.
    DWORD mode = 7;
    ASSERT_EQ(Ask(HOSTREQ_GET_CONNECTION_MODE, 0, Addr(mode)), 1);
    EXPECT_EQ(mode, QXCONN_LOCAL);
    Con().SelectTarget(1);
    ASSERT_EQ(Ask(HOSTREQ_GET_CONNECTION_MODE, 0, Addr(mode)), 1);
    EXPECT_EQ(mode, QXCONN_REMOTE);
    // The list gives one size for both texts, here the 6 bytes of a. So each name is cut to five
    // characters and a zero: WORKGROUP arrives as WORKG although b has 1024 bytes.
    char a[6] = "xxxxx", b[1024] = "";
    LPSTR texts[] = {a, b};
    TEXTLIST list{2, sizeof a, texts};
    ASSERT_EQ(Ask(HOSTREQ_GET_CONNECTION_NAMES, 0, Addr(list)), 1);
    EXPECT_STREQ(a, "BRANC") << "cut to the buffer, zero-terminated";
    EXPECT_STREQ(b, "WORKG");
}

TEST_F(HostRequests, AContextFitsItsTargetUntilTheTargetChangesAndIsReleasedToZero) {
    ASSERT_TRUE(StartConsole());
    DWORD context = 0;
    ASSERT_EQ(Ask(HOSTREQ_GET_CONTEXT, Addr(context), 0), 1);
    ASSERT_NE(context, 0u);
    EXPECT_EQ(Ask(HOSTREQ_CHECK_CONTEXT, context, 0), 1);
    // The check judges the context against the target selected at that moment and does not end it:
    // 0 while target 1 is selected, 1 again back on target 0.
    Con().SelectTarget(1);
    EXPECT_EQ(Ask(HOSTREQ_CHECK_CONTEXT, context, 0), 0) << "the target changed";
    Con().SelectTarget(0);
    EXPECT_EQ(Ask(HOSTREQ_CHECK_CONTEXT, context, 0), 1) << "one context per target";
    // Release takes the variable's address, where the check took its value, because it also sets
    // the variable to zero.
    ASSERT_EQ(Ask(HOSTREQ_RELEASE_CONTEXT, Addr(context), 0), 1);
    EXPECT_EQ(context, 0u);
    DWORD again = 0;
    ASSERT_EQ(Ask(HOSTREQ_GET_CONTEXT, Addr(again), 0), 1);
    EXPECT_NE(again, 0u);
}

TEST_F(HostRequests, MessageTypeNamesComeInTheConsolesLanguageAndFitTheList) {
    struct Case {
        Language language;
        int offered;
        const char* first;
    };
    const Case cases[] = {{Language::English, 10, "Errors"},
                          {Language::Hungarian, 10, "Hibák"},
                          {Language::English, 4, "Errors"}};
    for (const Case& c : cases) {
        ConsoleOptions options;
        options.language = c.language;
        ASSERT_TRUE(StartConsole(ConsoleConfig::Defaults(), options));
        // Ten buffers exist in every case, also when the list offers four. nCount goes in as the
        // number offered and must not come back larger.
        std::vector<std::vector<char>> buffers(10, std::vector<char>(1024, 0));
        std::vector<LPSTR> texts;
        for (auto& b : buffers)
            texts.push_back(b.data());
        TEXTLIST list{c.offered, 1024, texts.data()};
        ASSERT_EQ(Ask(HOSTREQ_GET_MSGTYPE_NAMES, 0, Addr(list)), 1);
        EXPECT_EQ(list.nCount, c.offered) << "never more than offered";
        EXPECT_STREQ(buffers[1].data(), c.first);
        StopConsole();
    }
}

} // namespace

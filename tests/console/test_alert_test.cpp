// What the console's "Send test alert" box says for each answer of the alert daemon.
#include "TestAlert.h"

#include <gtest/gtest.h>

#include <string>

using namespace qx::console;

namespace {

TEST(TestAlertResult, TheBoxSaysWhatHappenedAndWhatToDo) {
    struct Case {
        const char* pszAnswer;
        bool bHungarian;
        bool bOk;
        const char* pszSays;
    } cases[] = {
        {R"({"ok":true,"via":"local mail folder","results":[{"to":"a@corp","answer":"written"}]})",
         false, true, "a@corp: written"},
        {R"({"ok":false,"results":[{"to":"a@corp","answer":"550 no such user"}]})", false, false,
         "a@corp: 550 no such user"},
        // A first run without a mail server: the mail went to the local folder all the same.
        {R"({"ok":true,"note":"no address is stored yet","via":"local mail folder /m",)"
         R"("results":[{"to":"root@localhost","answer":"written"}]})",
         false, true, "No address is stored yet: the test mail went to the local mail folder"},
        // No address stored: the page is where the user adds one, not a command-line option.
        {R"({"ok":false,"error":"no valid address is stored","reason":"no address"})", false, false,
         "Add one under Notify addresses on the Central alert page"},
        {R"({"ok":false,"error":"no valid address is stored","reason":"no address"})", true, false,
         "a Központi Értesítő oldalon"},
        {R"({"ok":false,"error":"the mail server refused the login"})", false, false,
         "the mail server refused the login"},
        {"not json", false, false, "not json"},
    };
    for (const Case& c : cases) {
        bool bOk = !c.bOk;
        const std::string strText = DescribeTestResult(c.pszAnswer, c.bHungarian, bOk);
        EXPECT_EQ(bOk, c.bOk) << c.pszAnswer;
        EXPECT_NE(strText.find(c.pszSays), std::string::npos) << strText;
        EXPECT_EQ(strText.find("--to"), std::string::npos) << strText;
    }
}

} // namespace

// The machines managed from the window: File > Add machine (names checked, duplicates
// refused, the configuration file and the tree at once, the section seeded) and File > Remove
// machine (asked first), and the message for a section another console holds.
#include "console_fixture.h"

#include <resource.h>

using namespace qx::console;

namespace {

// The tests compare two views of the same machines: the tree on the screen and the configuration
// file, read again from disk on each call, so a change that reached just one of them shows.
class ConsoleMachines : public ConsoleFixture {
protected:
    // Walks the siblings at the root, so it returns the machines without the components beneath
    // them. This machine is among them, as it is not in FileMachines.
    std::vector<std::string> TreeMachines() {
        std::vector<std::string> out;
        CTreeCtrl& tree = Frame().Tree();
        for (HTREEITEM m = tree.GetRootItem(); m; m = tree.GetNextSiblingItem(m))
            out.push_back(std::string(tree.GetItemText(m)));
        return out;
    }
    // Gives the remote machines as host\domain in the file's order. A file that can't be loaded
    // fails the test with the loader's message and yields an empty list instead of stopping here.
    std::vector<std::string> FileMachines() {
        std::string error;
        auto c = LoadConfig(m_env.Folder() / "console.ini", error);
        EXPECT_TRUE(c) << error;
        std::vector<std::string> out;
        for (const RemoteMachine& r : c ? c->remotes : std::vector<RemoteMachine>{})
            out.push_back(r.host + "\\" + r.domain);
        return out;
    }
};

// Runs the refusals first and the two additions last against one running console. The file and the
// tree are compared after every case, so a refused name that still changed either of them is
// caught at its own row.
TEST_F(ConsoleMachines, AddMachineChecksTheNamesAndWritesFileAndTreeAtOnce) {
    ConsoleConfig config = ConsoleConfig::Defaults();
    config.remotes.push_back({"BRANCH01", "WORKGROUP"});
    std::string error;
    // Saved before the start so that the file already holds BRANCH01 when the first refused case
    // reads it.
    ASSERT_TRUE(SaveConfig(m_env.Folder() / "console.ini", config, error)) << error;
    ASSERT_TRUE(StartConsole(config));
    struct Case {
        const char* host;
        const char* domain;
        const char* refusal; // a part of the message, or null when the machine is added
    };
    // The last two refusals concern duplicates: "branch01" in "workgroup" differs from the managed
    // machine just in case, and "testhost" is this machine's own name, refused although the domain
    // is another.
    const Case cases[] = {
        {"bad name", "CORP", "is not a machine name"},
        {"-lab", "CORP", "is not a machine name"},
        {"lab..corp", "CORP", "is not a machine name"},
        {"", "CORP", "is not a machine name"},
        {"LAB7", "BAD\\DOMAIN", "is not a domain or workgroup name"},
        {"LAB7", "", "is not a domain or workgroup name"},
        {"branch01", "workgroup", "already manages"},
        {"testhost", "ELSEWHERE", "already manages"},
        {"lab-7.science.example", "SCIENCE", nullptr},
        {"LAB8", "SCIENCE", nullptr},
    };
    std::vector<std::string> added = {"BRANCH01\\WORKGROUP"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " in " + c.domain);
        std::string message;
        bool ok = Con().AddMachine(c.host, c.domain, message);
        if (c.refusal) {
            EXPECT_FALSE(ok);
            EXPECT_NE(message.find(c.refusal), std::string::npos) << message;
        } else {
            EXPECT_TRUE(ok) << message;
            added.push_back(std::string(c.host) + "\\" + c.domain);
            EXPECT_EQ(
                ReadNumber("Windows:\\" + std::string(c.host) + "\\" + c.domain + "\\MailNotifier",
                           "#rights"),
                0u)
                << "the new machine's section is seeded";
        }
        EXPECT_EQ(FileMachines(), added);
        // The tree has one row more than the file, for this machine. After both additions the file
        // holds three machines and the tree four.
        EXPECT_EQ(TreeMachines().size(), added.size() + 1);
    }
    EXPECT_EQ(TreeMachines().back(), "LAB8 (SCIENCE) (settings stored here)");
}

// The keys are queued ahead and consumed once the menu and then the dialog run: A picks the
// command, Tab moves from the name to the domain, Enter accepts.
TEST_F(ConsoleMachines, TheAddMachineDialogTakesNameAndDomainFromTheKeyboard) {
    ASSERT_TRUE(StartConsole(ConsoleConfig::Defaults()));
    AltLetter('F');
    Key('A'); // &Add machine...
    qxInjectText("LAB7");
    Key(VK_TAB);
    qxInjectText("SCIENCE");
    Key(VK_RETURN);
    Pump();
    EXPECT_EQ(FileMachines(), (std::vector<std::string>{"LAB7\\SCIENCE"}));
    EXPECT_EQ(TreeMachines(), (std::vector<std::string>{"This machine (TESTHOST)",
                                                        "LAB7 (SCIENCE) (settings stored here)"}));
}

// Asks twice about the same machine. No must leave the file as it was; Yes must take the machine
// out of file and tree, put the console back on target 0 and leave the machine's stored section
// readable.
TEST_F(ConsoleMachines, RemoveMachineAsksAndRemovesTheSelectedOne) {
    ConsoleConfig config = WithRemote();
    config.remotes.push_back({"LAB7", "SCIENCE"});
    std::string error;
    ASSERT_TRUE(SaveConfig(m_env.Folder() / "console.ini", config, error)) << error;
    ASSERT_TRUE(StartConsole(config));
    Con().SelectTarget(1);
    // The answer is registered before the call, because RemoveMachineAsked does not return until
    // its question is answered.
    OnNextBox([] { Key('N'); }); // &No
    Con().RemoveMachineAsked();
    Pump();
    EXPECT_NE(g_boxText.find("Remove BRANCH01 (WORKGROUP) from the console?"), std::string::npos)
        << g_boxText;
    EXPECT_EQ(FileMachines(), (std::vector<std::string>{"BRANCH01\\WORKGROUP", "LAB7\\SCIENCE"}));
    OnNextBox([] { Key(VK_RETURN); }); // Yes
    Con().RemoveMachineAsked();
    EXPECT_NE(g_boxText.find("Remove BRANCH01"), std::string::npos) << g_boxText;
    EXPECT_EQ(FileMachines(), (std::vector<std::string>{"LAB7\\SCIENCE"}));
    EXPECT_EQ(TreeMachines(), (std::vector<std::string>{"This machine (TESTHOST)",
                                                        "LAB7 (SCIENCE) (settings stored here)"}));
    EXPECT_EQ(Con().TargetList().CurrentIndex(), 0u) << "the console works on this machine";
    EXPECT_EQ(ReadNumber(kRemote, "#rights"), 0u) << "the stored settings are kept";
}

TEST_F(ConsoleMachines, ASectionAnotherConsoleHoldsIsReportedInUseWithItsPath) {
    ASSERT_TRUE(StartConsole());
    CQxCompMan other;
    // A second manager in this process plays the other console. It takes the lock after the start
    // and before the page is opened, and holds it until the checks are done.
    ASSERT_EQ(other.LockComponent(kLocal, 2, 0xFFFFFFFF), 0);
    OnNextBox([] { Key(VK_RETURN); });
    Con().OpenPage();
    EXPECT_EQ(g_boxText, "The settings of This machine (TESTHOST) are in use by another console "
                         "(Local:\\MailNotifier). Try again when it is done.");
    EXPECT_EQ(Con().Page(), nullptr);
    other.UnlockComponent(kLocal);
}

} // namespace

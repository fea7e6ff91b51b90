// The qxstore command: every subcommand with its output and exit code.
#include "StoreFixture.h"

#include <csignal>
#include <cstring>

namespace {

// Runs the qxstore command against the fixture's store and checks its exit code and what it
// prints, often opening the same store as a party to see what was really written. The tests agree
// on the exit codes: 0 for success, 1 for something not found, 2 for wrong usage, 3 for a locked
// component and 4 for bad paths, bad import files or a damaged store. Short commands run to their
// end in one call, while watch and lock are started in the background and must report on standard
// error that they are ready before the test goes on. Setting m_file to another store sends later
// commands and parties there.
class QxStoreTest : public BackendTest {};
// What only the store file shows.
class QxStoreFileTest : public StoreTest {};

TEST_P(QxStoreTest, SubcommandsPrintAndExitAsDocumented) {
    // The steps run in order on one store and build on each other. A new item needs --number or
    // --text; once "Enabled" exists as a number, set does without, and "many" is refused because
    // of that type.
    struct Step {
        std::vector<std::string> args;
        int nExit;
        std::string strOut; // exact standard output; for failures a part of standard error
    } steps[] = {
        {{"set", kMail, "Enabled", "1"}, 2, "--number or --text"},
        {{"set", kMail, "Enabled", "1", "--number"}, 0, ""},
        {{"set", kMail, "Address", "a@b.hu; c@d.hu", "--text"}, 0, ""},
        {{"set", kMail, "Enabled", "0"}, 0, ""},
        {{"set", kMail, "Enabled", "many"}, 2, "not a 32-bit decimal number"},
        {{"get", "local:\\mailnotifier", "ENABLED"}, 0, "0\n"},
        {{"get", kMail, "Address"}, 0, "a@b.hu; c@d.hu\n"},
        {{"get", kMail, "Missing"}, 1, "Local:\\MailNotifier item \"Missing\": not found"},
        {{"get", "NoRoot", "Enabled"}, 4, "NoRoot item \"Enabled\": bad path"},
        {{"list", kMail}, 0, "Address\ttext\ta@b.hu; c@d.hu\nEnabled\tnumber\t0\n"},
        {{"list", kMail, "--json"},
         0,
         "[\n  {\n    \"name\": \"Address\",\n    \"type\": \"text\",\n    \"value\": \"a@b.hu; "
         "c@d.hu\"\n  },\n  {\n    \"name\": \"Enabled\",\n    \"type\": \"number\",\n    "
         "\"value\": 0\n  }\n]\n"},
        {{"display-name", "Local:\\MailNotifier\\Enabled", "Bekapcsolva"}, 0, ""},
        {{"display-name", "Local:\\MailNotifier\\Enabled"}, 0, "Bekapcsolva\n"},
        {{"display-name", "Local:\\MailNotifier\\Detailed"}, 1, "not found"},
        {{"delete", kMail, "Enabled"}, 0, ""},
        {{"delete", kMail, "Enabled"}, 1, "item \"Enabled\": not found"},
        {{"get"}, 2, "get needs PATH ITEM"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"lock", kMail}, 2, "--hold"},
    };
    for (const Step& step : steps) {
        std::string strLine;
        for (const auto& a : step.args)
            strLine += a + " ";
        SCOPED_TRACE(strLine);
        const Run r = Tool(step.args);
        EXPECT_EQ(r.nExit, step.nExit) << r.strErr;
        // Success has to match the whole output, so anything extra printed fails the step; a
        // failure needs just the telling part of its message.
        if (step.nExit == 0)
            EXPECT_EQ(r.strOut, step.strOut);
        else
            EXPECT_NE(r.strErr.find(step.strOut), std::string::npos) << r.strErr;
    }
}

TEST_P(QxStoreTest, ExportLeavesPasswordsOutAndImportRestores) {
    {
        auto s = Party();
        ASSERT_EQ(SetNumber(*s, kMail, "Message Type", 511), 0);
        ASSERT_EQ(SetText(*s, "Local:\\MailNotifier\\Sub", "Quote", "say \"hi\"\n"), 0);
        ASSERT_EQ(s->SetDisplayName("Local:\\MailNotifier\\Message Type", "Típusok"), 0);
        CQxAccounts* pAccounts = nullptr;
        ASSERT_EQ(s->OpenAccounts("Local:\\Security\\Accounts", &pAccounts), 0);
        // Zeroes the fields that are not filled in, so that no stray bytes are stored.
        ACCOUNTRECORD r{};
        std::strcpy(r.szUser, "admin");
        std::strcpy(r.szPassword, "TopSecret99");
        ASSERT_EQ(pAccounts->WriteAccount(1, &r), 0);
        s->CloseAccounts("Local:\\Security\\Accounts", &pAccounts);
    }
    const Run exported = Tool({"export"});
    ASSERT_EQ(exported.nExit, 0) << exported.strErr;
    EXPECT_EQ(exported.strOut.find("TopSecret99"), std::string::npos);
    // Shows that the account was exported at all; without this the missing password would prove
    // nothing.
    EXPECT_NE(exported.strOut.find("\"user\": \"admin\""), std::string::npos);
    const std::string strExport = (m_dir / "export.json").string();
    // The temporary stream is closed at the end of the statement, so the text is complete on disk
    // before the tool opens the file.
    std::ofstream(strExport) << exported.strOut;

    m_file = OtherStore(); // a new installation
    EXPECT_EQ(Tool({"import", strExport}).nExit, 0);
    auto s = Party();
    // Asked for in lower case, the item still has to be found after the import.
    EXPECT_EQ(GetNumber(*s, kMail, "message type"), 511);
    // The quotes and the line break have to survive being escaped in the JSON and read back.
    EXPECT_EQ(GetText(*s, "Local:\\MailNotifier\\Sub", "Quote"), "say \"hi\"\n");
    char sz[COMP_MAX_PATH];
    ASSERT_EQ(s->GetDisplayName("Local:\\MailNotifier\\Message Type", sz, sizeof sz), 0);
    EXPECT_STREQ(sz, "Típusok");

    std::ofstream(strExport) << "{\"components\": [{\"path\": \"Local:\\\\X\", \"items\": "
                                "[{\"name\": \"n\", \"type\": \"number\", \"value\": -1}]}]}";
    // Numbers are unsigned 32-bit values, so -1 is refused and not wrapped round to 4294967295.
    EXPECT_EQ(Tool({"import", strExport}).nExit, 4);
    // A file that fails part-way writes none of its components.
    std::ofstream(strExport) << "{\"components\": ["
                                "{\"path\": \"Local:\\\\Good\", \"items\": "
                                "[{\"name\": \"n\", \"type\": \"number\", \"value\": 1}]},"
                                "{\"path\": \"Local:\\\\Bad\", \"items\": "
                                "[{\"name\": \"a\\\\b\", \"type\": \"number\", \"value\": 1}]}]}";
    const Run partial = Tool({"import", strExport});
    EXPECT_EQ(partial.nExit, 4);
    EXPECT_NE(partial.strErr.find("Local:\\Bad item \"a\\b\": bad item name"), std::string::npos)
        << partial.strErr;
    // "Local:\Good" comes first in the file and is valid by itself, so a 1 here would mean that it
    // was written before the bad item was met.
    EXPECT_EQ(GetNumber(*s, "Local:\\Good", "n"), -1);
    std::ofstream(strExport) << "{\"components\": [";
    const Run bad = Tool({"import", strExport});
    EXPECT_EQ(bad.nExit, 4);
    EXPECT_NE(bad.strErr.find("invalid JSON"), std::string::npos);
}

TEST_P(QxStoreTest, WatchPrintsOtherPartiesChangesAndLockHoldsOff) {
    const pid_t watcher = Start({"watch", kMail, "--count", "2"}, "watch");
    ASSERT_GT(watcher, 0);
    // Without this wait the first set could commit before the watcher has registered, and the
    // watcher would then never reach its count of 2.
    WaitForErr("watch", "watching");
    ASSERT_EQ(Tool({"set", kMail, "Enabled", "1", "--number"}).nExit, 0);
    // Must not use up one of the two changes, or the watcher would end before "Detailed" and print
    // the wrong lines.
    ASSERT_EQ(Tool({"set", "Local:\\Other", "Enabled", "1", "--number"}).nExit, 0);
    ASSERT_EQ(Tool({"set", kMail, "Detailed", "1", "--number"}).nExit, 0);
    const Run watched = Finish(watcher, "watch");
    EXPECT_EQ(watched.nExit, 0);
    EXPECT_EQ(watched.strOut, "Local:\\MailNotifier\tEnabled\nLocal:\\MailNotifier\tDetailed\n");

    // Held far longer than the test needs; the signal below ends it. The wait that follows makes
    // sure that the lock is in place before the refusals are tried.
    const pid_t locker = Start({"lock", kMail, "--write", "--hold", "60"}, "lock");
    WaitForErr("lock", "locked");
    const Run refused = Tool({"set", kMail, "Enabled", "0"});
    EXPECT_EQ(refused.nExit, 3);
    EXPECT_NE(refused.strErr.find("item \"Enabled\": locked"), std::string::npos);
    // A lock without --write is refused as well while the write lock is held.
    EXPECT_EQ(Tool({"lock", kMail, "--hold", "0"}).nExit, 3);
    // A failed spawn leaves -1, and kill(-1) would signal every process of the user.
    ASSERT_GT(locker, 0);
    kill(locker, SIGTERM);
    // The signal has to end the command in good order, with exit code 0, and the set that follows
    // shows that the component is free again.
    EXPECT_EQ(Finish(locker, "lock").nExit, 0);
    EXPECT_EQ(Tool({"set", kMail, "Enabled", "0"}).nExit, 0);
}

TEST_P(QxStoreTest, LockRefusesAHoldOutOfRange) {
    // Each used to be taken as a wait for ever; a run still going after a while is stopped.
    for (const char* pszHold : {"-1", "2147484", "4294967295", "-2147483648"}) {
        SCOPED_TRACE(pszHold);
        const pid_t pid = Start({"lock", kMail, "--hold", pszHold}, "hold");
        ASSERT_GT(pid, 0);
        int status = 0;
        pid_t nDone = 0;
        // Looks every 10 ms, up to 300 times, so for about three seconds. With WNOHANG, waitpid
        // answers 0 as long as the child runs.
        for (int i = 0; i < 300 && (nDone = waitpid(pid, &status, WNOHANG)) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The command is still holding the lock. It is stopped and collected, so that it does not
        // stay behind to disturb the next round, and its status then fails the check below.
        if (nDone == 0) {
            kill(pid, SIGTERM);
            waitpid(pid, &status, 0);
        }
        const std::string strErr = Slurp((m_dir / "hold.err").string());
        // The exit code means something only if the process ended by itself, so that is asked
        // first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << strErr;
        EXPECT_NE(strErr.find("from 0 to 2147483"), std::string::npos) << strErr;
    }
    // The lower end of the range is accepted, and it also shows that none of the refused runs left
    // the component locked.
    EXPECT_EQ(Tool({"lock", kMail, "--hold", "0"}).nExit, 0);
}

TEST_P(QxStoreTest, ImportRefusesATextHoldingAZeroCharacter) {
    const std::string strFile = (m_dir / "zero.json").string();
    struct Case {
        const char* pszJson;
        const char* pszNamed; // in the message
    } cases[] = {
        {R"({"components": [{"path": "Local:\\Z", "items": [{"name": "Address",
            "type": "text", "value": "a@b.hu\u0000c@d.hu"}]}]})",
         "item \"Address\""},
        {R"({"components": [{"path": "Local:\\Z", "items": [{"name": "Nul\u0000led",
            "type": "number", "value": 1}]}]})",
         "item \"Nul\""},
        {R"({"components": [{"path": "Local:\\Z", "items": [{"name": "Shown",
            "type": "number", "value": 1, "displayName": "x\u0000y"}]}]})",
         "item \"Shown\""},
        {R"({"components": [{"path": "Local:\\Z\u0000Y", "items": []}]})", "Local:\\Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszJson);
        std::ofstream(strFile) << c.pszJson;
        const Run r = Tool({"import", strFile});
        EXPECT_EQ(r.nExit, 4);
        // A name that itself holds the zero character is shown up to it: "Nul" for the second
        // case.
        EXPECT_NE(r.strErr.find(c.pszNamed), std::string::npos) << r.strErr;
    }
    auto s = Party();
    QXFINDHANDLE h{};
    char sz[COMP_MAX_PATH];
    uint32_t cb = sizeof sz;
    // None of the refused files may have left an item behind, not even "Shown", whose number was
    // valid and whose display name was at fault.
    EXPECT_EQ(s->FindFirstItem("Local:\\Z", &h, sz, &cb), COMP_E_NOMOREITEMS);
    // The handle is closed although the search found nothing.
    s->FindCloseItem(&h);
}

TEST_P(QxStoreTest, ExportWritesATextsBytesAsTheyAreAndImportReadsThemBack) {
    // A store text need not be UTF-8. Each text as the export writes it, between its quotes.
    const struct {
        const char* pszText;
        const char* pszWritten;
    } cases[] = {
        {"say \"hi\" \\ /", R"(say \"hi\" \\ /)"},
        {"b\bf\fn\nr\rt\tc\x01\x7f", R"(b\u0008f\u000cn\nr\rt\tc\u0001)"
                                     "\x7f"},
        {"Latin-1 \xe9t\xe9", "Latin-1 \xe9t\xe9"},
        {"cut short \xe2\x82", "cut short \xe2\x82"},
        {"surrogate \xed\xa0\x80 overlong \xc0\xaf", "surrogate \xed\xa0\x80 overlong \xc0\xaf"},
        {"last plane \xf4\x8f\xbd\x81\xf4\x8f\xbc\x88",
         "last plane \xf4\x8f\xbd\x81\xf4\x8f\xbc\x88"},
        {"t\xc3\xadpus", "t\xc3\xadpus"},
    };
    const char* const pszPath = "Local:\\Bytes";
    {
        auto s = Party();
        // The items are named T0 to T6 after their place in the table, so the check after the
        // import can pair them up again.
        for (size_t i = 0; i < std::size(cases); ++i)
            ASSERT_EQ(SetText(*s, pszPath, ("T" + std::to_string(i)).c_str(), cases[i].pszText), 0);
    }
    const Run exported = Tool({"export", pszPath});
    ASSERT_EQ(exported.nExit, 0) << exported.strErr;
    for (const auto& c : cases)
        EXPECT_NE(exported.strOut.find("\"value\": \"" + std::string(c.pszWritten) + "\"\n"),
                  std::string::npos)
            << c.pszText;
    const std::string strExport = (m_dir / "bytes.json").string();
    std::ofstream(strExport) << exported.strOut;
    // The import goes into another store, so the texts read below can only have come from the
    // file.
    m_file = OtherStore();
    const Run imported = Tool({"import", strExport});
    ASSERT_EQ(imported.nExit, 0) << imported.strErr;
    auto s = Party();
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(GetText(*s, pszPath, ("T" + std::to_string(i)).c_str()), cases[i].pszText);
    // Exporting the second store has to give the same bytes again, which also covers order and
    // layout.
    EXPECT_EQ(Tool({"export", pszPath}).strOut, exported.strOut);
}

TEST_P(QxStoreTest, ImportNamesTheByteAndLineWhereTheFileStopsBeingJson) {
    const std::string strFile = (m_dir / "broken.json").string();
    const struct {
        const char* pszJson;
        const char* pszError;
    } cases[] = {
        {"{\"components\": [", "invalid JSON at byte 16 (line 1)"},
        {"{\n  \"components\": [\n    x]}", "invalid JSON at byte 24 (line 3)"},
        // A byte that is not UTF-8 counts as the one byte it is.
        {"{\n \"a\": \"\xff\xfe\",\n \"b\": ]}", "invalid JSON at byte 20 (line 3)"},
        {"{\"a\": \"\\uDBFF\\uDF41\"\n, ]", "invalid JSON at byte 23 (line 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszJson);
        // Replaces the file of the round before, since opening it for writing empties it.
        std::ofstream(strFile) << c.pszJson;
        const Run r = Tool({"import", strFile});
        EXPECT_EQ(r.nExit, 4);
        EXPECT_NE(r.strErr.find("import " + strFile + ": " + c.pszError), std::string::npos)
            << r.strErr;
    }
}

TEST_F(QxStoreFileTest, ExportOfADamagedStoreGivesTheDatabasesReason) {
    // The export has to end with an error and pass on the reason SQLite gives, instead of printing
    // a part of the store as if it were whole.
    DamageItemPages();
    const Run r = Tool({"export"});
    EXPECT_EQ(r.nExit, 4);
    EXPECT_NE(r.strErr.find("malformed"), std::string::npos) << r.strErr;
}

QX_STORE_BACKENDS(QxStoreTest);

} // namespace

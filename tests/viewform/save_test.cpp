// Saving: compare-and-set writes under a lock, the retry question, rights bits, list and tree
// write-back, checked paths, accounts, hook mode.
#include "ViewFormTest.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. It stands outside the namespaces because inside
// one it would name a different variable.
extern char** environ;

namespace qx::test::viewform {
namespace {

// Compared with the box texts as a whole, so a changed wording in the form makes the tests that
// use it fail.
const char* const kWriteError =
    "There was an error while writing the data! Do you want to try it again?";

// Lists the names in the order the store enumerates them. A non-zero result ends the loop, so a
// store error looks the same as the end of the list.
std::vector<std::string> ItemNames(CQxCompMan& store, const std::string& strPath) {
    std::vector<std::string> names;
    QXFINDHANDLE hFind{};
    char szName[1024];
    uint32_t cb = sizeof szName;
    // The size is passed by address, so it is set back to the full buffer before each further
    // call; otherwise a short name could leave too little room for a longer one after it.
    for (int32_t n = store.FindFirstItem(strPath.c_str(), &hFind, szName, &cb); n == 0;
         cb = sizeof szName, n = store.FindNextItem(&hFind, szName, &cb))
        names.push_back(szName);
    store.FindCloseItem(&hFind);
    return names;
}

// Sets an item in another process, with the administrator's command; its exit code.
int SetInOtherProcess(const std::string& strPath, const std::string& strItem,
                      const std::string& strValue, bool bNumber) {
    // The pointers in argv lead into these strings, so args must stay unchanged until the process
    // has been started.
    std::vector<std::string> args = {
        QXTEST_QXSTORE, "--store", g_compMan.StoreFile(),          "set", strPath,
        strItem,        strValue,  bNumber ? "--number" : "--text"};
    std::vector<char*> argv;
    for (std::string& str : args)
        argv.push_back(str.data());
    // The argument array of a new process has to end in a null pointer.
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    // Waiting for the exit means that the other process has finished its change before the test
    // goes on. A process that could not be started or did not exit normally gives -1, which the
    // callers' comparison with 0 catches.
    int nStatus = 0;
    waitpid(pid, &nStatus, 0);
    return WIFEXITED(nStatus) ? WEXITSTATUS(nStatus) : -1;
}

// Shared ground of the save tests: a page loaded with known values, one edit that changes them
// all, and readers for what the store holds afterwards. A test usually loads, edits, perhaps lets
// another party interfere, saves, and then compares the store, the boxes and the number of locks.
class SaveTest : public ViewFormTest {
protected:
    // The page with three numbers and two texts of Section() bound and loaded.
    CTestPage& LoadedPage(DWORD dwOptions = 0) {
        // The values are stored before LoadData, so the page takes 1, 2, 3 and the old texts as
        // the state its later compare-and-set writes expect.
        CTestPage& page = MakePage(dwOptions);
        SetNumber("One", 1);
        SetNumber("Two", 2);
        SetNumber("Three", 3);
        SetText("Name", "old name");
        SetText("Shown", "old shown");
        page.AddSection(ThreeNumbersTwoTexts(m_items, m_texts));
        page.LoadData();
        return page;
    }
    // Gives the numbers 10, 11 and 12. Name changes through its variable and Shown through its
    // edit control, so a save has to collect both kinds. The modified flag is left alone; tests
    // that need it set it themselves.
    void ChangeAll(CTestPage& page) {
        for (int i = 0; i < 3; ++i)
            page.m_dwValue[i] = 10 + i;
        page.m_strValue[0] = "new name";
        page.m_editText.SetWindowText("new shown");
    }
    std::vector<int64_t> Numbers() { return {Number("One"), Number("Two"), Number("Three")}; }
    // Counts the lock calls made through the page's store, not the locks held now. Failed attempts
    // and the reload's lock count too, so tests take the number before the save and compare the
    // difference.
    int Locks() const { return static_cast<int>(m_pStore->m_lockedPaths.size()); }

    // Members rather than locals of LoadedPage, because the section points at these arrays and the
    // page still uses them after that helper has returned.
    DWORDBINDING m_items[3];
    STRINGBINDING m_texts[2];
};

TEST_F(SaveTest, WritesEveryBoundItemAndReloads) {
    CTestPage& page = LoadedPage();
    ChangeAll(page);
    page.SetModified(TRUE);
    // Drops the entries of the first load, so the log starts with the save.
    page.m_log.clear();
    page.SaveData();
    EXPECT_EQ(Numbers(), (std::vector<int64_t>{10, 11, 12}));
    EXPECT_EQ(Text("Name"), "new name");
    EXPECT_EQ(Text("Shown"), "new shown");
    ASSERT_GE(page.m_log.size(), 2u);
    // The controls are read into the variables first; without this step the text typed into the
    // Shown control would not reach the store. The load entry after it is the reload that ends the
    // save.
    EXPECT_EQ(page.m_log[0], "update(TRUE)");
    EXPECT_EQ(page.m_log[1], "load");
    EXPECT_EQ(page.m_dwStored[0], 10u) << "the reload keeps what the store now holds";
    EXPECT_FALSE(page.m_bModified);
    EXPECT_TRUE(page.m_bLoaded);
    EXPECT_TRUE(boxes.Seen().empty());
}

// The item's second field is FALSE, so it does not count as bound, and the section has nothing to
// save. The page was not loaded before, so the lock count starts at zero and the single lock
// belongs to the reload.
TEST_F(SaveTest, ASectionWithoutBoundItemsIsNotLocked) {
    CTestPage& page = MakePage();
    DWORDBINDING item{
        "One",   FALSE,  &page.m_dwStored[0], &page.m_dwValue[0], nullptr, nullptr, nullptr,
        nullptr, nullptr};
    SECTIONBINDING section = BoundSection(&item, 1, false, false);
    section.strRightsName = "#rights"; // no rights combo box: does not count
    section.pdwRights = &page.m_dwRights;
    page.AddSection(section);
    page.SaveData();
    EXPECT_EQ(Locks(), 1) << "only the reload locked";
}

TEST_F(SaveTest, FilteredAndEditOnlyItemsAreNotWritten) {
    CTestPage& page = MakePage();
    SetNumber("Filtered", 1);
    SetNumber("Edit", 2);
    // The callbacks are plain function pointers, so their lambdas cannot capture; the counter has
    // to be static, and it is reset because it outlives a repeated run of the test.
    static int s_nExchanges;
    s_nExchanges = 0;
    // The filter lets the first item through on load and stops it on save. The second has an edit
    // control but no value variable, so a save only calls its exchange function. The weights tell
    // the calls apart: load 1, save of Edit 10, reload 1 make 12, while an exchange of the
    // filtered item on save would add 100.
    DWORDBINDING items[] = {
        {"Filtered", TRUE, &page.m_dwStored[0], &page.m_dwValue[0], nullptr, nullptr, nullptr,
         [](BOOL bSave) { return !bSave; }, [](BOOL bSave) { s_nExchanges += bSave ? 100 : 1; }},
        {"Edit", TRUE, &page.m_dwStored[1], nullptr, nullptr, nullptr, &page.m_editNumber, nullptr,
         [](BOOL bSave) { s_nExchanges += bSave ? 10 : 0; }},
    };
    page.AddSection(BoundSection(items, 2, false, false));
    page.LoadData();
    page.m_dwValue[0] = 7;
    page.m_editNumber.SetWindowText("8");
    page.SaveData();
    EXPECT_EQ(Number("Filtered"), 1);
    EXPECT_EQ(Number("Edit"), 2);
    EXPECT_EQ(s_nExchanges, 1 + 10 + 1) << "load, save (edit only), reload";
}

// A stored rights value, the combo box entry chosen, and the value expected after the save. The
// entries 0, 1 and 2 stand for 0, 4 and 2 within the mask 6.
struct RightsSaveCase {
    DWORD dwStored;
    int nSelection;
    DWORD dwWritten;
};

TEST_F(SaveTest, RightsSelectionChangesOnlyItsTwoBits) {
    // With 0x12 and entry 1, clearing the mask 6 leaves 0x10 and adding 4 gives 0x14. With 0x101
    // and entry 2, nothing is cleared and 2 is added, giving 0x103. Bits outside the mask have to
    // survive, as the last case shows with an unchanged 0x101.
    const RightsSaveCase cases[] = {
        {0x12, 1, 0x14}, {0x101, 2, 0x103}, {6, 0, 0}, {6, 1, 4}, {0x101, 0, 0x101}};
    for (const RightsSaveCase& c : cases) {
        CTestPage& page = MakePage();
        SetNumber("#rights", c.dwStored);
        page.AddSection(BoundSection(nullptr, 0, true, false));
        page.LoadData();
        page.m_cmbRights.SetCurSel(c.nSelection);
        page.SaveData();
        EXPECT_EQ(Number("#rights"), int64_t{c.dwWritten}) << c.dwStored << "/" << c.nSelection;
    }
}

// The first item fails, so the attempt stops before it has written anything. The section stays
// locked while the question is shown, and the repeated attempt runs under that same lock.
TEST_F(SaveTest, AFailedWriteStopsTheSectionAndYesWritesEverythingAgainWithoutLocking) {
    CTestPage& page = LoadedPage();
    ChangeAll(page);
    // Another console changed the first item since the load: its compare-and-set fails.
    SetNumber("One", 50);
    const int nLocksBefore = Locks();
    boxes.Answer(IDYES);
    // Runs while the retry question is open, the one moment at which the state between two
    // attempts can be seen.
    boxes.WhileNextBox([&] {
        // Nothing after the failing write was written.
        EXPECT_EQ(Numbers(), (std::vector<int64_t>{50, 2, 3}));
        // The user looks at the other change and keeps their own.
        page.m_dwStored[0] = 50;
    });
    // The first attempt expects 1 but finds 50. After the callback has set the expected value to
    // 50, the second attempt can replace 50 by 10 and go on with the other items.
    page.SaveData();
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{kWriteError});
    EXPECT_EQ(boxes.Seen()[0].buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(Locks() - nLocksBefore, 2) << "one lock for the save's attempts, one for the reload";
    EXPECT_EQ(Numbers(), (std::vector<int64_t>{10, 11, 12}));
    EXPECT_EQ(Text("Name"), "new name");
}

// Here the attempt breaks off in the middle: One goes from 1 to 10, then Two is expected to be 2
// but is 60. The repeat must not expect the loaded 1 for One any more, since the store already
// holds 10; otherwise Yes would lead to the same question again.
TEST_F(SaveTest, YesAfterAPartlyWrittenAttemptWritesTheSectionWhole) {
    CTestPage& page = LoadedPage();
    ChangeAll(page);
    // The second item changed since the load; the first was already written in this lock.
    SetNumber("Two", 60);
    boxes.Answer(IDYES);
    boxes.WhileNextBox([&] { page.m_dwStored[1] = 60; });
    page.SaveData();
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{kWriteError});
    EXPECT_EQ(Numbers(), (std::vector<int64_t>{10, 11, 12}));
    EXPECT_EQ(Text("Name"), "new name");
}

// After another process changed items this page also saves, the user's answer to the retry
// question: Yes writes the user's changes over the other's and keeps the other's change where
// the user changed nothing; No gives up as before, keeping what was written.
struct ConflictCase {
    // The first field names the case in the trace, and the answer goes to the single retry
    // question. The numbers are the stored One, Two and Three after the save.
    const char* pszName;
    int nAnswer;
    std::vector<int64_t> numbers;
    std::string strName, strShown;
};

TEST_F(SaveTest, YesAfterAConflictWritesTheUsersChangesOverTheOtherPartys) {
    // The save writes One as 10 and then meets 60 where it loaded 2. Yes puts 11 over the 60 but
    // leaves Three at 70 and Shown at "theirs", because the user did not touch them. No keeps the
    // 10 already written and leaves the rest as the other process set it, with Name still old.
    const ConflictCase cases[] = {
        {"Yes", IDYES, {10, 11, 70}, "mine", "theirs"},
        {"No", IDNO, {10, 60, 70}, "old name", "theirs"},
    };
    for (const ConflictCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Gives the case a section of its own, so nothing an earlier case stored can affect it.
        m_strSection = Section() + c.pszName;
        CTestPage& page = LoadedPage();
        // The user changes One, Two and Name; Three and Shown stay as loaded.
        page.m_dwValue[0] = 10;
        page.m_dwValue[1] = 11;
        page.m_strValue[0] = "mine";
        // The other changes are made after the load, so the page still expects the old values when
        // it saves. The asserted exit code makes sure the conflict really exists.
        ASSERT_EQ(SetInOtherProcess(SectionPath(), "Two", "60", true), 0);
        ASSERT_EQ(SetInOtherProcess(SectionPath(), "Three", "70", true), 0);
        ASSERT_EQ(SetInOtherProcess(SectionPath(), "Shown", "theirs", false), 0);
        boxes.Clear();
        boxes.Answer(c.nAnswer);
        page.SaveData();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kWriteError}) << "asked once";
        EXPECT_EQ(Numbers(), c.numbers);
        EXPECT_EQ(Text("Name"), c.strName);
        EXPECT_EQ(Text("Shown"), c.strShown);
    }
}

// Covers a conflict that the single write cannot see: One is written without an error, and the
// clash appears when the unlock commits. That failure has to lead to the same question and the
// same repeat as a failed write.
TEST_F(SaveTest, YesAfterAConflictFoundByTheCommitWritesTheUsersChangeOverTheOther) {
    CTestPage& page = MakePage();
    SetNumber("One", 1);
    SetNumber("Two", 2);
    // Statics again because the exchange lambda below becomes a plain function pointer. They are
    // set on each run, before the load calls the lambda for the first time.
    static CQxCompMan* s_pOther;
    static std::string s_strPath;
    static int s_nExchanges;
    s_pOther = &Other();
    s_strPath = SectionPath();
    s_nExchanges = 0;
    // While the first attempt runs, after One was written under the lock, another party
    // commits a change of One: the unlock's commit finds it.
    DWORDBINDING items[] = {NumberItem("One", 0), NumberItem("Two", 1)};
    items[1].pfnExchange = [](BOOL bSave) {
        const DWORD dwTheirs = 50;
        // The flag is tested first, so the load does not count. Only the first attempt to save
        // triggers the foreign write; if the repeat did so too, it would run into a new conflict.
        if (bSave && ++s_nExchanges == 1)
            s_pOther->ChkUpdateItem(s_strPath.c_str(), "One", COMP_TYPE_NUMBER, &dwTheirs, 4,
                                    nullptr, 0);
    };
    page.AddSection(BoundSection(items, 2, false, false));
    page.LoadData();
    page.m_dwValue[0] = 10;
    boxes.Answer(IDYES);
    page.SaveData();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kWriteError});
    // Checked one by one because this section has no item Three for the comparison of all numbers.
    EXPECT_EQ(Numbers()[0], 10);
    EXPECT_EQ(Numbers()[1], 2);
}

// The second pass meets what the first has just written: One is already 10, "a" is already gone
// and "added" already exists. None of this may be taken for another party's change, so no question
// may appear.
TEST_F(SaveTest, ASectionRegisteredTwiceIsSavedWithoutAFalseRetryQuestion) {
    CTestPage& page = MakePage();
    SetNumber("One", 1);
    SetNumber("Two", 2);
    SetNumber("Three", 3);
    SetText("Name", "old name");
    SetText("Shown", "old shown");
    SetNumber("#rights", 0x100);
    SetNumber("a", 0);
    SECTIONBINDING section = ThreeNumbersTwoTexts(m_items, m_texts);
    const UINT ids[] = {16, 17, 18};
    page.FillLabels(nullptr, 0, &page.m_cmbRights, ids, 3);
    section.strRightsName = "#rights";
    section.pdwRights = &page.m_dwRights;
    section.pListCtrl = &page.m_list;
    section.pListNames = &page.m_names;
    page.AddSection(section);
    // The same binding again, with the same variables and list behind both registrations.
    page.AddSection(section);
    page.LoadData();
    ChangeAll(page);
    page.m_cmbRights.SetCurSel(1);
    // The list also shows the section's other items, so the row of "a" is looked up by its text
    // and not assumed. The start index -1 searches from the top.
    LVFINDINFOA find{};
    find.flags = LVFI_STRING;
    find.psz = "a";
    page.m_list.DeleteItem(page.m_list.FindItem(&find, -1));
    page.m_list.InsertItem(page.m_list.GetItemCount(), "added");
    page.SaveData();
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(Numbers(), (std::vector<int64_t>{10, 11, 12}));
    EXPECT_EQ(Text("Name"), "new name");
    EXPECT_EQ(Text("Shown"), "new shown");
    EXPECT_EQ(Number("#rights"), 0x104);
    // The helper gives -1 for an item that does not exist, so this shows the deletion. An item
    // created from the list holds the number 0, as the next check expects.
    EXPECT_EQ(Number("a"), -1);
    EXPECT_EQ(Number("added"), 0);
}

TEST_F(SaveTest, NoToTheRetryUnlocksAndGoesOnWithTheNextSection) {
    CTestPage& page = LoadedPage();
    const std::string strSecond = SectionPath() + "B";
    SetNumber("Four", 4, strSecond);
    DWORDBINDING item = NumberItem("Four", 3);
    SECTIONBINDING second{};
    second.strName = (Section() + "B").c_str();
    second.pItems = &item;
    second.nItems = 1;
    page.AddSection(second);
    // The load inside LoadedPage ran before the second section was added, so Four is fetched here
    // and the later write knows the 4 it replaces.
    page.LoadData();
    ChangeAll(page);
    page.m_dwValue[3] = 40;
    // Makes the very first write of the first section fail, so after No nothing of that section
    // has changed, while the second section still gets its 40.
    SetNumber("One", 50);
    boxes.Answer(IDNO);
    page.SaveData();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kWriteError});
    EXPECT_EQ(Numbers(), (std::vector<int64_t>{50, 2, 3}));
    EXPECT_EQ(Text("Name"), "old name");
    EXPECT_EQ(Number("Four", strSecond), 40);
    // The first section was unlocked: another party can write-lock it.
    ASSERT_EQ(Other().LockComponent(SectionPath().c_str(), COMP_LOCK_WRITE, 0), 0);
    // Gives the lock back, as it was taken only to show that the page no longer holds it.
    Other().UnlockComponent(SectionPath().c_str());
}

// A store failure on a path of a save, the retry question answered No.
struct SaveFailureCase {
    const char* pszName;
    StoreOp op;
    std::vector<int64_t> numbers; // the numbers stored afterwards
    bool bRightsWritten;
};
// GoogleTest finds this function by argument lookup and prints the name for a parameter instead of
// its raw bytes.
void PrintTo(const SaveFailureCase& c, std::ostream* os) {
    *os << c.pszName;
}

class SaveFailureTest : public SaveTest, public testing::WithParamInterface<SaveFailureCase> {};

// The edits touch the item, the rights and the list, so each step has something to write. The
// failure is armed after the load, so it strikes in the save and not earlier.
TEST_P(SaveFailureTest, AsksOnceAndKeepsWhatWasWritten) {
    const SaveFailureCase& c = GetParam();
    CTestPage& page = MakePage();
    SetNumber("One", 1);
    SetNumber("#rights", 0);
    SetNumber("listed", 0);
    DWORDBINDING item = NumberItem("One", 0);
    page.AddSection(BoundSection(&item, 1, true, true));
    page.LoadData();
    page.m_dwValue[0] = 5;
    page.m_cmbRights.SetCurSel(1);
    page.m_list.InsertItem(1, "added");
    m_pStore->FailNext(c.op, COMP_E_IO);
    boxes.Answer(IDNO);
    page.SaveData();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kWriteError});
    EXPECT_EQ(Number("One"), c.numbers[0]);
    // Entry 1 of the combo box turns the stored 0 into 4; the value stays 0 when the save stopped
    // before or at the rights.
    EXPECT_EQ(Number("#rights"), c.bRightsWritten ? 4 : 0);
    const std::vector<std::string> names = ItemNames(Other(), SectionPath());
    EXPECT_EQ(std::count(names.begin(), names.end(), "added"), 0) << "the list step is skipped";
}

// In the second case One is stored as 5 although the next ChkUpdate fails, so the first such call
// of the save is the one for the rights. The last argument names the tests; GoogleTest needs
// unique names there, without spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveFailureTest,
    testing::Values(SaveFailureCase{"Lock", StoreOp::Lock, {1}, false},
                    SaveFailureCase{"RightsWrite", StoreOp::ChkUpdate, {5}, false},
                    SaveFailureCase{"ListCreate", StoreOp::Create, {5}, true}),
    [](const testing::TestParamInfo<SaveFailureCase>& info) { return info.param.pszName; });

// After a failed write the lock is kept for the repeat, but here it is gone, so the repeat has to
// take a new one: first attempt, second attempt and reload make three. The user changed nothing,
// so the numbers stay 1, 2, 3.
TEST_F(SaveTest, AFailedUnlockIsAskedAboutAndTheRetryLocksAgain) {
    CTestPage& page = LoadedPage();
    const int nLocksBefore = Locks();
    m_pStore->FailNext(StoreOp::Unlock, COMP_E_IO);
    boxes.Answer(IDYES);
    page.SaveData();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kWriteError});
    EXPECT_EQ(Locks() - nLocksBefore, 3) << "the store released its lock: the retry locks again";
    EXPECT_EQ(Numbers(), (std::vector<int64_t>{1, 2, 3}));
}

// The list is compared with the loaded names by text, not by row, so clearing and refilling it
// counts only as the difference.
TEST_F(SaveTest, ListControlChangesBecomeDeletionsAndCreations) {
    CTestPage& page = MakePage();
    SetNumber("a", 0);
    SetNumber("b", 0);
    SetNumber("Ab", 0);
    SECTIONBINDING section = BoundSection(nullptr, 0, false, true);
    page.AddSection(section);
    page.LoadData();
    // a, Ab, b are shown; the user removes a, adds c and changes the case of Ab.
    page.m_list.DeleteAllItems();
    for (const char* psz : {"AB", "b", "c"})
        page.m_list.InsertItem(page.m_list.GetItemCount(), psz);
    page.SaveData();
    EXPECT_EQ(ItemNames(Other(), SectionPath()), (std::vector<std::string>{"AB", "b", "c"}));
    // The one deletion is for "a". "Ab" is not deleted: creating "AB" leaves a single item in the
    // new case, and the creation of "c" is the second one.
    EXPECT_EQ(m_pStore->Calls(StoreOp::Delete), 1);
    EXPECT_EQ(m_pStore->Calls(StoreOp::Create), 2);
    EXPECT_TRUE(boxes.Seen().empty());
}

// A list step that fails part-way, then the user's answers to the retry questions.
struct ListRetryCase {
    const char* pszName;
    int nFailures;            // creations of d that fail in turn
    std::vector<int> answers; // to the retry questions
    std::vector<std::string> stored;
};

TEST_F(SaveTest, YesAfterAPartlyWrittenListStepWritesTheListWhole) {
    // In the case YesYes the first attempt deletes a, creates c and fails on d, the second fails
    // on d again, and the third creates it. With No after the second failure, d is missing but the
    // deletion of a and the new c remain.
    const ListRetryCase cases[] = {
        {"Yes", 1, {IDYES}, {"b", "c", "d"}},
        {"YesYes", 2, {IDYES, IDYES}, {"b", "c", "d"}},
        {"YesNo", 2, {IDYES, IDNO}, {"b", "c"}},
    };
    for (const ListRetryCase& c : cases) {
        SCOPED_TRACE(c.pszName);
        m_strSection = Section() + c.pszName;
        CTestPage& page = MakePage();
        SetNumber("a", 0);
        SetNumber("b", 0);
        page.AddSection(BoundSection(nullptr, 0, false, true));
        page.LoadData();
        // The user removes a and adds c and d; c is created, d is not.
        page.m_list.DeleteItem(0);
        for (const char* psz : {"c", "d"})
            page.m_list.InsertItem(page.m_list.GetItemCount(), psz);
        // The last argument lets one creation through, that of c, and the failures start with the
        // one after it.
        m_pStore->FailNext(StoreOp::Create, COMP_E_IO, c.nFailures, 1);
        boxes.Clear();
        for (int nAnswer : c.answers)
            boxes.Answer(nAnswer);
        page.SaveData();
        // One question is expected for each prepared answer, so neither a missing nor an extra
        // repeat goes unnoticed.
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>(c.answers.size(), kWriteError));
        EXPECT_EQ(ItemNames(Other(), SectionPath()), c.stored);
        page.FreeNames();
    }
}

// A retry question that cannot be shown (the message box answers 0) ends the save.
TEST_F(SaveTest, ARetryQuestionThatFailsToShowEndsTheSave) {
    // Both loops that ask the question are covered, the one for sections and the one for the tree.
    // If 0 were treated like Yes, a box that cannot be shown would keep the save repeating.
    for (const bool bTree : {false, true}) {
        SCOPED_TRACE(bTree ? "tree section" : "section");
        m_strSection = Section() + (bTree ? "T" : "S");
        CTestPage& page = MakePage();
        SetNumber("A", 0);
        if (bTree) {
            ASSERT_EQ(Other().SetDisplayName((SectionPath() + "\\A").c_str(), "A"), 0);
            page.m_strTreeSection = Section().c_str();
            page.m_pTreeCtrl = &page.m_tree;
        } else {
            m_items[0] = NumberItem("A", 0);
            page.AddSection(BoundSection(m_items, 1, false, false));
        }
        page.LoadData();
        page.m_dwValue[0] = 1;
        // The operation is chosen so that the failure falls into the intended loop: the lock for a
        // section, the enumeration of items for the tree.
        m_pStore->FailNext(bTree ? StoreOp::FindNext : StoreOp::Lock, COMP_E_IO);
        const int nLocksBefore = Locks();
        boxes.Clear();
        boxes.Answer(0);
        page.SaveData();
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kWriteError});
        EXPECT_EQ(Locks() - nLocksBefore, 2) << "the failed attempt and the reload";
        EXPECT_EQ(Number("A"), 0);
    }
}

// The aim of each list change is already met when another party got there first, so deleting a
// missing name or creating an existing one is not an error. The step still has to go on to d,
// which nobody else added.
TEST_F(SaveTest, ANameAnotherPartyAlsoRemovedOrAddedCountsAsDone) {
    CTestPage& page = MakePage();
    SetNumber("a", 0);
    SetNumber("b", 0);
    page.AddSection(BoundSection(nullptr, 0, false, true));
    page.LoadData();
    // The user removes a and adds c, d; another console did the same with a and c meanwhile.
    page.m_list.DeleteItem(0);
    for (const char* psz : {"c", "d"})
        page.m_list.InsertItem(page.m_list.GetItemCount(), psz);
    const DWORD dwZero = 0;
    ASSERT_EQ(Other().DeleteItem(SectionPath().c_str(), "a", COMP_TYPE_NUMBER, &dwZero, 4), 0);
    ASSERT_EQ(Other().CreateItem(SectionPath().c_str(), "c", COMP_TYPE_NUMBER, &dwZero, 4), 0);
    page.SaveData();
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(ItemNames(Other(), SectionPath()), (std::vector<std::string>{"b", "c", "d"}));
}

// Both names are to be removed, the first removal fails and the second succeeds. The step tries
// both but has to keep the first error, or the save would end without a question while one item is
// still stored.
TEST_F(SaveTest, AFailedRemovalIsNotHiddenByALaterOne) {
    CTestPage& page = MakePage();
    SetNumber("a", 0);
    SetNumber("b", 0);
    SECTIONBINDING section = BoundSection(nullptr, 0, false, true);
    page.AddSection(section);
    page.LoadData();
    page.m_list.DeleteAllItems();
    m_pStore->FailNext(StoreOp::Delete, COMP_E_IO);
    boxes.Answer(IDNO);
    page.SaveData();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kWriteError});
    EXPECT_EQ(m_pStore->Calls(StoreOp::Delete), 2);
    EXPECT_EQ(ItemNames(Other(), SectionPath()).size(), 1u);
}

// A rejected path is no write error: the item keeps its stored text, no question appears, and the
// next text is still saved. The load does not check paths, which is why "/no/such/file" can be
// loaded and the count of two belongs to the save.
TEST_F(SaveTest, CheckedPathsKeepTheStoredTextWhenTheCheckRejectsThem) {
    CTestPage& page = MakePage();
    const std::string strOld = std::filesystem::temp_directory_path().string();
    SetText("Dir", strOld);
    SetText("File", "/no/such/file");
    STRINGBINDING texts[] = {
        {"Dir", TRUE, &page.m_strStored[0], QX_SB_DIR, &page.m_strValue[0], nullptr, nullptr,
         nullptr},
        {"File", TRUE, &page.m_strStored[1], QX_SB_FILE | QX_SB_DIR, &page.m_strValue[1], nullptr,
         nullptr, nullptr},
    };
    SECTIONBINDING section{};
    section.strName = Section().c_str();
    section.pTexts = texts;
    section.nTexts = 2;
    page.AddSection(section);
    page.LoadData();
    const std::string strFile = StoreFile();
    page.m_strValue[0] = "/no/such/dir";
    page.m_strValue[1] = strFile.c_str(); // a local file: kept as typed
    page.SaveData();
    EXPECT_EQ(Text("Dir"), strOld);
    EXPECT_EQ(Text("File"), strFile);
    EXPECT_EQ(m_pStore->Calls(StoreOp::CheckPath), 2);
    EXPECT_TRUE(boxes.Seen().empty());
}

// What the user types, whether the record is expected to change, and the parts then stored. With
// the last field FALSE a missing domain is not filled in, but one that was typed is still split
// off.
struct AccountCase {
    const char* pszTyped;
    const char* pszPassword;
    bool bWritten;
    const char* pszDomain;
    const char* pszUser;
    BOOL bDomainAccounts = TRUE;
};

TEST_F(SaveTest, AccountNamesSplitIntoDomainAndUser) {
    console.WriteRegistry(
        qx::test::TestConsole::UtilsRegistryText(qx::test::TestConsole::UtilsPath()) +
        "\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon]\n"
        "\"DefaultDomainName\"=\"CORP\"\n");
    // Both are too long for the account record, so in their cases the whole account has to stay as
    // it was instead of being cut.
    const std::string strLong(300, 'u');
    const std::string strLongPassword(1024, 'p');
    // The text is split at the first backslash, so a\b\c gives the domain "a" and the user "b\c".
    // A bare name takes CORP from the registry. The eight asterisks are what the page shows in
    // place of a password, so finding them unchanged means no new password, and then a changed
    // name is not written either.
    const AccountCase cases[] = {
        {"DOM\\jdoe", "secret", true, "DOM", "jdoe"},
        {"jdoe", "secret", true, "CORP", "jdoe"},
        {"jdoe", "secret", true, "", "jdoe", FALSE},
        {"DOM\\jdoe", "secret", true, "DOM", "jdoe", FALSE},
        {"a\\b\\c", "secret", true, "a", "b\\c"},
        {"changed\\name", "********", false, "", ""},
        {strLong.c_str(), "secret", false, "", ""},
        {"jdoe", strLongPassword.c_str(), false, "", ""},
    };
    for (const AccountCase& c : cases) {
        CTestPage& page = MakePage(QX_OPT_ACCOUNTS);
        // The order matters: the control for the name comes first, the one for the password
        // second.
        page.m_ppAccountCtrls = new CWnd* [2] { &page.m_editAccount, &page.m_editPassword };
        page.m_nAccountCtrls = 2;
        page.m_dwAccountId = 77;
        page.m_bDomainAccounts = c.bDomainAccounts;
        // Creates the account access that the test then uses itself, so it has to run before the
        // record is prepared.
        page.InitialUpdate();
        ASSERT_NE(page.m_pAccounts, nullptr);
        ACCOUNTRECORD before{};
        std::strcpy(before.szUser, "before");
        std::strcpy(before.szPassword, "pw");
        // A known record from before the save makes a refused write visible: user and password
        // then still read "before" and "pw".
        ASSERT_EQ(page.m_pAccounts->WriteAccount(77, &before), 0);
        page.m_editAccount.SetWindowText(c.pszTyped);
        page.m_editPassword.SetWindowText(c.pszPassword);
        page.SaveData();
        ACCOUNTRECORD after{};
        ASSERT_EQ(page.m_pAccounts->ReadAccount(77, &after), 0);
        if (c.bWritten) {
            EXPECT_STREQ(after.szDomain, c.pszDomain) << c.pszTyped;
            EXPECT_STREQ(after.szUser, c.pszUser) << c.pszTyped;
            EXPECT_STREQ(after.szPassword, c.pszPassword);
        } else {
            EXPECT_STREQ(after.szUser, "before") << c.pszTyped;
            EXPECT_STREQ(after.szPassword, "pw");
        }
        CString strShown;
        page.m_editPassword.GetWindowText(strShown);
        EXPECT_STREQ(strShown, "********") << "the reload never shows a password";
        page.m_editAccount.GetWindowText(strShown);
        // The reload shows the domain only if domain accounts are on and one is stored. DOM\jdoe
        // with the option off is therefore stored with its domain but shown as "jdoe".
        const std::string strExpected = !c.bWritten ? "before"
                                        : c.bDomainAccounts && *c.pszDomain
                                            ? std::string(c.pszDomain) + "\\" + c.pszUser
                                            : std::string(c.pszUser);
        EXPECT_EQ(std::string(strShown), strExpected);
    }
}

// Each start value is the opposite of the state its row gets, so an item that was written can be
// told from one that was skipped. Aaa would become 0 if its row were written back, and the error
// for it must not stop Bbb and Ccc.
TEST_F(SaveTest, TreeWriteBackSkipsAnItemWithoutDisplayName) {
    CTestPage& page = MakePage();
    const std::string strTree = Section() + "Tree";
    const std::string strPath = "Local:\\" + strTree;
    SetNumber("Aaa", 1, strPath); // no display name
    SetNumber("Bbb", 1, strPath);
    SetNumber("Ccc", 0, strPath);
    ASSERT_EQ(Other().SetDisplayName((strPath + "\\Bbb").c_str(), "B"), 0);
    ASSERT_EQ(Other().SetDisplayName((strPath + "\\Ccc").c_str(), "C"), 0);
    page.m_strTreeSection = strTree.c_str();
    page.m_pTreeCtrl = &page.m_tree;
    page.LoadData();
    // The user unticks Aaa's row, unticks B and ticks C.
    for (HTREEITEM h = page.m_tree.GetChildItem(TVI_ROOT); h; h = page.m_tree.GetNextSiblingItem(h))
        page.m_tree.SetItemState(h,
                                 INDEXTOSTATEIMAGEMASK(page.m_tree.GetItemText(h) == "C" ? 2 : 1),
                                 TVIS_STATEIMAGEMASK);
    boxes.Answer(IDOK);
    page.SaveData();
    EXPECT_EQ(boxes.Texts(),
              std::vector<std::string>{"There was an error while reading the data!"});
    EXPECT_EQ(Number("Aaa", strPath), 1) << "skipped: written from no other item's state";
    EXPECT_EQ(Number("Bbb", strPath), 0);
    EXPECT_EQ(Number("Ccc", strPath), 1);
}

TEST_F(SaveTest, TreeSectionOfARemoteConsoleShowsDisplayNamesAndWritesEveryTick) {
    // Set before the page is made, so that the page works with the remote console and looks for
    // its tree below the server and domain names instead of under Local.
    console.ScriptConnection(QXCONN_REMOTE, "SRV23", "DOM23");
    CTestPage& page = MakePage();
    const std::string strTree = Section() + "Tree";
    const std::string strPath = "Windows:\\SRV23\\DOM23\\" + strTree;
    for (const char* psz : {"A", "B", "C"}) {
        SetNumber(psz, 0, strPath);
        ASSERT_EQ(Other().SetDisplayName((strPath + "\\" + psz).c_str(),
                                         (std::string("Row ") + psz).c_str()),
                  0);
    }
    page.m_strTreeSection = strTree.c_str();
    page.m_pTreeCtrl = &page.m_tree;
    page.LoadData();
    std::vector<std::string> shown;
    for (HTREEITEM h = page.m_tree.GetChildItem(TVI_ROOT); h; h = page.m_tree.GetNextSiblingItem(h))
        shown.push_back(std::string(page.m_tree.GetItemText(h)));
    // The rows carry the display names, while the values are stored under the item names, so the
    // save has to get from a row back to its item.
    EXPECT_EQ(shown, (std::vector<std::string>{"Row A", "Row B", "Row C"}));
    for (HTREEITEM h = page.m_tree.GetChildItem(TVI_ROOT); h; h = page.m_tree.GetNextSiblingItem(h))
        page.m_tree.SetItemState(h, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
    page.SaveData();
    EXPECT_TRUE(boxes.Seen().empty());
    EXPECT_EQ(
        (std::vector<int64_t>{Number("A", strPath), Number("B", strPath), Number("C", strPath)}),
        (std::vector<int64_t>{1, 1, 1}));
}

// In this mode the save writes as usual but leaves the rest to the hook: the log has "done" where
// a normal save has "load", the modified flag stays set, and the page does not count as loaded.
TEST_F(SaveTest, HookModeSaveEndsInOnLoadSaveDoneWithoutReload) {
    CTestPage& page = LoadedPage(QX_OPT_HOOKMODE);
    ChangeAll(page);
    page.m_bModified = TRUE;
    page.m_log.clear();
    page.SaveData();
    EXPECT_EQ(page.m_log, (std::vector<std::string>{"update(TRUE)", "done(TRUE)"}));
    EXPECT_EQ(Numbers(), (std::vector<int64_t>{10, 11, 12}));
    EXPECT_TRUE(page.m_bModified);
    EXPECT_FALSE(page.m_bLoaded);
}

// The error comes while the items are being enumerated, so the attempt is incomplete and Yes has
// to start the tree again from its first item. Unlike the retry after a failed section write, each
// attempt takes its own lock.
TEST_F(SaveTest, AFailedTreeWriteBackIsAskedAboutAndRepeatedOnYes) {
    CTestPage& page = MakePage();
    const std::string strTree = Section() + "Tree";
    const std::string strPath = "Local:\\" + strTree;
    for (const char* psz : {"A", "B"}) {
        SetNumber(psz, 0, strPath);
        ASSERT_EQ(Other().SetDisplayName((strPath + "\\" + psz).c_str(), psz), 0);
    }
    page.m_strTreeSection = strTree.c_str();
    page.m_pTreeCtrl = &page.m_tree;
    page.LoadData();
    for (HTREEITEM h = page.m_tree.GetChildItem(TVI_ROOT); h; h = page.m_tree.GetNextSiblingItem(h))
        page.m_tree.SetItemState(h, INDEXTOSTATEIMAGEMASK(2), TVIS_STATEIMAGEMASK);
    const int nLocksBefore = Locks();
    m_pStore->FailNext(StoreOp::FindNext, COMP_E_IO);
    boxes.Answer(IDYES);
    page.SaveData();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{kWriteError});
    EXPECT_EQ(Locks() - nLocksBefore, 3) << "two attempts, then the reload";
    EXPECT_EQ(Number("A", strPath), 1);
    EXPECT_EQ(Number("B", strPath), 1);
}

// Every feature of the framework at once, through a load, an edit and a save.
TEST_F(SaveTest, APageWithEveryFeatureLoadsAndSavesThemAll) {
    console.ScriptConnection(QXCONN_LOCAL);
    CTestPage& page = MakePage(QX_OPT_ACCOUNTS);
    page.m_hRefreshWnd = page.GetSafeHwnd();
    page.m_ppAccountCtrls = new CWnd* [2] { &page.m_editAccount, &page.m_editPassword };
    page.m_nAccountCtrls = 2;
    page.m_dwAccountId = 3;
    const std::string strTree = Section() + "Tree";
    SetNumber("T", 0, "Local:\\" + strTree);
    ASSERT_EQ(Other().SetDisplayName(("Local:\\" + strTree + "\\T").c_str(), "Tee"), 0);
    page.m_strTreeSection = strTree.c_str();
    page.m_pTreeCtrl = &page.m_tree;
    const UINT ids[] = {16, 17, 18};
    const LABELITEM labels[] = {{TRUE, &page.m_staticSpan, 6}};
    page.FillLabels(labels, 1, &page.m_cmbRights, ids, 3);
    // All values are stored before InitialUpdate, because that call performs the load.
    SetNumber("One", 1);
    SetNumber("Two", 2);
    SetNumber("Three", 3);
    SetText("Name", "old name");
    SetText("Shown", "old shown");
    SetNumber("#rights", 0x100);
    SetNumber("listed", 0);
    SetNumber("x", 0, SectionPath() + "\\Sub");
    SECTIONBINDING section = ThreeNumbersTwoTexts(m_items, m_texts);
    section.strRightsName = "#rights";
    section.pdwRights = &page.m_dwRights;
    section.pListCtrl = &page.m_list;
    section.pListNames = &page.m_names;
    static int s_nEntries;
    s_nEntries = 0;
    section.pfnEnum = [](CString, LPCSTR) { ++s_nEntries; };
    page.AddSection(section);
    page.AddNotification(Section().c_str(), [](const char*, const char*, uint32_t, uint32_t,
                                               uint32_t, void*) { return 0; });
    page.InitialUpdate();
    EXPECT_TRUE(boxes.Seen().empty());
    // The callback is called for the one subsection, Sub, and not for the items.
    EXPECT_EQ(s_nEntries, 1);
    // One, Two, Three, Name, Shown, #rights and listed make seven; x lies in the subsection and is
    // not shown.
    EXPECT_EQ(page.m_list.GetItemCount(), 7) << "every item of the section";
    EXPECT_EQ(page.m_tree.GetCount(), 1u);
    EXPECT_NE(page.m_pNotifications->hNotify, nullptr);

    // From here each kind of data is changed once: numbers, texts, rights, list, tree and account.
    // One save has to write them all.
    ChangeAll(page);
    page.m_cmbRights.SetCurSel(1);
    page.m_list.InsertItem(page.m_list.GetItemCount(), "added");
    page.m_tree.SetItemState(page.m_tree.GetChildItem(TVI_ROOT), INDEXTOSTATEIMAGEMASK(2),
                             TVIS_STATEIMAGEMASK);
    page.m_editAccount.SetWindowText("DOM\\user");
    page.m_editPassword.SetWindowText("pw");
    page.SetModified(TRUE);
    page.m_btnApply.EnableWindow(TRUE);
    boxes.Answer(IDYES);
    // Closing asks whether to save, and Yes runs the whole save. The single box counted next is
    // this question, so no write failed on the way.
    EXPECT_TRUE(page.QueryClose());
    EXPECT_EQ(boxes.Seen().size(), 1u);
    EXPECT_EQ(Numbers(), (std::vector<int64_t>{10, 11, 12}));
    EXPECT_EQ(Text("Name"), "new name");
    // The loaded 0x100 keeps its high bit, and entry 1 adds 4.
    EXPECT_EQ(Number("#rights"), 0x104);
    EXPECT_EQ(Number("added"), 0);
    EXPECT_EQ(Number("T", "Local:\\" + strTree), 1);
    CString strAccount;
    page.m_editAccount.GetWindowText(strAccount);
    EXPECT_STREQ(strAccount, "DOM\\user");
    EXPECT_FALSE(page.m_bLoaded) << "closing: outside changes no longer reload";
}

} // namespace
} // namespace qx::test::viewform

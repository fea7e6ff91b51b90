// The component library as the console drives it: exports, method table and console events.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include <dlfcn.h>

#include <afxmod.h>
#include <afxview.h>

#include <ConsoleMenu.h>
#include <QXCompM.h>
#include <TestConsole.h>
#include <resource.h>

namespace {

using qx::test::HostCall;
using qx::test::TestConsole;

// Drives the component as a loaded library, through its exports and its console events, and checks
// three things per event: the return value, the out word and the requests sent back. TestConsole
// stands on the other side; it loads and starts the component, forwards events and records the
// requests in order. ComponentTest starts a console before the test body, and the fixtures derived
// from it add scripted menu answers or case tables. Registry text has to be written before the
// start, because the utility library is looked up then, and the language event has to precede the
// events whose texts depend on it.
constexpr WORD kEvSetLanguage = 1, kEvRegisterMenu = 2, kEvEvent3 = 3, kEvEvent4 = 4,
               kEvCanRead = 5, kEvDisplayName = 12;

// RTLD_NOLOAD yields a handle only if the library is already resident, so the probe loads nothing
// itself. A successful probe still raises the reference count, and without the matching dlclose
// the library would stay loaded and the unloading tests would fail.
bool IsLoaded(const char* pszPath) {
    void* handle = dlopen(pszPath, RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
}

// A console with the component started; the thread's UI language is restored afterwards.
class ComponentTest : public testing::Test {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so tests built on this
    // fixture can rely on a started component.
    void SetUp() override { ASSERT_TRUE(console.Start()) << console.Error(); }
    void TearDown() override { SetThreadUILanguage(0); }

    // Console event 12 into a buffer of cbBuffer bytes (of 64) prefilled with 'x'.
    std::string DisplayName(DWORD cbBuffer, int* pnResult = nullptr) {
        // The fill makes an untouched buffer and a write past cbBuffer both visible. The request
        // takes the address of a pointer to the buffer, hence the local pszBuffer.
        std::memset(m_szName, 'x', sizeof m_szName);
        LPSTR pszBuffer = m_szName;
        QXDISPLAYNAMEREQUEST request{0xDEADBEEF, cbBuffer, &pszBuffer};
        const int nResult = console.Event(kEvDisplayName, 0, reinterpret_cast<UINT_PTR*>(&request));
        if (pnResult)
            *pnResult = nResult;
        // strnlen keeps the read inside the array: if the event wrote nothing there is no
        // terminator, and the result is 64 times 'x' instead of an overrun.
        return std::string(m_szName, strnlen(m_szName, sizeof m_szName));
    }

    TestConsole console;
    // A member rather than a local of DisplayName, so that a test can still inspect the bytes
    // behind the returned text.
    char m_szName[64];
};

// ---- Exports and lifetime --------------------------------------------------------------------

TEST(Exports, MethodTableHoldsTheExportedMembers) {
    TestConsole console;
    ASSERT_TRUE(console.Load()) << console.Error();
    // A null table is allowed and answers null.
    EXPECT_EQ(console.MethodsExport()(nullptr), nullptr);

    QXCOMPMETHOD table[2];
    // Filling with a nonzero pattern proves that the zero fields checked below were really written
    // by the export.
    std::memset(table, 0xAB, sizeof table);
    // The returned address is that of the last entry filled in, not one past the end.
    EXPECT_EQ(console.MethodsExport()(table), &table[1]);
    // The order matters: entry 0 must hold the first function and entry 1 the second. These are
    // mangled names, so a change to a parameter list in the class changes the symbol, the lookup
    // finds nothing and the comparison fails.
    const char* names[] = {"_ZN7CQXComp12SetIfHandlerEPFijtmmE", "_ZN7CQXComp12NotificationEtjPm"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(table[i].pfnCode,
                  reinterpret_cast<UINT_PTR>(GetProcAddress(console.Module(), names[i])));
        EXPECT_EQ(table[i].dwThisAdjust, 0u);
        EXPECT_EQ(table[i].dwVbPtrOffset, 0u);
        EXPECT_EQ(table[i].dwVbIndex, 0u);
    }
    console.DeleteExport()(nullptr);
}

TEST(Exports, UnloadingReleasesBothLibraries) {
    {
        // The inner scope ends the console's life before the last check. Stop lets go of the
        // utility library while the component is still loaded; Unload then lets go of the
        // component itself.
        TestConsole console;
        ASSERT_TRUE(console.Start()) << console.Error();
        EXPECT_TRUE(IsLoaded(TestConsole::UtilsPath()));
        console.Stop();
        EXPECT_FALSE(IsLoaded(TestConsole::UtilsPath()));
        console.Unload();
    }
    // Each test's console then starts from fresh module globals and its own store.
    EXPECT_FALSE(IsLoaded(TestConsole::ComponentPath()));
}

// Loading has to add the component to the chain and unloading has to take it out again, or later
// lookups would search a module that is gone.
TEST(Exports, LoadedLibraryIsInTheClassLibrarysResourceChain) {
    // A resource handle without resources of its own, so that only the chain can answer.
    const HINSTANCE hPrevious = AfxGetResourceHandle();
    const HINSTANCE hBare =
        qxModuleFromAddress(reinterpret_cast<const void*>(&AfxGetResourceHandle));
    // With the default handle pointing at a module that lacks IDS_APPLY, a hit can come only from
    // the component's entry in the chain.
    AfxSetResourceHandle(hBare);
    {
        TestConsole console;
        ASSERT_TRUE(console.Load()) << console.Error();
        EXPECT_EQ(AfxFindStringResourceHandle(IDS_APPLY), console.Module());
        char szText[32] = {};
        EXPECT_GT(AfxLoadString(IDS_APPLY, szText, sizeof szText), 0);
        console.Unload();
        // With no module left that has the string, the search falls back to the default resource
        // handle, which is hBare here.
        EXPECT_EQ(AfxFindStringResourceHandle(IDS_APPLY), hBare);
    }
    // The default handle outlives this test, so it is put back for whatever runs next in the same
    // program.
    AfxSetResourceHandle(hPrevious);
}

// ---- Events that only answer -----------------------------------------------------------------

TEST_F(ComponentTest, CodesOutsideTheTableAnswerZeroAndWriteNothing) {
    for (WORD wCode : {0, 7, 8, 14, 100, 0xFFFF}) {
        // 0x5555 is a marker that differs from the 0 and 1 used as answers, so a stray write of
        // either would show.
        UINT_PTR out = 0x5555;
        EXPECT_EQ(console.Event(wCode, 1, &out), 0) << wCode;
        EXPECT_EQ(out, 0x5555u) << wCode;
    }
    EXPECT_TRUE(console.Calls().empty());
}

// Event 3 is checked for the order of its requests as well as their content: 44, then 35, then 22,
// with the component's id and two zero parameters. Event 4 asks nothing and writes 1 to the out
// word.
TEST_F(ComponentTest, Event3SendsItsThreeRequestsAndEvent4WritesOne) {
    EXPECT_EQ(console.Event(kEvEvent3), 1);
    ASSERT_EQ(console.CallCodes(), (std::vector<WORD>{44, 35, 22}));
    for (const HostCall& call : console.Calls()) {
        EXPECT_EQ(call.dwCompId, COMPID_CENTRAL_ALERT);
        EXPECT_EQ(call.p1, 0u);
        EXPECT_EQ(call.p2, 0u);
    }
    // Drops event 3's requests so that the final emptiness check speaks for event 4 alone.
    console.ClearCalls();
    UINT_PTR out = 0x5555;
    EXPECT_EQ(console.Event(kEvEvent4, 0, &out), 1);
    EXPECT_EQ(out, 1u);
    // The out word is optional: a null pointer gets the same answer and must not be written
    // through.
    EXPECT_EQ(console.Event(kEvEvent4, 0, nullptr), 1);
    EXPECT_TRUE(console.Calls().empty());
}

TEST_F(ComponentTest, PageEventsWithoutAPageAnswerAsTheTableSays) {
    // With no page open the component reports nothing modified (0) and does not object to closing
    // (1). The answer travels in the return value only; the out word keeps its marker.
    const std::pair<WORD, int> cases[] = {{QXEV_RELOAD, 1},
                                          {QXEV_QUERY_MODIFIED, 0},
                                          {QXEV_QUERY_CLOSE, 1},
                                          {QXEV_TARGET_CHANGED, 1}};
    for (const auto& [wCode, nAnswer] : cases) {
        UINT_PTR out = 0x5555;
        EXPECT_EQ(console.Event(wCode, 0, &out), nAnswer) << wCode;
        EXPECT_EQ(out, 0x5555u) << wCode;
    }
    EXPECT_TRUE(console.Calls().empty());
}

TEST_F(ComponentTest, Event6HandsOutThePagesRuntimeClass) {
    UINT_PTR out = 0;
    EXPECT_EQ(console.Event(QXEV_GET_VIEW_CLASS, 0, &out), 1);
    const auto* pClass = reinterpret_cast<const CRuntimeClass*>(out);
    ASSERT_NE(pClass, nullptr);
    EXPECT_STREQ(pClass->m_lpszClassName, "CQXMailNotifierView");
    // 0xFFFF is the class library's schema number for a class that does not support serialization.
    // The create function checked next is what lets the console construct the page from this
    // pointer.
    EXPECT_EQ(pClass->m_wSchema, 0xFFFFu);
    EXPECT_NE(pClass->m_pfnCreateObject, nullptr);
    // Compares addresses, so it holds only while the component and this program share one copy of
    // the class library; a second copy would have its own CFormView class record.
    EXPECT_EQ(pClass->GetBaseClass(), RUNTIME_CLASS(CFormView));
    EXPECT_EQ(console.Event(QXEV_GET_VIEW_CLASS, 0, nullptr), 1);
    EXPECT_TRUE(console.Calls().empty()) << "constructing nothing, asking nothing";
}

// ---- Event 12 after event 1 ------------------------------------------------------------------

struct LanguageCase {
    DWORD dwParam;       // event 1's language id
    LANGID wEnvironment; // the thread's UI language
    const char* pszExpected;
};

class DisplayNameTest : public ComponentTest, public testing::WithParamInterface<LanguageCase> {};

TEST_P(DisplayNameTest, FollowsTheChosenLanguage) {
    const LanguageCase& c = GetParam();
    // Set before either event runs, so the environment is already in force whenever the component
    // consults it.
    SetThreadUILanguage(c.wEnvironment);
    EXPECT_EQ(console.Event(kEvSetLanguage, c.dwParam), 1);
    int nResult = 0;
    EXPECT_EQ(DisplayName(64, &nResult), c.pszExpected);
    EXPECT_EQ(nResult, 1);
}

// Ids are decimal for the event and hexadecimal for the thread, but the numbers are the same: 1033
// is 0x0409, 1038 is 0x040E and 1031 is 0x0407. An explicit 1033 or 1038 beats the environment and
// 0 follows it. 1031 is not served itself and falls back to the environment, Hungarian in this
// case; 0 in a 0x0407 environment ends in English.
INSTANTIATE_TEST_SUITE_P(
    Languages, DisplayNameTest,
    testing::Values(LanguageCase{1033, 0x040E, "Halcyra Central Alert"},
                    LanguageCase{1038, 0x0409, "Halcyra K\u00f6zponti \u00c9rtes\u00edt\u0151"},
                    LanguageCase{0, 0x040E, "Halcyra K\u00f6zponti \u00c9rtes\u00edt\u0151"},
                    LanguageCase{0, 0x0409, "Halcyra Central Alert"},
                    LanguageCase{1031, 0x040E, "Halcyra K\u00f6zponti \u00c9rtes\u00edt\u0151"},
                    LanguageCase{0, 0x0407, "Halcyra Central Alert"}));

TEST_F(ComponentTest, DisplayNameIsCutToTheConsolesBufferOnAWholeCharacter) {
    console.Event(kEvSetLanguage, 1038);
    // "Halcyra K" is 9 bytes and "ö" two more: 10 bytes of room keep only "Halcyra K".
    EXPECT_EQ(DisplayName(11), "Halcyra K");
    // Index 11 is the first byte outside the announced size. The text takes indexes 0 to 8 and its
    // terminator index 9.
    EXPECT_EQ(m_szName[11], 'x') << "written past the buffer's size";
}

// The request can be empty at three depths: no record, no address of a buffer pointer, and a
// buffer pointer that is null. Each still answers 1.
TEST_F(ComponentTest, DisplayNameRecordWithoutBufferIsIgnored) {
    EXPECT_EQ(console.Event(kEvDisplayName, 0, nullptr), 1);
    QXDISPLAYNAMEREQUEST request{0, 64, nullptr};
    EXPECT_EQ(console.Event(kEvDisplayName, 0, reinterpret_cast<UINT_PTR*>(&request)), 1);
    LPSTR pszNull = nullptr;
    request.ppszBuffer = &pszNull;
    EXPECT_EQ(console.Event(kEvDisplayName, 0, reinterpret_cast<UINT_PTR*>(&request)), 1);
}

// ---- Event 2 ---------------------------------------------------------------------------------

// What one menu request carried, copied while it ran.
struct MenuRecord {
    // Fields that a request kind does not carry keep these defaults; a group request, for
    // instance, leaves nPosition and both function pointers alone.
    WORD wCode = 0;
    DWORD dwCompId = 0;
    UINT_PTR p2 = 0;
    INT nKind = 0;
    INT nPosition = 0;
    UINT nFlags = 0, nCommandId = 0;
    PFNMENUCOMMAND pfnCommand = nullptr;
    PFNMENUUPDATE pfnUpdate = nullptr;
    // Own copies of the texts, so the checks do not depend on the request structures after the
    // call has returned.
    std::string strCaption, strGroup, strDescription;
    DWORD dwReserved = 0;
};

class MenuTest : public ComponentTest {
protected:
    void SetUp() override {
        // The console is started first and the scripts are added afterwards, which is early enough
        // because the menu requests come only with event 2.
        ComponentTest::SetUp();
        // p1 is the address of a different structure for each request code, so each code needs its
        // own handler with the matching cast.
        console.Script(HOSTREQ_ADD_MENU_GROUP, [this](const HostCall& call) {
            const auto& group = *reinterpret_cast<const MENUGROUP*>(call.p1);
            MenuRecord& r = Add(call);
            r.nKind = group.nKind;
            r.strCaption = static_cast<LPCSTR>(group.strCaption);
            return 1;
        });
        console.Script(HOSTREQ_ADD_MENU_COMMAND, [this](const HostCall& call) {
            const auto& command = *reinterpret_cast<const MENUCOMMAND*>(call.p1);
            MenuRecord& r = Add(call);
            r.strGroup = static_cast<LPCSTR>(command.strGroup);
            r.nPosition = command.nPosition;
            r.nFlags = command.nFlags;
            r.nCommandId = command.nCommandId;
            r.pfnCommand = command.pfnCommand;
            r.pfnUpdate = command.pfnUpdate;
            r.strDescription = static_cast<LPCSTR>(command.strDescription);
            r.dwReserved = command.dwReserved;
            return 1;
        });
        // This code is sent twice per registration, for the command's entry and for the separator,
        // and so adds two records.
        console.Script(HOSTREQ_ADD_MENU_ENTRY, [this](const HostCall& call) {
            const auto& entry = *reinterpret_cast<const MENUENTRY*>(call.p1);
            MenuRecord& r = Add(call);
            r.nPosition = entry.nPosition;
            r.nFlags = entry.nFlags;
            r.nCommandId = entry.nCommandId;
            r.pfnCommand = entry.pfnCommand;
            r.pfnUpdate = entry.pfnUpdate;
            r.strCaption = static_cast<LPCSTR>(entry.strCaption);
            r.dwReserved = entry.dwReserved;
            return 1;
        });
    }

    // Appends a record with the fields common to the menu requests. The reference is valid only
    // until the next Add, since growing the vector may move its elements; the handlers finish with
    // it within one call.
    MenuRecord& Add(const HostCall& call) {
        MenuRecord& r = m_records.emplace_back();
        r.wCode = call.wCode;
        r.dwCompId = call.dwCompId;
        r.p2 = call.p2;
        return r;
    }

    std::vector<MenuRecord> m_records;
};

// Stands in for a real menu item, so that the update function can be called directly and its
// effect read back.
class RecordingState : public CMenuCmdState {
public:
    void Enable(BOOL bOn) override { m_calls.push_back(bOn); }
    // Keeps each call in order, so a repeated or contradictory Enable would show, not just the
    // final state.
    std::vector<BOOL> m_calls;
};

struct MenuCase {
    const char* pszName;
    bool bUtils; // the utility library is found
    DWORD dwLanguage;
    const char* pszGroup;
    const char* pszDescription;
    const char* pszCommand;
};

// The test framework finds this overload by argument type and prints the case's name instead of a
// dump of its bytes.
void PrintTo(const MenuCase& c, std::ostream* os) {
    *os << c.pszName;
}

class MenuCases : public MenuTest, public testing::WithParamInterface<MenuCase> {
protected:
    void SetUp() override {
        // Has to come before MenuTest::SetUp, which starts the component and with it the search
        // for the utility library. The false argument leaves the value out of the registry text.
        if (!GetParam().bUtils)
            console.WriteRegistry(TestConsole::UtilsRegistryText("", false));
        MenuTest::SetUp();
    }
};

TEST_P(MenuCases, SendsGroupCommandEntryAndSeparator) {
    const MenuCase& c = GetParam();
    console.Event(kEvSetLanguage, c.dwLanguage);
    EXPECT_EQ(console.Event(kEvRegisterMenu), 1);
    // Asserted rather than expected, because the checks below index m_records from 0 to 3 in
    // exactly this order.
    ASSERT_EQ(console.CallCodes(), (std::vector<WORD>{36, 37, 17, 17}));
    for (const MenuRecord& r : m_records) {
        EXPECT_EQ(r.dwCompId, COMPID_CENTRAL_ALERT);
        EXPECT_EQ(r.p2, 0u);
        EXPECT_EQ(r.dwReserved, 0u);
    }

    const MenuRecord& group = m_records[0];
    EXPECT_EQ(group.nKind, 2);
    EXPECT_EQ(group.strCaption, c.pszGroup);

    const MenuRecord& command = m_records[1];
    // The command refers to its group by caption, so both texts must come out identical in the
    // chosen language.
    EXPECT_EQ(command.strGroup, c.pszGroup);
    EXPECT_EQ(command.nPosition, -1);
    EXPECT_EQ(command.nFlags, 1024u);
    EXPECT_EQ(command.nCommandId, 1059u);
    EXPECT_NE(command.pfnCommand, nullptr);
    EXPECT_NE(command.pfnUpdate, nullptr);
    EXPECT_EQ(command.strDescription, c.pszDescription);

    const MenuRecord& entry = m_records[2];
    EXPECT_EQ(entry.nPosition, 4);
    EXPECT_EQ(entry.nFlags, 1024u);
    EXPECT_EQ(entry.nCommandId, 1059u);
    // The menu entry and the command share one id and one pair of functions, so both routes act
    // and update alike.
    EXPECT_EQ(entry.pfnCommand, command.pfnCommand);
    EXPECT_EQ(entry.pfnUpdate, command.pfnUpdate);
    EXPECT_EQ(entry.strCaption, c.pszCommand);

    const MenuRecord& separator = m_records[3];
    EXPECT_EQ(separator.nPosition, 5);
    // 3072 is 1024 + 2048: the flag of the command entry plus one more bit. The separator has no
    // id, functions or caption, and its position 5 follows the entry's 4.
    EXPECT_EQ(separator.nFlags, 3072u);
    EXPECT_EQ(separator.nCommandId, 0u);
    EXPECT_EQ(separator.pfnCommand, nullptr);
    EXPECT_EQ(separator.pfnUpdate, nullptr);
    EXPECT_EQ(separator.strCaption, "");
}

// Without the utility library the four requests are still sent, only with empty texts. The last
// argument turns pszName into part of the test name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Captions, MenuCases,
    testing::Values(MenuCase{"English", true, 1033, "&Settings", "Central alert - General settings",
                             "General settings"},
                    MenuCase{"Hungarian", true, 1038, "&Be\u00e1ll\u00edt\u00e1sok",
                             "K\u00f6zponti \u00c9rtes\u00edt\u0151 - \u00c1ltal\u00e1nos "
                             "be\u00e1ll\u00edt\u00e1sok",
                             "\u00c1ltal\u00e1nos be\u00e1ll\u00edt\u00e1sok"},
                    MenuCase{"NoUtilityLibrary", false, 1033, "", "", ""}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.pszName); });

TEST_F(MenuTest, CommandFunctionsAskForTheSettingsAndKeepTheCommandEnabled) {
    console.Event(kEvRegisterMenu);
    ASSERT_EQ(m_records.size(), 4u);
    // Forgets the registration requests but not m_records, whose function pointers are called
    // next.
    console.ClearCalls();

    EXPECT_EQ(m_records[1].pfnCommand(), 0);
    ASSERT_EQ(console.CallCodes(), (std::vector<WORD>{46}));
    EXPECT_EQ(console.Calls()[0].p1, COMPID_CENTRAL_ALERT);
    EXPECT_EQ(console.Calls()[0].p2, 0u);

    RecordingState state;
    // The update function enables the command exactly once and answers 0; the null state passed
    // afterwards has to be tolerated too.
    EXPECT_EQ(m_records[1].pfnUpdate(&state), 0);
    EXPECT_EQ(state.m_calls, (std::vector<BOOL>{TRUE}));
    EXPECT_EQ(m_records[1].pfnUpdate(nullptr), 0);
}

// ---- Without the utility library -------------------------------------------------------------

TEST(WithoutUtilityLibrary, EventsStillAnswerAndLeaveBuffersAlone) {
    TestConsole console;
    // Names a file that does not exist, before the start, so that loading fails while the
    // component itself still has to come up.
    console.WriteRegistry(TestConsole::UtilsRegistryText("/nonexistent/libQXUtils.so"));
    ASSERT_TRUE(console.Start()) << console.Error();
    EXPECT_EQ(console.Event(kEvSetLanguage, 1038), 1);
    char szName[16] = "as it was";
    LPSTR pszBuffer = szName;
    QXDISPLAYNAMEREQUEST request{0, sizeof szName, &pszBuffer};
    // The answer is 1 although no name was written, so the return value does not tell a console
    // whether its buffer was filled.
    EXPECT_EQ(console.Event(kEvDisplayName, 0, reinterpret_cast<UINT_PTR*>(&request)), 1);
    EXPECT_STREQ(szName, "as it was");
}

// ---- Event 5 ---------------------------------------------------------------------------------

struct AccessCase {
    const char* pszName;
    DWORD dwMode;                // connection mode the console answers
    std::optional<DWORD> rights; // "#rights" of Local:\MailNotifier, none: no item
    bool bLockedByOther;         // another party write-locks the component
    UINT_PTR expected;
};

// All bits set is the refusal in the out word, while 0 means access. The event's return value is 1
// in both outcomes.
constexpr UINT_PTR kNoAccess = ~UINT_PTR{0};

void PrintTo(const AccessCase& c, std::ostream* os) {
    *os << c.pszName;
}

class AccessTest : public ComponentTest, public testing::WithParamInterface<AccessCase> {};

TEST_P(AccessTest, AnswersFromTheRightsItem) {
    const AccessCase& c = GetParam();
    console.ScriptConnection(c.dwMode);
    // A second handle on the store the component uses, which lets the test prepare items and act
    // as the other party that holds a lock.
    CQxCompMan store(console.StorePath().c_str());
    const char* pszPath = "Local:\\MailNotifier";
    // Creates the component in the store even when the case has no rights item, so that
    // NoRightsItem tests the missing item and not a missing component.
    ASSERT_EQ(store.CreateItem(pszPath, "Enabled", COMP_TYPE_NUMBER, "\0\0\0\0", 4), 0);
    if (c.rights) {
        ASSERT_EQ(store.CreateItem(pszPath, "#rights", COMP_TYPE_NUMBER, &*c.rights, 4), 0);
    }
    if (c.bLockedByOther) {
        // Held across the event, so the component cannot get its read lock and has to answer
        // without the rights.
        ASSERT_EQ(store.LockComponent(pszPath, COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
    }

    UINT_PTR out = 0x5555;
    EXPECT_EQ(console.Event(kEvCanRead, 0, &out), 1);
    EXPECT_EQ(out, c.expected);
    // Only the connection mode is requested; the event does not go on to ask for the connection's
    // names.
    EXPECT_EQ(console.CallCodes(), (std::vector<WORD>{63}));
    if (c.bLockedByOther) {
        store.UnlockComponent(pszPath);
    } else {
        // The event's read lock is gone: a lock left behind would keep the component's later
        // writes in a transaction that never commits.
        EXPECT_EQ(store.LockComponent(pszPath, COMP_LOCK_WRITE, 0), 0);
        store.UnlockComponent(pszPath);
    }
}

// Among the local cases the bit of value 2 decides: 6 is 4 + 2 and refuses, while 4 and 0 grant
// access. A missing item or an unobtainable lock refuses as well, so what cannot be read counts as
// no access.
INSTANTIATE_TEST_SUITE_P(Rights, AccessTest,
                         testing::Values(
                             // A remote console is not asked about this machine's store: even a
                             // locked component with "Not readable" rights answers 0.
                             AccessCase{"RemoteIgnoresTheStore", 1, 2u, true, 0},
                             AccessCase{"NotReadable", 0, 2u, false, kNoAccess},
                             AccessCase{"OnlyReadable", 0, 4u, false, 0},
                             AccessCase{"Editable", 0, 0u, false, 0},
                             AccessCase{"NotReadableAmongOtherBits", 0, 6u, false, kNoAccess},
                             AccessCase{"NoRightsItem", 0, std::nullopt, false, kNoAccess},
                             AccessCase{"LockedByAnotherParty", 0, 0u, true, kNoAccess}),
                         [](const testing::TestParamInfo<AccessCase>& info) {
                             return std::string(info.param.pszName);
                         });

} // namespace

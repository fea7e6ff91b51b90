// Registry files in every form the platform's editor and people write: UTF-16LE and UTF-8,
// both headers, both line ends; the form kept on save; bad files and unwritable texts.
#include "RegistryFixture.h"

#include <filesystem>
#include <map>

namespace {

// The platform's limit on a value's size.
constexpr size_t kMaxValueBytes = 1024 * 1024;

// Every value of every key below a root, by key path and value name: type and bytes.
using Values = std::map<std::string, std::map<std::string, std::pair<DWORD, std::vector<BYTE>>>>;

// Walks a key depth first: its values by index, then its subkeys, each through a call of its own
// under the longer path. It returns void because ASSERT_EQ can stand only in such functions; a
// failed open ends the current call while its callers go on.
void dumpKey(HKEY key, const std::string& path, Values& out) {
    // Enters the key even when it has no values, so an empty key such as HKCU\Software still
    // counts in a comparison.
    out[path];
    char name[256];
    // A fixture's value has to fit in these 4096 bytes and a name in 255 characters. The loop
    // below takes a failure of any kind as the end of the list, so a larger value would drop out
    // of the dump together with those after it.
    std::vector<BYTE> data(4096);
    for (DWORD i = 0;; ++i) {
        // Both sizes go in as capacities and come back as lengths, hence the reset in each round.
        DWORD nameSize = sizeof name, dataSize = static_cast<DWORD>(data.size()), type = 0;
        if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data.data(), &dataSize) !=
            ERROR_SUCCESS)
            break;
        out[path][name] = {type, std::vector<BYTE>(data.begin(), data.begin() + dataSize)};
    }
    for (DWORD i = 0;; ++i) {
        DWORD nameSize = sizeof name;
        if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        ASSERT_EQ(RegOpenKeyExA(key, name, 0, KEY_READ, &sub), ERROR_SUCCESS) << name;
        dumpKey(sub, path + "\\" + name, out);
        RegCloseKey(sub);
    }
}

Values dumpRegistry() {
    Values out;
    dumpKey(HKEY_CURRENT_USER, "HKCU", out);
    dumpKey(HKEY_LOCAL_MACHINE, "HKLM", out);
    return out;
}

// The bytes of a string literal with its terminator.
template <size_t N> std::vector<BYTE> lit(const char (&s)[N]) {
    // N counts the closing zero, and zeros inside the literal are kept, so lit("user") gives 5
    // bytes.
    return std::vector<BYTE>(s, s + N);
}

// What every fixture holds, as the registry functions hand it out (texts in UTF-8).
Values expectedValues() {
    const std::string key = "HKLM\\SOFTWARE\\Halcyra Team\\K\xc3\xb6zponti";
    std::vector<BYTE> blob;
    for (BYTE b = 0; b < 40; ++b)
        blob.push_back(b);
    Values v;
    // Keys without values are named too, with an empty map, because dumpKey enters every key it
    // visits.
    v["HKCU"];
    v["HKCU\\Software"];
    v["HKCU\\Software\\Qx"]["who"] = {REG_SZ, lit("user")};
    v["HKLM"];
    v["HKLM\\SOFTWARE"];
    v["HKLM\\SOFTWARE\\Halcyra Team"];
    v[key][""] = {REG_SZ, lit("K\xc3\xb6zponti \xc3\x89rtes\xc3\xadt\xc5\x91")};
    v[key]["Path"] = {REG_SZ, lit("C:\\Program Files\\\"Q\"")};
    // Numbers are compared as stored bytes, lowest first: 0x2a is 2a 00 00 00.
    v[key]["Count"] = {REG_DWORD, {0x2a, 0, 0, 0}};
    v[key]["Blob"] = {REG_BINARY, blob};
    v[key]["Expand"] = {REG_EXPAND_SZ, lit("%SystemRoot%\\\xc3\x89rtes\xc3\xadt\xc5\x91")};
    // The last text is followed by its written-out terminator and then by the literal's own
    // closing zero, which together form the double zero that ends a REG_MULTI_SZ.
    v[key]["Multi"] = {REG_MULTI_SZ, lit("a\0\xc3\x89rtes\xc3\xadt\xc5\x91\0\xf0\x9f\x98\x80\0")};
    v[key]["Nothing"] = {REG_NONE, {}};
    v[key]["Big"] = {REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}};
    v[key + "\\Sub"];
    return v;
}

std::string fixture(const std::string& name) {
    return std::string(QX_KERNEL_FIXTURES) + "/" + name;
}

// The fixtures that are in the exact form this platform writes, so a save reproduces them.
const char* const kCanonicalFixtures[] = {"editor-utf16.reg", "utf8.reg", "utf8-bom-crlf.reg",
                                          "regedit4.reg"};

} // namespace

class RegistryFormsTest : public RegistryTest {
protected:
    void TearDown() override {
        // The environment belongs to the process, so a setting left here would reach the tests
        // that run next.
        unsetenv("QX_REGISTRY_ENCODING");
        RegistryTest::TearDown();
    }

    // Points the registry at a fresh copy of a fixture, named prefix + name.
    void useCopyOf(const std::string& name, const std::string& prefix = "") {
        m_regPath = m_dir.file(prefix + name);
        // copy_file throws when the target exists, so a test that uses a fixture twice needs a
        // different prefix for each round.
        std::filesystem::copy_file(fixture(name), m_regPath);
        // No reopen follows: the callers count on the registry functions turning to the new path
        // by themselves.
        setenv("QX_REGISTRY", m_regPath.c_str(), 1);
    }
};

TEST_F(RegistryFormsTest, EveryFormReadsIntoTheSameValues) {
    const Values expected = expectedValues();
    for (const char* name :
         {"editor-utf16.reg", "utf8.reg", "utf8-bom-crlf.reg", "regedit4.reg", "hand-edited.reg"}) {
        useCopyOf(name);
        // Maps compare by key path and value name, so the order in which a file lists its values
        // plays no part here.
        EXPECT_EQ(dumpRegistry(), expected) << name;
    }
}

TEST_F(RegistryFormsTest, SavesKeepTheFormAndChangeNothingElse) {
    // The setting is for new files and must leave the form of an existing one alone: with utf-8
    // configured, the UTF-16 fixture still has to be saved as UTF-16.
    for (const std::string encoding : {"", "utf-8"}) {
        setenv("QX_REGISTRY_ENCODING", encoding.c_str(), 1);
        for (const char* name : kCanonicalFixtures) {
            SCOPED_TRACE(std::string(name) + " with QX_REGISTRY_ENCODING=" + encoding);
            // The setting serves as the prefix, so the second round copies to names such as
            // utf-8regedit4.reg beside the first round's files.
            useCopyOf(name, encoding);
            const std::string original = readText(m_regPath);
            HKEY key = create("SOFTWARE\\Halcyra Team\\K\xc3\xb6zponti");
            // A change is written in the file's own form and its undoing restores the file
            // byte for byte.
            ASSERT_EQ(setText(key, "Extra", "\xc3\xa9"), ERROR_SUCCESS);
            const std::string changed = readText(m_regPath);
            // Four bytes cover a byte order mark, where there is one, and the start of the header,
            // so a switch of encoding or header shows here.
            EXPECT_EQ(changed.substr(0, 4), original.substr(0, 4));
            // The decoded text has plain \n line ends whatever the file uses, so one pattern
            // serves all the fixtures. It also pins the place of a new value, directly after Big.
            EXPECT_NE(decodeRegistryBytes(changed).find("\"Big\"=hex(b):01,02,03,04,05,06,07,08\n"
                                                        "\"Extra\"=\"\xc3\xa9\"\n"),
                      std::string::npos)
                << decodeRegistryBytes(changed);
            // In UTF-16LE the pair is 0d 00 0a 00, which the search for \r\n cannot find; the
            // explicit length 4 keeps the zeros in the pattern. Plain line feeds are expected from
            // utf8.reg alone.
            EXPECT_EQ(changed.find("\r\n") != std::string::npos ||
                          changed.find(std::string("\r\0\n\0", 4)) != std::string::npos,
                      std::string(name) != "utf8.reg");
            ASSERT_EQ(RegDeleteValueA(key, "Extra"), ERROR_SUCCESS);
            EXPECT_EQ(readText(m_regPath), original);
            // An overwritten value has to keep its place among the others, or the bytes could not
            // match again after the change to 7 and back to 0x2a.
            ASSERT_EQ(setDword(key, "Count", 7), ERROR_SUCCESS);
            ASSERT_EQ(setDword(key, "Count", 0x2a), ERROR_SUCCESS);
            EXPECT_EQ(readText(m_regPath), original);
            RegCloseKey(key);
        }
    }
}

TEST_F(RegistryFormsTest, NewFilesTakeTheEditorsFormUnlessUtf8IsConfigured) {
    const std::string expand("\xc3\xa9", 3); // "é" with its terminator
    struct Case {
        const char* setting;
        std::string start; // the file's first bytes
        bool warns;
    };
    const std::string header5 = "Windows Registry Editor Version 5.00";
    std::string utf16Start = "\xff\xfe";
    // Each ASCII character becomes itself and a zero byte, W being 57 00. The braces matter: with
    // parentheses std::string would take c as a count of zeros.
    for (char c : header5 + "\r\n\r\n[")
        utf16Start += std::string{c, '\0'};
    // An unset variable and UTF-16 lead to the same start; an unknown name falls back to it with a
    // warning.
    for (const Case& c :
         {Case{nullptr, utf16Start, false}, Case{"UTF-16", utf16Start, false},
          Case{"utf-8", header5 + "\n\n[", false}, Case{"latin-1", utf16Start, true}}) {
        SCOPED_TRACE(c.setting ? c.setting : "(not set)");
        if (c.setting)
            setenv("QX_REGISTRY_ENCODING", c.setting, 1);
        else
            unsetenv("QX_REGISTRY_ENCODING");
        // Each case needs a path with no file yet, since an existing file would keep its own form.
        m_regPath = m_dir.file(std::string("new-") + (c.setting ? c.setting : "default") + ".reg");
        setenv("QX_REGISTRY", m_regPath.c_str(), 1);
        testing::internal::CaptureStderr();
        HKEY key = create("SOFTWARE\\New");
        ASSERT_EQ(RegSetValueExA(key, "E", 0, REG_EXPAND_SZ,
                                 reinterpret_cast<const BYTE*>(expand.data()),
                                 static_cast<DWORD>(expand.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
        const std::string err = testing::internal::GetCapturedStderr();
        // The warning has to name the variable, and the accepted settings must not bring it up on
        // stderr.
        EXPECT_EQ(err.find("QX_REGISTRY_ENCODING") != std::string::npos, c.warns) << err;
        const std::string file = readText(m_regPath);
        EXPECT_EQ(file.substr(0, c.start.size()), c.start);
        // Expandable strings are UTF-16LE under the 5.00 header in either encoding.
        EXPECT_NE(fileText().find("\"E\"=hex(2):e9,00,00,00\n"), std::string::npos) << fileText();
    }
}

TEST_F(RegistryFormsTest, TextsThatAreNotUtf8AreRefusedAndNothingIsWritten) {
    for (const char* name : {"editor-utf16.reg", "utf8.reg", "regedit4.reg"}) {
        SCOPED_TRACE(name);
        useCopyOf(name);
        const std::string original = readText(m_regPath);
        HKEY key = create("SOFTWARE\\Halcyra Team\\K\xc3\xb6zponti");
        // The lengths are explicit because the terminators belong to the data: badText is five
        // bytes and a zero. In badMulti, c3 opens a two-byte sequence that the following zero
        // breaks off.
        const std::string badText("bad \xff", 6), badMulti("a\0\xc3\0\0", 5);
        testing::internal::CaptureStderr();
        EXPECT_EQ(setText(key, "Bad", badText), ERROR_NO_UNICODE_TRANSLATION);
        EXPECT_EQ(RegSetValueExA(key, "BadMulti", 0, REG_MULTI_SZ,
                                 reinterpret_cast<const BYTE*>(badMulti.data()),
                                 static_cast<DWORD>(badMulti.size())),
                  ERROR_NO_UNICODE_TRANSLATION);
        // Names are held to the same rule as data: c0 af is a slash spelled in two bytes where
        // UTF-8 demands one.
        EXPECT_EQ(setText(key, "\xc0\xaf", "overlong slash"), ERROR_NO_UNICODE_TRANSLATION);
        HKEY sub = nullptr;
        // These bytes would encode the surrogate U+D800, which has no valid UTF-8 form.
        EXPECT_EQ(RegCreateKeyExA(key, "\xed\xa0\x80", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &sub,
                                  nullptr),
                  ERROR_NO_UNICODE_TRANSLATION);
        EXPECT_EQ(sub, nullptr);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(m_regPath + ": the value \"Bad\" of [HKEY_LOCAL_MACHINE\\SOFTWARE\\"
                                       "Halcyra Team\\K\xc3\xb6zponti] is not UTF-8 text"),
                  std::string::npos)
            << err;
        EXPECT_EQ(readText(m_regPath), original);
        // Nothing of the refused calls stays behind, and the key still works.
        LSTATUS rc;
        query(key, "Bad", &rc);
        EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);
        // Opening creates nothing, so the bad name is simply not found rather than refused as
        // untranslatable.
        EXPECT_EQ(RegOpenKeyExA(key, "\xed\xa0\x80", 0, KEY_READ, &sub), ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(setText(key, "Good", "j\xc3\xb3"), ERROR_SUCCESS);
        EXPECT_EQ(queryText(key, "Good"), "j\xc3\xb3");
        RegCloseKey(key);
    }
}

TEST_F(RegistryFormsTest, TextsUpToTheValueLimitReadBackFromTheirUtf16Form) {
    // Under the 5.00 header a text's hex data are UTF-16LE, up to twice its UTF-8 size.
    std::string text(kMaxValueBytes - 1, 'x');
    // The text has 1,048,575 characters, so with its terminator it is exactly at the limit. On
    // disk that makes 2,097,152 bytes of UTF-16, and a limit applied to the hex data instead of
    // the UTF-8 size would lose the value on loading.
    HKEY key = create("SOFTWARE\\Large");
    ASSERT_EQ(RegSetValueExA(key, "Expand", 0, REG_EXPAND_SZ,
                             reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // Without this the second read could be answered from memory and never touch the hex data.
    reopenFromDisk();
    key = create("SOFTWARE\\Large");
    auto [type, data] = query(key, "Expand");
    EXPECT_EQ(type, static_cast<DWORD>(REG_EXPAND_SZ));
    EXPECT_EQ(data.size(), text.size() + 1);
    RegCloseKey(key);
}

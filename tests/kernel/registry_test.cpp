// The registry functions: values of each type, keys, names, buffers, rights and handles.
#include "RegistryFixture.h"

#include <cstring>

namespace {

// Gives the text's bytes, with a closing zero if asked: abc becomes 3 bytes or 4. Leaving it out
// stands for a caller who did not count the terminator.
std::vector<BYTE> bytes(const std::string& s, bool withTerminator) {
    std::vector<BYTE> v(s.begin(), s.end());
    if (withTerminator)
        v.push_back(0);
    return v;
}

// One value to write and the answer to expect. The two byte lists differ where a text is stored
// without its terminator, as the read must supply it.
struct ValueCase {
    const char* name;
    DWORD type;
    std::vector<BYTE> stored;   // what RegSetValueExA is given
    std::vector<BYTE> readBack; // what RegQueryValueExA answers
};

} // namespace

TEST_F(RegistryTest, EveryTypeSurvivesTheFile) {
    // Long enough to hold every byte value at least once: the cast wraps at 256, so the last byte,
    // at index 299, is 43.
    std::vector<BYTE> big(300);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<BYTE>(i);
    // A REG_SZ of 3 bytes without terminator reads back as 4 and one of no bytes as a single zero,
    // while a REG_DWORD of 2 bytes stays at 2 and is not padded. The empty name stands for the
    // key's default value, written as @ in the file.
    const std::vector<ValueCase> cases = {
        {"Text", REG_SZ, bytes("K\xc3\xb6zponti \"\xc3\x89rtes\xc3\xadt\xc5\x91\" C:\\x", true),
         bytes("K\xc3\xb6zponti \"\xc3\x89rtes\xc3\xadt\xc5\x91\" C:\\x", true)},
        {"", REG_SZ, bytes("default", true), bytes("default", true)},
        {"NoTerminator", REG_SZ, bytes("abc", false), bytes("abc", true)},
        {"Lines", REG_SZ, bytes("one\ntwo", true), bytes("one\ntwo", true)},
        {"Empty", REG_SZ, {}, {0}},
        {"Number", REG_DWORD, {0x2a, 0, 0, 0}, {0x2a, 0, 0, 0}},
        {"Max", REG_DWORD, {0xff, 0xff, 0xff, 0xff}, {0xff, 0xff, 0xff, 0xff}},
        {"ShortDword", REG_DWORD, {1, 2}, {1, 2}},
        {"Binary", REG_BINARY, {0x01, 0x02, 0xff, 0x00}, {0x01, 0x02, 0xff, 0x00}},
        {"BigBinary", REG_BINARY, big, big},
        {"EmptyBinary", REG_BINARY, {}, {}},
        {"None", REG_NONE, {}, {}},
        {"Multi", REG_MULTI_SZ, {'a', 0, 'b', 0, 0}, {'a', 0, 'b', 0, 0}},
    };
    HKEY key = create("SOFTWARE\\Qx\\Types");
    // An empty list passes size 0, possibly with a null pointer, and has to be accepted. A null
    // pointer with size 4 is refused, as RefusesBadNamesWithoutCuttingThem checks.
    for (const ValueCase& c : cases)
        ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, c.stored.data(),
                                 static_cast<DWORD>(c.stored.size())),
                  ERROR_SUCCESS)
            << c.name;
    RegCloseKey(key);

    // The first pass reads right after the writes, the second after a reload, both against the
    // same expectations. A value altered by saving or parsing therefore fails with "from disk" in
    // its message.
    for (bool fromDisk : {false, true}) {
        if (fromDisk)
            reopenFromDisk();
        HKEY read = nullptr;
        ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Qx\\Types", 0, KEY_READ, &read),
                  ERROR_SUCCESS);
        for (const ValueCase& c : cases) {
            auto [type, data] = query(read, c.name);
            EXPECT_EQ(type, c.type) << c.name << (fromDisk ? " from disk" : "");
            EXPECT_EQ(data, c.readBack) << c.name << (fromDisk ? " from disk" : "");
        }
        RegCloseKey(read);
    }

    const std::string text = fileText();
    // A search with rfind from position 0 can match only at the start, so this tests for the
    // header as a prefix.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n\n", 0), 0u);
    // The number in hex(n) is the value's type. Text with a line feed does not fit a quoted line
    // and becomes hex(1), 8 units or 16 bytes for "one\ntwo" with its terminator. Two bytes are
    // too few for the dword form and become hex(4), while the four bytes 2a 00 00 00 are printed
    // as one number, 0000002a.
    for (const char* line :
         {"[HKEY_LOCAL_MACHINE\\SOFTWARE\\Qx\\Types]\n",
          "\"Text\"=\"K\xc3\xb6zponti \\\"\xc3\x89rtes\xc3\xadt\xc5\x91\\\" C:\\\\x\"\n",
          "@=\"default\"\n", "\"Number\"=dword:0000002a\n", "\"Max\"=dword:ffffffff\n",
          "\"Binary\"=hex:01,02,ff,00\n", "\"None\"=hex(0):\n", "\"ShortDword\"=hex(4):01,02\n",
          // Under the 5.00 header the hex data of text types are UTF-16LE.
          "\"Lines\"=hex(1):6f,00,6e,00,65,00,0a,00,74,00,77,00,6f,00,00,00\n",
          "\"Multi\"=hex(7):61,00,00,00,62,00,00,00,00,00\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\nin\n" << text;
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepIt) {
    HKEY key = create("SOFTWARE\\Halcyra Team\\Components\\Bin");
    ASSERT_EQ(setText(key, "*Corvane dll", "/opt/lib/libQXUtils.so"), ERROR_SUCCESS);
    RegCloseKey(key);

    HKEY again = nullptr;
    DWORD disposition = 0;
    // Every part of the path differs in case from the first call, so the disposition shows that
    // the existing key was found and no second one made.
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "software\\HALCYRA TEAM\\components\\bin", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &again, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(queryText(again, "*CORVANE DLL"), "/opt/lib/libQXUtils.so");
    // Writing under another case replaces the value and keeps its first spelling.
    ASSERT_EQ(setText(again, "*corvane DLL", "/usr/lib/libQXUtils.so"), ERROR_SUCCESS);
    RegCloseKey(again);

    HKEY parent = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\halcyra team\\Components", 0, KEY_READ,
                            &parent),
              ERROR_SUCCESS);
    char name[64];
    // Goes in as the capacity, terminator included, and comes back as the length without it, 3 for
    // Bin.
    DWORD size = sizeof name;
    ASSERT_EQ(RegEnumKeyExA(parent, 0, name, &size, nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "Bin");
    EXPECT_EQ(size, 3u);
    RegCloseKey(parent);

    const std::string text = fileText();
    // Searched as one piece, so the value must stand directly under its key, with the spelling of
    // the first write and the data of the second.
    EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Halcyra Team\\Components\\Bin]\n"
                        "\"*Corvane dll\"=\"/usr/lib/libQXUtils.so\"\n"),
              std::string::npos)
        << text;
}

TEST_F(RegistryTest, SmallBuffersAreNeverOverrun) {
    HKEY key = create("SOFTWARE\\Qx");
    ASSERT_EQ(setText(key, "Text", "abc"), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, "Number", 7), ERROR_SUCCESS);

    struct Case {
        const char* name;
        DWORD bufferSize;
        LSTATUS expected;
        DWORD sizeAfter;
    };
    // The text abc takes 4 bytes with its terminator. Too small a buffer, even one of size 0, gets
    // ERROR_MORE_DATA and the needed size, so a caller can allocate and ask again. A large one
    // gets the true size, 4 and not 100.
    for (const Case& c : std::vector<Case>{{"Text", 3, ERROR_MORE_DATA, 4},
                                           {"Text", 0, ERROR_MORE_DATA, 4},
                                           {"Text", 4, ERROR_SUCCESS, 4},
                                           {"Text", 100, ERROR_SUCCESS, 4},
                                           {"Number", 2, ERROR_MORE_DATA, 4},
                                           {"Number", 4, ERROR_SUCCESS, 4}}) {
        BYTE buffer[128];
        // The fill makes a stray write visible. The buffer has 128 bytes whatever size is claimed,
        // so writing past the claimed size hits the pattern and not other variables.
        std::memset(buffer, 0xAA, sizeof buffer);
        DWORD size = c.bufferSize;
        EXPECT_EQ(RegQueryValueExA(key, c.name, nullptr, nullptr, buffer, &size), c.expected)
            << c.name << " in " << c.bufferSize;
        EXPECT_EQ(size, c.sizeAfter);
        // After a success bytes 0 to 3 are data and the check starts at 4. After a failure it
        // starts at 0, as not even a partial copy is allowed.
        size_t untouchedFrom = c.expected == ERROR_SUCCESS ? c.sizeAfter : 0;
        for (size_t i = untouchedFrom; i < sizeof buffer; ++i)
            ASSERT_EQ(buffer[i], 0xAA) << c.name << " in " << c.bufferSize << " at " << i;
    }

    DWORD size = 0;
    // A null buffer asks for the size alone and counts as success, unlike a real buffer that is
    // too small.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 4u);
    BYTE one;
    // With a buffer but no size the capacity is unknown, so the call is refused.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, &one, nullptr),
              ERROR_INVALID_PARAMETER);

    char name[4];
    DWORD nameSize = sizeof name; // "Text" needs 5 with its terminator
    BYTE data[16];
    DWORD dataSize = sizeof data;
    // Text was written first and is value 0. Its data would fit in the 16 bytes, so the error
    // comes from the name.
    EXPECT_EQ(RegEnumValueA(key, 0, name, &nameSize, nullptr, nullptr, data, &dataSize),
              ERROR_MORE_DATA);
    RegCloseKey(key);
}

TEST_F(RegistryTest, EnumeratesKeysByNameAndValuesInOrder) {
    HKEY key = create("SOFTWARE\\Enum");
    // The creation order is not the sorted one, so the list below shows that enumeration goes by
    // name.
    for (const char* sub : {"beta", "Alpha", "gamma"}) {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExA(key, sub, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(k);
    }
    // Values, unlike subkeys, keep the order of their first write: z, a, then the default. Writing
    // Z afterwards changes the data at index 0 and adds no fourth entry.
    ASSERT_EQ(setDword(key, "z", 1), ERROR_SUCCESS);
    ASSERT_EQ(setText(key, "a", "x"), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, "", 3), ERROR_SUCCESS);
    ASSERT_EQ(setDword(key, "Z", 2), ERROR_SUCCESS); // replaces "z" in place

    std::vector<std::string> keys;
    char name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        LSTATUS rc = RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr);
        // The index runs until ERROR_NO_MORE_ITEMS. A different error ends the test at the
        // assertion below, so the loop cannot spin on it.
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        keys.push_back(name);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    DWORD tiny = 5; // "Alpha" needs 6
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &tiny, nullptr, nullptr, nullptr, nullptr),
              ERROR_MORE_DATA);

    std::vector<std::pair<std::string, DWORD>> values;
    for (DWORD i = 0;; ++i) {
        DWORD size = sizeof name;
        DWORD type = 0;
        BYTE data[16];
        DWORD dataSize = sizeof data;
        LSTATUS rc = RegEnumValueA(key, i, name, &size, nullptr, &type, data, &dataSize);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        ASSERT_EQ(rc, ERROR_SUCCESS);
        EXPECT_EQ(size, std::strlen(name));
        // The numbers are below 256, so the first byte, the lowest, is the whole value. Text
        // entries are recorded as 0.
        values.emplace_back(name, type == REG_DWORD ? data[0] : 0);
    }
    EXPECT_EQ(values, (std::vector<std::pair<std::string, DWORD>>{{"z", 2}, {"a", 0}, {"", 3}}));
    RegCloseKey(key);
}

TEST_F(RegistryTest, DeletesValuesAndLeafKeys) {
    HKEY key = create("SOFTWARE\\Del\\Leaf");
    ASSERT_EQ(setText(key, "v", "1"), ERROR_SUCCESS);
    // Deleting V removes v, after which the original spelling finds nothing either.
    EXPECT_EQ(RegDeleteValueA(key, "V"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "v"), ERROR_FILE_NOT_FOUND);
    LSTATUS rc;
    query(key, "v", &rc);
    EXPECT_EQ(rc, ERROR_FILE_NOT_FOUND);

    // Del still holds Leaf, and a key with subkeys is not deleted. Once Leaf is gone the same call
    // succeeds further down.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Del"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\DEL\\leaf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Del\\Leaf"), ERROR_FILE_NOT_FOUND);
    // The open handle outlives its key. Writing through it reports ERROR_KEY_DELETED and does not
    // bring the key back, yet the handle can still be closed.
    EXPECT_EQ(setText(key, "v", "2"), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);

    HKEY gone = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Del\\Leaf", 0, KEY_READ, &gone),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(gone, nullptr);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Del"), ERROR_SUCCESS);
    // An empty path means the root itself, which cannot be deleted.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_ACCESS_DENIED);
    EXPECT_EQ(fileText().find("Del"), std::string::npos);
}

TEST_F(RegistryTest, RefusesBadNamesWithoutCuttingThem) {
    HKEY key = create("SOFTWARE\\Names");
    // One part of a key path may have 255 characters and a value name 16383; both are tried at the
    // limit and one above it.
    const std::string longest(255, 'k');
    const std::string tooLong(256, 'k');
    const std::string longestValue(16383, 'v');
    const std::string tooLongValue(16384, 'v');

    struct Case {
        std::string subkey;
        LSTATUS expected;
    };
    // The key limit holds per part: in "a\" followed by 256 k it is the second part that fails. An
    // empty part at the front or in the middle makes a bad path, while a single backslash at the
    // end is tolerated. A line feed would split the key's heading line in the file.
    for (const Case& c : std::vector<Case>{{longest, ERROR_SUCCESS},
                                           {tooLong, ERROR_INVALID_PARAMETER},
                                           {"a\\" + tooLong, ERROR_INVALID_PARAMETER},
                                           {"\\lead", ERROR_BAD_PATHNAME},
                                           {"a\\\\b", ERROR_BAD_PATHNAME},
                                           {"trailing\\", ERROR_SUCCESS},
                                           {"line\nbreak", ERROR_INVALID_PARAMETER}}) {
        HKEY k = nullptr;
        EXPECT_EQ(RegCreateKeyExA(key, c.subkey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                                  nullptr),
                  c.expected)
            << c.subkey.substr(0, 20);
        // A refused call is expected to leave k null, so there is a handle to close only after a
        // success.
        if (k)
            RegCloseKey(k);
    }
    EXPECT_EQ(setText(key, longestValue.c_str(), "x"), ERROR_SUCCESS);
    EXPECT_EQ(setText(key, tooLongValue.c_str(), "x"), ERROR_INVALID_PARAMETER);
    // One byte above the limit of 1 MiB for a value.
    std::vector<BYTE> huge(1024 * 1024 + 1);
    EXPECT_EQ(
        RegSetValueExA(key, "huge", 0, REG_BINARY, huge.data(), static_cast<DWORD>(huge.size())),
        ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key, "null", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);

    // The longest names must also survive saving and loading, so they are looked up again from the
    // file.
    reopenFromDisk();
    HKEY read = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, ("SOFTWARE\\Names\\" + longest).c_str(), 0,
                            KEY_READ, &read),
              ERROR_SUCCESS);
    RegCloseKey(read);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Names", 0, KEY_READ, &read),
              ERROR_SUCCESS);
    EXPECT_EQ(queryText(read, longestValue.c_str()), "x");
    // The refused value left nothing behind, not even a shortened piece of its data.
    EXPECT_EQ(query(read, "huge").second.size(), 0u);
    RegCloseKey(read);
    RegCloseKey(key);
}

TEST_F(RegistryTest, HandlesCarryTheirRights) {
    create("SOFTWARE\\Rights");
    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights", 0, KEY_READ, &readOnly),
              ERROR_SUCCESS);
    EXPECT_EQ(setText(readOnly, "v", "x"), ERROR_ACCESS_DENIED);
    // No value v exists yet, still the answer is ERROR_ACCESS_DENIED and not ERROR_FILE_NOT_FOUND:
    // the missing right counts before the missing name.
    EXPECT_EQ(RegDeleteValueA(readOnly, "v"), ERROR_ACCESS_DENIED);
    HKEY child = nullptr;
    // Asking for KEY_ALL_ACCESS on the child does not help, because creating it needs a right on
    // the parent handle.
    EXPECT_EQ(
        RegCreateKeyExA(readOnly, "child", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
        ERROR_ACCESS_DENIED);

    HKEY writeOnly = nullptr;
    // KEY_SET_VALUE alone allows writing but not reading, so the written value is checked through
    // the other handle, which sees it at once.
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "SOFTWARE\\Rights", 0, KEY_SET_VALUE, &writeOnly),
              ERROR_SUCCESS);
    EXPECT_EQ(setText(writeOnly, "v", "x"), ERROR_SUCCESS);
    LSTATUS rc;
    query(writeOnly, "v", &rc);
    EXPECT_EQ(rc, ERROR_ACCESS_DENIED);
    EXPECT_EQ(queryText(readOnly, "v"), "x");
    RegCloseKey(readOnly);
    RegCloseKey(writeOnly);
}

TEST_F(RegistryTest, ClosedAndUnknownHandlesAreRefused) {
    HKEY key = create("SOFTWARE\\Handles");
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // The first close ends the handle; a second close and a write through it get the same error.
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(setText(key, "v", "x"), ERROR_INVALID_HANDLE);
    // The slot is reused by the next key; the old handle still does not reach it.
    HKEY next = create("SOFTWARE\\Handles\\Next");
    // If both handles had the same number, a leftover copy of the old one would write into the new
    // key.
    EXPECT_NE(next, key);
    EXPECT_EQ(setText(key, "v", "x"), ERROR_INVALID_HANDLE);
    // No create or open call handed these out. A handle has to be looked up and not followed as a
    // pointer for 12345 to come back as an error.
    for (HKEY bad : {static_cast<HKEY>(nullptr), reinterpret_cast<HKEY>(uintptr_t{12345}),
                     reinterpret_cast<HKEY>(uintptr_t{0x80000002})}) {
        HKEY out = nullptr;
        EXPECT_EQ(RegOpenKeyExA(bad, "SOFTWARE", 0, KEY_READ, &out), ERROR_INVALID_HANDLE);
    }
    // A root needs no opening, and closing it is accepted rather than reported as an invalid
    // handle.
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    RegCloseKey(next);
}

TEST_F(RegistryTest, RootsAreSeparate) {
    HKEY user = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Qx", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &user, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(setText(user, "who", "user"), ERROR_SUCCESS);
    HKEY machine = nullptr;
    // The path exists under the user root alone, and a lookup under the machine root must not fall
    // through to it.
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Qx", 0, KEY_READ, &machine),
              ERROR_FILE_NOT_FOUND);
    // The heading spells out the root's full name, which keeps the two trees apart in the one
    // file.
    EXPECT_NE(fileText().find("[HKEY_CURRENT_USER\\Software\\Qx]\n\"who\"=\"user\"\n"),
              std::string::npos);
    RegCloseKey(user);
}

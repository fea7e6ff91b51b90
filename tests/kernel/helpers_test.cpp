// Small helpers: text functions, MulDiv, and the names of the machine and the user.
#include <gtest/gtest.h>
#include <windows.h>

#include <climits>
#include <thread>
#include <cstring>

#include <unistd.h>

// Checks exact results of small Win32 calls at their edges: rounding, buffer limits, null
// arguments and reported sizes. The tests share no state, and the table-driven ones run every row
// with EXPECT so that one bad row does not hide the next.
TEST(HelpersTest, MulDivRoundsHalfAwayFromZero) {
    struct Case {
        int number, numerator, denominator, expected;
    };
    // 10*3/4 is 7.5 and gives 8, 4*1/3 is 1.33 and gives 1, and 8*96/72 is 10.67 and gives 11.
    // INT_MAX*INT_MAX/INT_MAX needs a product wider than int. A zero divisor and a result that
    // does not fit both give -1.
    for (const Case& c :
         {Case{10, 3, 4, 8}, Case{-10, 3, 4, -8}, Case{10, -3, 4, -8}, Case{10, 3, -4, -8},
          Case{-10, -3, -4, -8}, Case{5, 1, 3, 2}, Case{4, 1, 3, 1}, Case{1, 1, 0, -1},
          Case{INT_MAX, INT_MAX, INT_MAX, INT_MAX}, Case{INT_MAX, 2, 1, -1},
          Case{INT_MIN, 1, 1, INT_MIN}, Case{8, 96, 72, 11}})
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << "*" << c.numerator << "/" << c.denominator;
}

TEST(HelpersTest, CopiesAreBoundedAndTerminated) {
    struct Case {
        const char* source;
        int size;
        const char* expected;
    };
    // The size includes the terminator, so size 5 leaves four bytes of "hello". The accented
    // string is 5 bytes long; four of them would end inside the last two-byte character, so only
    // three are kept.
    for (const Case& c :
         {Case{"hello", 10, "hello"}, Case{"hello", 6, "hello"}, Case{"hello", 5, "hell"},
          Case{"hello", 1, ""}, Case{"\xc3\xa9t\xc3\xa9", 5, "\xc3\xa9t"}, // no half character
          Case{"\xc3\xa9t\xc3\xa9", 6, "\xc3\xa9t\xc3\xa9"}}) {
        char buffer[16];
        std::memset(buffer, 'z', sizeof buffer);
        EXPECT_EQ(lstrcpynA(buffer, c.source, c.size), buffer);
        EXPECT_STREQ(buffer, c.expected) << c.source << " into " << c.size;
        // The fill byte just past the given size must survive, which shows that nothing is written
        // beyond it.
        EXPECT_EQ(buffer[c.size], 'z');
    }
    // With size 0 not even a terminator is written, yet the destination is still returned.
    char untouched[2] = {'q', 0};
    EXPECT_EQ(lstrcpynA(untouched, "abc", 0), untouched);
    EXPECT_EQ(untouched[0], 'q');
    EXPECT_EQ(lstrcpynA(nullptr, "abc", 3), nullptr);
    EXPECT_EQ(lstrlenA(nullptr), 0);
    EXPECT_EQ(lstrlenA("\xc3\xa9"), 2);
}

TEST(HelpersTest, ComparesWithAndWithoutCase) {
    EXPECT_EQ(lstrcmpiA("MailNotifier", "mailnotifier"), 0);
    EXPECT_LT(lstrcmpiA("abc", "ABD"), 0);
    EXPECT_GT(lstrcmpiA("abcd", "ABC"), 0);
    EXPECT_GT(lstrcmpA("abc", "ABC"), 0);
    // Null sorts before the empty string and equals another null.
    EXPECT_LT(lstrcmpiA(nullptr, ""), 0);
    EXPECT_EQ(lstrcmpiA(nullptr, nullptr), 0);
}

TEST(HelpersTest, NamesOfTheMachineAndTheUser) {
    char host[256] = {};
    ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
    char name[256];
    DWORD size = sizeof name;
    ASSERT_TRUE(GetComputerNameA(name, &size));
    EXPECT_STREQ(name, host);
    EXPECT_EQ(size, std::strlen(host));

    // On failure the size becomes the room needed with the terminator; on success, above, it is
    // the length without it.
    char tiny[1] = {'z'};
    size = sizeof tiny;
    EXPECT_FALSE(GetComputerNameA(tiny, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, std::strlen(host) + 1);
    EXPECT_EQ(tiny[0], 'z');

    // Here the size counts the terminator on failure and on success alike, unlike
    // GetComputerNameA.
    DWORD userSize = 0;
    EXPECT_FALSE(GetUserNameA(nullptr, &userSize));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::string user(userSize, '\0');
    ASSERT_TRUE(GetUserNameA(user.data(), &userSize));
    EXPECT_EQ(userSize, user.size());
    EXPECT_EQ(std::strlen(user.c_str()) + 1, user.size());
}

TEST(HelpersTest, IdsAndTicks) {
    EXPECT_EQ(GetCurrentProcessId(), static_cast<DWORD>(getpid()));
    DWORD mainThread = GetCurrentThreadId();
    DWORD other = 0;
    std::thread([&] { other = GetCurrentThreadId(); }).join();
    EXPECT_NE(other, mainThread);
    ULONGLONG before = GetTickCount64();
    Sleep(20);
    // Sleep may take longer than asked, so only the lower bound is checked.
    EXPECT_GE(GetTickCount64() - before, 20u);
}

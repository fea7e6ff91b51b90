// The configuration file: defaults written on first run, read back whole, malformed files
// named with their line and never overwritten.
#include "console_fixture.h"

#include <ConsoleConfig.h>

#include <fstream>
#include <sstream>

using namespace qx::console;

namespace {

// Checks the configuration loader, parser and saver, on real files in a temporary folder and on
// text passed in directly. A failing call gives a false result and puts its reason in the error
// string, which most checks print. The text cases pass a file name only as the label their
// messages begin with. Where a load or a save must be refused, Slurp compares the file's text with
// what stood there before, so that a partial or default overwrite shows as a difference.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ConsoleConfig, AFirstRunWritesTheDefaultsWhichReadBackTheSame) {
    ConsoleEnvironment env;
    auto path = env.Folder() / "sub" / "console.ini";
    std::string error;
    auto first = LoadConfig(path, error);
    ASSERT_TRUE(first) << error;
    ASSERT_TRUE(std::filesystem::exists(path));
    auto again = LoadConfig(path, error);
    ASSERT_TRUE(again) << error;
    ConsoleConfig d = ConsoleConfig::Defaults();
    EXPECT_TRUE(again->remotes.empty()) << "no machine is invented";
    EXPECT_EQ(again->typesEnglish, d.typesEnglish);
    EXPECT_EQ(again->typesHungarian, d.typesHungarian);
    ASSERT_EQ(again->addressBook.size(), d.addressBook.size());
    EXPECT_EQ(again->addressBook[1].address, d.addressBook[1].address);
    // Nothing but the file is left in its folder (the temporary file was renamed).
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(ConsoleConfig, ValuesOfEverySectionAreRead) {
    std::string error;
    // The two machines differ in the spacing around '=' on purpose: both forms must give trimmed
    // names and values, and the lower case of srv2 is kept.
    auto c = ParseConfig("[Console]\nLanguage = hu\n"
                         "[Remote machines]\nSRV1 = CORP\nsrv2=LAB\n"
                         "[Message types en]\n3 = Custom three\n"
                         "[Address book]\nBoss = boss@example.com\n",
                         "c.ini", error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(c->language, Language::Hungarian);
    ASSERT_EQ(c->remotes.size(), 2u);
    EXPECT_EQ(c->remotes[1].host, "srv2");
    EXPECT_EQ(c->remotes[1].domain, "LAB");
    // The key in the file is the index in the array, so "3 = ..." replaces entry 3 alone.
    EXPECT_EQ(c->typesEnglish[3], "Custom three");
    EXPECT_EQ(c->typesEnglish[4], ConsoleConfig::Defaults().typesEnglish[4])
        << "a type the file leaves out keeps its default";
    // Unlike the message types, the address book is not laid over the defaults: one line in the
    // file leaves one entry. The remote machines above follow the same rule.
    ASSERT_EQ(c->addressBook.size(), 1u);
    EXPECT_EQ(c->addressBook[0].address, "boss@example.com");
}

TEST(ConsoleConfig, AMalformedLineIsNamedWithFileAndLine) {
    struct Case {
        const char* text;
        const char* message; // the error begins "c.ini:<line>: " and holds this
        int line;
    };
    const Case cases[] = {
        {"[Console]\nLanguage = fr\n", "Language must be en, hu or auto", 2},
        {"[Consol]\n", "unknown section [Consol]", 1},
        {"# x\n[Console\n", "must end with ']'", 2},
        {"Language = en\n", "before any section", 1},
        {"[Console]\njust words\n", "expected NAME = VALUE", 2},
        {"[Console]\nColour = red\n", "unknown setting 'Colour'", 2},
        {"[Remote machines]\nSRV =\n", "needs its domain", 2},
        {"[Remote machines]\nSRV = A\nsrv = A\n", "listed twice", 3},
        {"[Remote machines]\nS\\RV = A\n", "backslash", 2},
        {"[Message types hu]\n10 = x\n", "numbered 0 to 9", 2},
        {"[Message types hu]\none = x\n", "numbered 0 to 9", 2},
        {"[Address book]\nNobody =\n", "needs an address", 2},
        {"[Console]\n[Console]\n", "appears twice", 2},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseConfig(c.text, "c.ini", error)) << c.text;
        // rfind from position 0 can match only at the very start, so 0 means the error begins with
        // this prefix.
        EXPECT_EQ(error.rfind("c.ini:" + std::to_string(c.line) + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(ConsoleConfig, AMalformedFileIsLeftAsItIs) {
    ConsoleEnvironment env;
    auto path = env.Folder() / "console.ini";
    const std::string text = "[Console]\nLanguage = xx\n";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before LoadConfig opens it.
    std::ofstream(path) << text;
    std::string error;
    EXPECT_FALSE(LoadConfig(path, error));
    // LoadConfig puts the full path it was given in the message, followed by the line.
    EXPECT_NE(error.find(path.string() + ":2:"), std::string::npos) << error;
    EXPECT_EQ(Slurp(path), text);
}

TEST(ConsoleConfig, ASaveThatCannotBeWrittenKeepsTheOldFile) {
    ConsoleEnvironment env;
    auto folder = env.Folder() / "ro";
    std::filesystem::create_directories(folder);
    auto path = folder / "console.ini";
    std::string error;
    ASSERT_TRUE(SaveConfig(path, ConsoleConfig::Defaults(), error)) << error;
    std::string before = Slurp(path);
    ConsoleConfig changed = ConsoleConfig::Defaults();
    // A '=' inside the name could not be told from the separator when the line is read back.
    changed.remotes.push_back({"bad=name", "X"});
    EXPECT_FALSE(SaveConfig(path, changed, error)) << "a name that cannot be read back";
    EXPECT_EQ(Slurp(path), before);
    // The superuser may write regardless of permission bits, so the read-only part would fail when
    // run as root.
    if (geteuid() != 0) {
        // Without write permission on the folder no file can be created or renamed in it, while
        // read and execute still let the old file be found.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
        EXPECT_FALSE(SaveConfig(path, ConsoleConfig::Defaults(), error));
        EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
        // Write permission must be back before the environment's destructor runs, or it could not
        // remove the file in this folder.
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
        EXPECT_EQ(Slurp(path), before);
    }
}

} // namespace

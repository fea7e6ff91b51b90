// qxconsole as a process: --help, bad options and configuration files, --screenshot.
#include "console_fixture.h"

#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

// Runs the built console as a separate process and judges it by its exit status, its two output
// streams and the files it leaves. RunConsole builds a quoted shell command, sends the streams to
// files in the environment's folder and reads them back after the process has ended. The process
// inherits the variables set by ConsoleEnvironment, so without options it works on the temporary
// store and configuration. The environment must therefore exist before the run and outlive the
// checks on its files.
struct ProcessRun {
    int status = -1;
    std::string out, err;
};

// A file that cannot be opened gives an empty string, so callers that care check that it exists or
// that its text has some length.
std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Within single quotes the shell takes everything literally except the single quote itself. That
// one closes the string, adds an escaped quote and opens it again, so it's becomes 'it'\''s'.
std::string Quote(const std::string& s) {
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the console with these arguments in the environment's folder.
ProcessRun RunConsole(const ConsoleEnvironment& env, const std::vector<std::string>& args) {
    std::string cmd = Quote(QXTEST_CONSOLE);
    for (const std::string& a : args)
        cmd += " " + Quote(a);
    // The names are fixed, so a second run in the same environment overwrites the output of the
    // first, which has been read into its result by then.
    auto out = env.Folder() / "stdout.txt", err = env.Folder() / "stderr.txt";
    cmd += " >" + Quote(out.string()) + " 2>" + Quote(err.string());
    ProcessRun r;
    // Waits for the command to end, so both files are complete when they are read.
    int rc = std::system(cmd.c_str());
    // system returns a wait status and not the exit code, which has to be taken out of it; without
    // a normal exit the status is -1.
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.out = Slurp(out);
    r.err = Slurp(err);
    return r;
}

// Counts newline characters, so a last line without one is not counted.
int Lines(const std::string& s) {
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

TEST(ConsoleProcess, HelpListsTheOptionsAndSucceeds) {
    ConsoleEnvironment env;
    ProcessRun r = RunConsole(env, {"--help"});
    EXPECT_EQ(r.status, 0);
    for (const char* option :
         {"--store", "--registry", "--config", "--lang", "--trace", "--screenshot", "--help"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_FALSE(std::filesystem::exists(env.Folder() / "console.ini")) << "help writes nothing";
}

TEST(ConsoleProcess, ABadOptionIsOneLineAndExitTwo) {
    ConsoleEnvironment env;
    // The rows are an unknown option, a value outside the choices, a missing value, an empty
    // value, a word that is no option, and an option standing where a value belongs.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"--lang", "fr"}, {"--store"}, {"--lang="}, {"stray"}, {"--config", "--trace"},
    };
    for (const auto& args : cases) {
        ProcessRun r = RunConsole(env, args);
        EXPECT_EQ(r.status, 2) << args[0];
        EXPECT_EQ(Lines(r.err), 1) << r.err;
        EXPECT_EQ(r.err.rfind("qxconsole: ", 0), 0u) << r.err;
    }
}

TEST(ConsoleProcess, AMalformedConfigurationNamesFileAndLineAndStaysUnchanged) {
    ConsoleEnvironment env;
    auto path = env.Folder() / "bad.ini";
    const std::string text = "[Console]\nLanguage = en\n[Remote machines]\nNO-DOMAIN\n";
    std::ofstream(path) << text;
    // A screenshot is asked for as well, so a run that got past the bad file would leave x.png,
    // which the last check rules out.
    ProcessRun r = RunConsole(
        env, {"--config", path.string(), "--screenshot", (env.Folder() / "x.png").string()});
    EXPECT_EQ(r.status, 2);
    // NO-DOMAIN is the fourth line of the text. The comparison is exact, so nothing else may be
    // printed on the error stream.
    EXPECT_EQ(r.err, "qxconsole: " + path.string() + ":4: expected NAME = VALUE\n");
    EXPECT_EQ(Slurp(path), text);
    EXPECT_FALSE(std::filesystem::exists(env.Folder() / "x.png"));
}

} // namespace

namespace {

TEST(ConsoleProcess, ScreenshotOpensThePageWritesAPngAndExitsOnTheStoreAndFileNamed) {
    ConsoleEnvironment env;
    auto png = env.Folder() / "shot.png";
    // The folder "data" does not exist, so the console has to create it along with the store.
    auto store = env.Folder() / "data" / "other.db";
    auto config = env.Folder() / "other.ini";
    ProcessRun r = RunConsole(env, {"--lang", "en", "--store", store.string(), "--config",
                                    config.string(), "--screenshot", png.string()});
    EXPECT_EQ(r.status, 0) << r.err;
    std::string bytes = Slurp(png);
    ASSERT_GT(bytes.size(), 8u);
    // A PNG file begins with one byte outside ASCII followed by these three letters.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    EXPECT_TRUE(std::filesystem::exists(config)) << "the first run's configuration";
    EXPECT_FALSE(std::filesystem::exists(env.Folder() / "console.ini"));
    // Opened by its path and not through QX_STORE, which still names the environment's own store.
    CQxCompMan named(store.c_str());
    // Starts at 7, so a read that succeeds without writing cannot pass for the expected 0.
    uint32_t rights = 7, size = sizeof rights;
    EXPECT_EQ(named.ReadItem("Local:\\MailNotifier", "#rights", 1, &rights, &size), 0)
        << "the section is seeded in the store named";
    EXPECT_EQ(rights, 0u);
    // With --store given, the store named by the environment must not even be created.
    EXPECT_FALSE(std::filesystem::exists(env.Store()));
    EXPECT_EQ(r.err, "") << "nothing to report on a good run";
}

} // namespace

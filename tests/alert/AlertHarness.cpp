// The alert tests' shared fixture.
#include "AlertHarness.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Handed to posix_spawn, so that the variables a test sets with setenv reach the programs it
// starts.
extern char** environ;

namespace qx::test::alert {

// The environment variable wins over the folder compiled in, so the tests can run against another
// build.
std::string BuildDir() {
    const char* dir = std::getenv("QX_BUILD_DIR");
    return dir ? dir : QXTEST_BUILD_DIR;
}

std::string SourceDir() {
    return QXTEST_SOURCE_DIR;
}

TempFolder::TempFolder() {
    // mkdtemp writes the chosen name over the six X characters, so it needs a buffer it may
    // change.
    std::string pattern = (std::filesystem::temp_directory_path() / "qx-alert-XXXXXX").string();
    m_path = mkdtemp(pattern.data());
}

TempFolder::~TempFolder() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

void WriteText(const std::string& path, const std::string& text) {
    // The stream is a temporary that is flushed and closed at the end of this statement, so a
    // program started next sees the whole text.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A file that cannot be opened reads as an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {

// Starts argv[0], which must be a path because PATH is not searched, and returns -1 on failure. A
// negative descriptor leaves the child with the caller's own stream.
pid_t Spawn(const std::vector<std::string>& argv, int outFd, int inFd, int errFd) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    // The argument array has to end with a null pointer. The others point into argv's strings,
    // which outlive the call.
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copies made on 0, 1 and 2 stay open in the new program, while descriptors opened with
    // O_CLOEXEC close there by themselves.
    if (inFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, inFd, 0);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    if (errFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Follows the shell's convention: a program ended by signal 9 gives 137, which tells it from an
// ordinary exit code.
int ExitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

// Feeds input to the program and collects its standard output; its error output goes where the
// test's own goes. Returns -1 if the program could not be started or waited for.
int RunProgram(const std::vector<std::string>& argv, std::string* out, const std::string& input) {
    int outPipe[2] = {-1, -1}, inPipe[2] = {-1, -1};
    // Without O_CLOEXEC the child would inherit the writing end of its own input pipe and never
    // see the end of the input.
    if (pipe2(outPipe, O_CLOEXEC) != 0 || pipe2(inPipe, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = Spawn(argv, outPipe[1], inPipe[0], -1);
    // The parent's copy must be closed before reading, or the loop below would never reach the end
    // of the output.
    close(outPipe[1]);
    close(inPipe[0]);
    // Writing runs in its own thread because both pipes have limited room: a program blocked on
    // its output while we are blocked on its input would hang the test.
    std::thread feeder([&] {
        size_t done = 0;
        while (done < input.size()) {
            ssize_t n = write(inPipe[1], input.data() + done, input.size() - done);
            if (n <= 0)
                break;
            // A write may take only part of the data, so the next one goes on from there.
            done += static_cast<size_t>(n);
        }
        // Closing the pipe is what tells the program that its input is complete.
        close(inPipe[1]);
    });
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = read(outPipe[0], buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<size_t>(n));
    close(outPipe[0]);
    // The thread uses local variables by reference and must have ended before the function
    // returns.
    feeder.join();
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return -1;
    if (out)
        *out = text;
    return ExitCode(status);
}

bool WaitFor(const std::function<bool()>& cond, std::chrono::milliseconds limit) {
    // The steady clock keeps the limit right even if the system time is changed meanwhile.
    auto end = std::chrono::steady_clock::now() + limit;
    // The condition is tested before the time, so one that already holds succeeds even with a
    // limit of zero.
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

const TestCertificate& TestCertificate::Get() {
    // Made on the first call and shared by the whole process. The folder is built before the
    // certificate, and its destructor removes both files when the program ends.
    static TempFolder folder;
    static TestCertificate made = [] {
        TestCertificate c{folder.file("cert.pem"), folder.file("key.pem")};
        int rc = RunProgram({"/usr/bin/openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                             "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", c.key, "-out",
                             c.cert, "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                             "subjectAltName=IP:127.0.0.1", "-batch"});
        EXPECT_EQ(rc, 0) << "openssl could not make the test certificate";
        return c;
    }();
    return made;
}

// The parameter has been moved from when m_out is built, so m_out starts from m_folder. This needs
// m_folder to be declared before m_out in the class.
SmtpServer::SmtpServer(std::string folder)
    : m_folder(std::move(folder)), m_out(m_folder + "/received") {
    std::filesystem::create_directories(m_out);
}

SmtpServer::~SmtpServer() {
    Stop();
}

void SmtpServer::Start(int port, bool tls, const std::string& auth) {
    const std::string portFile = m_folder + "/smtp.port";
    // A port file left by an earlier start would end the wait below at once and give an old port.
    std::filesystem::remove(portFile);
    std::vector<std::string> argv = {"/usr/bin/python3",
                                     SourceDir() + "/tests/alert/smtp_server.py",
                                     "--out",
                                     m_out,
                                     "--port",
                                     std::to_string(port),
                                     "--port-file",
                                     portFile};
    if (tls) {
        const TestCertificate& c = TestCertificate::Get();
        argv.insert(argv.end(), {"--cert", c.cert, "--key", c.key});
    }
    if (!auth.empty())
        argv.insert(argv.end(), {"--auth", auth});
    m_pid = Spawn(argv, -1, -1, -1);
    ASSERT_GT(m_pid, 0);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(portFile); }))
        << "the test mail server did not start";
    // The port is taken from what the server wrote and not from the argument.
    m_port = std::stoi(ReadText(portFile));
}

void SmtpServer::Stop() {
    if (m_pid <= 0)
        return;
    // SIGKILL cannot be ignored, so the wait that follows does end. Resetting m_pid makes a second
    // call, such as the destructor's, do nothing.
    kill(m_pid, SIGKILL);
    int status;
    waitpid(m_pid, &status, 0);
    m_pid = -1;
}

std::vector<ReceivedMail> SmtpServer::Mails() const {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(m_out))
        if (e.path().extension() == ".eml")
            files.push_back(e.path().string());
    // A directory is listed in no particular order; sorting by name makes the result repeatable.
    std::sort(files.begin(), files.end());
    std::vector<ReceivedMail> mails;
    for (const std::string& f : files) {
        mails.push_back(ParseMail(ReadText(f)));
        mails.back().file = f;
    }
    return mails;
}

// When the time runs out it returns what the last look found, which may be fewer than n, so the
// caller has to check the size.
std::vector<ReceivedMail> SmtpServer::WaitForMails(size_t n, std::chrono::milliseconds limit) {
    std::vector<ReceivedMail> mails;
    WaitFor(
        [&] {
            mails = Mails();
            return mails.size() >= n;
        },
        limit);
    return mails;
}

std::string DecodeQuotedPrintable(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // An equals sign at the end of a line only marks a break put in for length, so both
        // characters go. The line ends must already be plain "\n", which ParseMail sees to.
        if (text[i] == '=' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
        } else if (text[i] == '=' && i + 2 < text.size()) {
            // Two hex digits stand for one byte: "a=3Db" becomes "a=b".
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += text[i];
    }
    return out;
}

namespace {

std::string DecodeBase64(const std::string& in) {
    std::string out;
    int bits = 0, value = 0;
    for (char c : in) {
        const char* table = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        const char* p = std::strchr(table, c);
        // Padding and line breaks are skipped. The zero byte needs its own test because strchr
        // would find the table's terminator.
        if (!p || c == '\0')
            continue;
        value = value << 6 | static_cast<int>(p - table);
        bits += 6;
        // Each character adds 6 bits, and a byte is taken as soon as 8 are there. "SGk=" gives 12
        // bits and "H", then 10 bits and "i"; the last 2 bits are dropped.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>(value >> bits & 0xFF);
        }
    }
    return out;
}

} // namespace

std::string DecodeHeader(const std::string& value) {
    std::string out;
    size_t i = 0;
    while (i < value.size()) {
        size_t start = value.find("=?UTF-8?B?", i);
        if (start == std::string::npos) {
            out += value.substr(i);
            break;
        }
        // Blanks between two encoded words are not part of the text.
        std::string between = value.substr(i, start - i);
        // Text before the first encoded word is kept even if it is blank; later on, only a gap
        // holding something other than blanks is kept.
        if (between.find_first_not_of(" \t") != std::string::npos || i == 0)
            out += between;
        // The marker "=?UTF-8?B?" is 10 characters long, so the encoded text starts there and runs
        // up to the next "?=".
        size_t end = value.find("?=", start + 10);
        out += DecodeBase64(value.substr(start + 10, end - start - 10));
        i = end + 2;
    }
    return out;
}

ReceivedMail ParseMail(const std::string& raw) {
    std::string text;
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            text += raw[i];
    ReceivedMail m;
    // The first empty line ends the headers. If there is none, the whole text counts as headers
    // and the body is empty.
    size_t split = text.find("\n\n");
    std::string head = text.substr(0, split);
    std::string body = split == std::string::npos ? "" : text.substr(split + 2);
    std::istringstream lines(head);
    std::string line, name, value;
    // Stores the header collected so far. When a name occurs more than once, the first value
    // stays.
    auto flush = [&] {
        if (!name.empty() && !m.headers.count(name))
            m.headers[name] = value;
    };
    while (std::getline(lines, line)) {
        // A line starting with a blank continues the header before it, which is why a header is
        // stored only when the next one begins.
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            value += line;
            continue;
        }
        flush();
        size_t colon = line.find(':');
        name = line.substr(0, colon);
        value = colon == std::string::npos ? "" : line.substr(colon + 2);
    }
    // No further line follows the last header, so it has to be stored here.
    flush();
    m.envelopeTo = m.headers["X-Envelope-To"];
    m.tls = m.headers["X-TLS"] == "yes";
    // Subject is the one header that is decoded; the others keep their text as sent.
    m.headers["Subject"] = DecodeHeader(m.headers["Subject"]);
    m.body = DecodeQuotedPrintable(body);
    return m;
}

DaemonProcess::~DaemonProcess() {
    if (m_pid > 0) {
        kill(m_pid, SIGKILL);
        Wait();
    }
}

void DaemonProcess::Start(const std::string& config, const std::string& socket) {
    m_log = config + ".log";
    // Opened for appending, so a daemon started again with the same configuration adds to the log
    // of the first.
    int log = open(m_log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    m_pid = Spawn({BuildDir() + "/alert/qxalertd", "--config", config}, -1, -1, log);
    // The child has its own copy as standard error, so ours is no longer needed.
    close(log);
    ASSERT_GT(m_pid, 0);
    // A running process may not be listening yet, so only a successful connection counts as
    // started.
    bool up = WaitFor([&] {
        qx::alert::Client c;
        std::string error;
        return c.Connect(socket, error);
    });
    ASSERT_TRUE(up) << "qxalertd did not start:\n" << Log();
}

void DaemonProcess::Kill(int signal) {
    // The check matters: kill with -1 would signal every process the user may reach, and with 0
    // the test's own group.
    if (m_pid > 0)
        kill(m_pid, signal);
}

// Blocks until the daemon ends and forgets its pid, so that neither Kill nor the destructor can
// hit a process that later gets the same number.
int DaemonProcess::Wait() {
    int status = 0;
    if (m_pid <= 0 || waitpid(m_pid, &status, 0) != m_pid)
        return -1;
    m_pid = -1;
    return ExitCode(status);
}

// Must run before any program is started, since children copy the environment at that moment.
// Store, mutexes and configuration all lie in the test's own folder.
void AlertTest::SetUp() {
    setenv("QX_STORE", m_dir.file("store.db").c_str(), 1);
    setenv("QX_MUTEX_DIR", m_dir.file("mutex").c_str(), 1);
    setenv("QX_CONSOLE_CONFIG", m_dir.file("console.ini").c_str(), 1);
    setenv("QX_HOST", "alerthost", 1);
    setenv("QX_DOMAIN", "TESTDOMAIN", 1);
    setenv("LANG", "C", 1);
    // Both variables take precedence over LANG and would undo the setting above.
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    m_config = m_dir.file("qxalertd.ini");
    // Lies in the data folder that WriteConfig names, so the two must be changed together.
    m_socket = m_dir.file("data/qxalertd.sock");
    setenv("QX_ALERT_CONFIG", m_config.c_str(), 1);
    unsetenv("QX_ALERT_SOCKET");
}

void AlertTest::TearDown() {
    if (m_daemon.Running()) {
        m_daemon.Kill(SIGTERM);
        // A daemon still running has to end by itself with code 0 on SIGTERM; its log is shown if
        // it does not.
        EXPECT_EQ(m_daemon.Wait(), 0) << m_daemon.Log();
    }
}

void AlertTest::WriteConfig(const std::string& mailSection, const std::string& deliverySection,
                            const std::string& rest) {
    // The short retry times keep tests of failed deliveries quick. The text in rest follows the
    // Journal section, so its lines belong to that section until it opens another.
    WriteText(m_config, "[Daemon]\nData folder = " + m_dir.file("data") + "\n\n[Mail]\n" +
                            mailSection + "\n[Delivery]\nRetry first = 100ms\nRetry max = 400ms\n" +
                            deliverySection + "\n[Journal]\nEnabled = no\n" + rest);
}

std::string AlertTest::ServerMail(int port) const {
    return "Server = smtp://127.0.0.1:" + std::to_string(port) +
           "\nCA file = " + TestCertificate::Get().cert +
           "\nTimeout = 5s\nFrom = alerts@alerthost.example\n";
}

void AlertTest::StartDaemon() {
    m_daemon.Start(m_config, m_socket);
}

// The failed assertion ends only this helper; the calling test goes on unless it checks for it.
void AlertTest::SetNumber(const std::string& item, uint32_t value) {
    ASSERT_EQ(RunProgram({BuildDir() + "/store/qxstore", "set", "Local:\\MailNotifier", item,
                          std::to_string(value), "--number"}),
              0);
}

void AlertTest::SetText(const std::string& item, const std::string& value) {
    ASSERT_EQ(RunProgram({BuildDir() + "/store/qxstore", "set", "Local:\\MailNotifier", item, value,
                          "--text"}),
              0);
}

// Makes four separate writes, so a reader may see some of them before the others; WaitForSettings
// is there to wait for the complete set.
void AlertTest::Configure(bool enabled, uint32_t mask, bool detailed,
                          const std::string& addresses) {
    SetNumber("Enabled", enabled ? 1 : 0);
    SetNumber("Message Type", mask);
    SetNumber("Detailed", detailed ? 1 : 0);
    SetText("Address", addresses);
}

void AlertTest::WaitForSettings(const std::function<bool(const nlohmann::json&)>& pred) {
    // Kept outside the condition so that the failure message can show the last settings seen.
    nlohmann::json settings;
    bool seen = WaitFor([&] {
        settings = Status()["settings"];
        return pred(settings);
    });
    ASSERT_TRUE(seen) << "the daemon did not take up the settings; it shows " << settings.dump();
}

// Opens a new connection for each request, so calls still work after the daemon has been
// restarted. A failure is recorded against the test, and a null value is returned.
nlohmann::json AlertTest::Call(const nlohmann::json& request) {
    qx::alert::Client client;
    std::string error;
    if (!client.Connect(m_socket, error)) {
        ADD_FAILURE() << error;
        return {};
    }
    std::optional<nlohmann::json> reply = client.Call(request, error);
    if (!reply) {
        ADD_FAILURE() << error;
        return {};
    }
    return *reply;
}

nlohmann::json AlertTest::Send(const std::string& type, const std::string& subject,
                               const std::string& details) {
    nlohmann::json request = {{"op", "send"}, {"type", type}, {"subject", subject}};
    // Without details the key is left out altogether instead of being sent empty.
    if (!details.empty())
        request["details"] = details;
    return Call(request);
}

nlohmann::json AlertTest::Status() {
    return Call({{"op", "status"}})["status"];
}

void AlertTest::WaitForQueueEmpty() {
    nlohmann::json queue;
    bool empty = WaitFor([&] {
        queue = Status()["queue"];
        // A missing count is read as -1, so an incomplete reply is never taken for an empty queue.
        // Both counts must be zero in the same reply.
        return queue.value("waiting alerts", -1) == 0 && queue.value("pending mails", -1) == 0;
    });
    ASSERT_TRUE(empty) << "the outbox did not empty: " << queue.dump();
}

} // namespace qx::test::alert

// What the alert tests share: a temporary folder with its own store, a test certificate, the
// test mail server (aiosmtpd) on a loopback port, qxalertd as a process, and helpers to send,
// ask for the status and read the mails that arrived.
#pragma once

#include "Client.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/types.h>

namespace qx::test::alert {

std::string BuildDir();
std::string SourceDir();

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

// Runs a program to its end; its exit code, and its standard output in `out` when given.
int RunProgram(const std::vector<std::string>& argv, std::string* out = nullptr,
               const std::string& input = "");

// Waits for cond, looking every 10 ms, up to `limit`; answers whether it came true.
bool WaitFor(const std::function<bool()>& cond,
             std::chrono::milliseconds limit = std::chrono::seconds(10));

// A certificate and key for 127.0.0.1, made once per test program with openssl.
struct TestCertificate {
    std::string cert, key;
    static const TestCertificate& Get();
};

// One mail as the test server saved it.
struct ReceivedMail {
    std::string envelopeTo;
    bool tls = false;
    std::map<std::string, std::string> headers; // first occurrence, unfolded
    std::string body;                           // quoted-printable decoded, LF line ends
    std::string file;
};

class SmtpServer {
public:
    explicit SmtpServer(std::string folder);
    ~SmtpServer();
    // Starts on `port` (0: any free one); tls: STARTTLS required; auth "USER:PASS" or empty.
    void Start(int port = 0, bool tls = true, const std::string& auth = "");
    void Stop();
    int Port() const { return m_port; }
    std::vector<ReceivedMail> Mails() const;
    // Waits until at least n mails have arrived and answers them.
    std::vector<ReceivedMail>
    WaitForMails(size_t n, std::chrono::milliseconds limit = std::chrono::seconds(10));

private:
    std::string m_folder, m_out;
    pid_t m_pid = -1;
    int m_port = 0;
};

ReceivedMail ParseMail(const std::string& text);
std::string DecodeQuotedPrintable(const std::string& text);
std::string DecodeHeader(const std::string& value);

class DaemonProcess {
public:
    DaemonProcess() = default;
    ~DaemonProcess();
    // Starts qxalertd with the configuration file and waits until its socket answers.
    void Start(const std::string& config, const std::string& socket);
    void Kill(int signal);
    // Waits for the process to end; its exit code, or 128 + the signal.
    int Wait();
    bool Running() const { return m_pid > 0; }
    std::string Log() const { return ReadText(m_log); }

private:
    pid_t m_pid = -1;
    std::string m_log;
};

// A test with its own store, daemon data folder and configuration.
class AlertTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The configuration: [Daemon] pointing at the temporary folder, then `extra`.
    void WriteConfig(const std::string& mailSection,
                     const std::string& deliverySection = "Group window = 0\nRate interval = 0\n",
                     const std::string& rest = "");
    // Mail settings for the test server (STARTTLS, the test certificate).
    std::string ServerMail(int port) const;
    void StartDaemon();
    // The MailNotifier section, through qxstore.
    void SetNumber(const std::string& item, uint32_t value);
    void SetText(const std::string& item, const std::string& value);
    void Configure(bool enabled, uint32_t mask, bool detailed, const std::string& addresses);
    // Waits until the daemon's status shows settings for which pred holds.
    void WaitForSettings(const std::function<bool(const nlohmann::json&)>& pred);

    nlohmann::json Call(const nlohmann::json& request);
    nlohmann::json Send(const std::string& type, const std::string& subject,
                        const std::string& details = "");
    nlohmann::json Status();
    // Waits until nothing waits or is pending in the outbox.
    void WaitForQueueEmpty();

    TempFolder m_dir;
    std::string m_config, m_socket;
    DaemonProcess m_daemon;
};

} // namespace qx::test::alert

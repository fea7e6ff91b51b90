// Where mails go: an SMTP server, or the local mail folder when none is configured.
#pragma once

#include "AlertConfig.h"

#include <functional>
#include <mutex>
#include <string>

namespace qx::alert {

struct SendResult {
    bool ok = false;
    bool permanent = false; // the server refused the mail for good (a 5xx answer)
    std::string answer;     // the server's last answer, or the file written, or the failure
};

class MailSink {
public:
    virtual ~MailSink() = default;
    // Sends one mail (CRLF lines). `name` is a file name unique to the mail, the same for
    // every attempt of it. `wholeAnswer`: the answer holds the server's own words, which
    // costs a trace of the session; otherwise its code.
    virtual SendResult Send(const std::string& from, const std::string& to, const std::string& text,
                            const std::string& name, bool wholeAnswer) = 0;
    // "local mail folder /path" or "smtp://host:port".
    virtual std::string Describe() const = 0;
};

// A Maildir: each mail written whole to tmp/, synced, and renamed into new/. A mail sent again
// under the same name replaces its earlier copy, so a repeat after a crash leaves one file.
class MaildirSink : public MailSink {
public:
    explicit MaildirSink(std::string folder);
    SendResult Send(const std::string& from, const std::string& to, const std::string& text,
                    const std::string& name, bool wholeAnswer) override;
    std::string Describe() const override;

private:
    std::string m_folder;
};

// Reads the user and password of the mail server's account; false with `error`.
using CredentialReader =
    std::function<bool(std::string& user, std::string& password, std::string& error)>;

// SMTP through libcurl. STARTTLS is required unless the configuration turns TLS off; the
// server's certificate is checked against the system's and the configured authorities.
class SmtpSink : public MailSink {
public:
    SmtpSink(const AlertConfig& config, CredentialReader credentials);
    ~SmtpSink() override;
    SendResult Send(const std::string& from, const std::string& to, const std::string& text,
                    const std::string& name, bool wholeAnswer) override;
    std::string Describe() const override;

private:
    std::string m_server;
    TlsMode m_tls;
    std::string m_caFile;
    bool m_authenticate;
    long m_timeoutMs;
    CredentialReader m_credentials;
    std::mutex m_mutex; // one session at a time on the one handle
    void* m_curl = nullptr;
};

} // namespace qx::alert

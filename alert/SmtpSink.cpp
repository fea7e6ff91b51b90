// Delivery to an SMTP server through libcurl.
#include "MailSink.h"

#include <curl/curl.h>

#include <cstring>

namespace qx::alert {

namespace {

struct Upload {
    const std::string* text;
    size_t offset = 0;
};

size_t ReadBody(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    size_t n = std::min(size * count, up->text->size() - up->offset);
    std::memcpy(buffer, up->text->data() + up->offset, n);
    up->offset += n;
    return n;
}

// The server's answers of one session: the last one (after a send, the answer to the mail's
// data) and the first refusal (a 4xx or 5xx line), which a failure reports.
struct Answers {
    std::string last, refusal;
};

int Trace(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type == CURLINFO_HEADER_IN) {
        auto* answers = static_cast<Answers*>(user);
        std::string line(data, size);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (answers->refusal.empty() && !line.empty() && (line[0] == '4' || line[0] == '5'))
            answers->refusal = line;
        answers->last = std::move(line);
    }
    return 0;
}

void Wipe(std::string& secret) {
    volatile char* p = secret.data();
    for (size_t i = 0; i < secret.size(); ++i)
        p[i] = 0;
    secret.clear();
}

} // namespace

SmtpSink::SmtpSink(const AlertConfig& config, CredentialReader credentials)
    : m_server(config.server), m_tls(config.tls), m_caFile(config.caFile),
      m_authenticate(config.account != 0), m_timeoutMs(static_cast<long>(config.timeout.count())),
      m_credentials(std::move(credentials)) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_curl = curl_easy_init();
}

SmtpSink::~SmtpSink() {
    if (m_curl)
        curl_easy_cleanup(static_cast<CURL*>(m_curl));
}

std::string SmtpSink::Describe() const {
    return m_server;
}

SendResult SmtpSink::Send(const std::string& from, const std::string& to, const std::string& text,
                          const std::string&, bool wholeAnswer) {
    std::lock_guard<std::mutex> lock(m_mutex);
    SendResult r;
    CURL* curl = static_cast<CURL*>(m_curl);
    if (!curl) {
        r.answer = "libcurl could not start a session";
        return r;
    }
    std::string user, password, error;
    if (m_authenticate && !m_credentials(user, password, error)) {
        r.answer = error;
        return r;
    }
    // The handle keeps its options (set again below) and its open session between mails.
    Upload up{&text};
    Answers answers;
    const std::string mailFrom = "<" + from + ">", rcptTo = "<" + to + ">";
    curl_slist* rcpt = curl_slist_append(nullptr, rcptTo.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, m_server.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, m_timeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, std::min(m_timeoutMs, 10000L));
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(text.size()));
    // The trace that yields the server's words also traces every TLS record, which costs as
    // much as the send itself, so ordinary mails keep only the answer's code.
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, Trace);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &answers);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, wholeAnswer ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_USE_SSL,
                     m_tls == TlsMode::Required ? static_cast<long>(CURLUSESSL_ALL)
                                                : static_cast<long>(CURLUSESSL_NONE));
    if (!m_caFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_caFile.c_str());
    if (m_authenticate) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }
    CURLcode rc = curl_easy_perform(curl);
    long code = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &code);
    // The password leaves the handle and memory as soon as the session is over.
    curl_easy_setopt(curl, CURLOPT_PASSWORD, nullptr);
    Wipe(password);
    curl_slist_free_all(rcpt);
    r.ok = rc == CURLE_OK;
    r.permanent = !r.ok && ((code >= 500 && code < 600) || answers.refusal.rfind("5", 0) == 0);
    const std::string coded = code ? "the server answered " + std::to_string(code) : "";
    if (r.ok)
        r.answer = !answers.last.empty() ? answers.last : coded.empty() ? "accepted" : coded;
    else
        r.answer =
            std::string(curl_easy_strerror(rc)) + (!answers.refusal.empty() ? ": " + answers.refusal
                                                   : coded.empty()          ? ""
                                                                            : " (" + coded + ")");
    return r;
}

} // namespace qx::alert

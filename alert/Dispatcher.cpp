// Grouping, rate limits, sending and retries.
#include "Dispatcher.h"

#include <algorithm>

namespace qx::alert {

// Moves alerts from the outbox to the mail sink on one thread. Loop calls Pass, then sleeps until
// the time Pass returned or until Wake or Stop. Pass first turns due groups into mails and then
// hands due mails to Deliver, so a mail made in a pass can leave in the same pass. Progress is
// kept in the outbox; the mutex guards only the two flags.
Dispatcher::Dispatcher(Outbox& outbox, MailSink& sink, const AlertConfig& config,
                       MailContext context)
    : m_outbox(outbox), m_sink(sink), m_config(config), m_context(std::move(context)) {}

Dispatcher::~Dispatcher() {
    Stop();
}

void Dispatcher::Start() {
    m_thread = std::thread([this] { Loop(); });
}

void Dispatcher::Stop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void Dispatcher::Wake() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_woken = true;
    }
    m_cv.notify_all();
}

// One failed attempt gives first itself. With first 60 s, max 300 s and 4 attempts the delay goes
// 60, 120, 240, 480 and is cut to 300. Doubling ends once max is reached, so a high count does not
// overflow the delay.
Millis Dispatcher::Backoff(int attempts, Millis first, Millis max) {
    Millis delay = first;
    for (int i = 1; i < attempts && delay < max; ++i)
        delay *= 2;
    return std::min(delay, max);
}

void Dispatcher::Loop() {
    while (true) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return;
            // Cleared before the pass, not after it: a Wake that arrives during Pass stays set and
            // makes the wait below return at once.
            m_woken = false;
        }
        const int64_t next = Pass();
        std::unique_lock<std::mutex> lock(m_mutex);
        const int64_t wait = std::max<int64_t>(0, next - NowMs());
        m_cv.wait_for(lock, std::chrono::milliseconds(wait), [&] { return m_stop || m_woken; });
    }
}

int64_t Dispatcher::Pass() {
    int64_t now = NowMs();
    // With nothing due sooner, the next look comes about a minute later.
    int64_t next = now + 60000;
    // Finished mails and their alerts are kept a week for the status, then removed, hourly.
    constexpr int64_t kHour = 3600 * 1000, kKeep = 7 * 24 * kHour;
    if (now - m_prunedMs >= kHour) {
        m_outbox.Prune(now - kKeep);
        m_prunedMs = now;
    }
    // Grouping: a key's waiting alerts become one mail once the window after the first of
    // them has passed and the last mail of that key is at least the rate interval old.
    for (const OpenGroup& g : m_outbox.OpenGroups()) {
        int64_t due = g.firstMs + m_config.groupWindow.count();
        if (m_config.rateInterval.count() > 0) {
            // With a window of 60 s, a rate interval of 600 s and a last mail 100 s before the
            // group's first alert, the mail is due 500 s after that alert, not 60 s.
            const int64_t last = m_outbox.LastMailMs(g.address, g.type);
            if (last > 0)
                due = std::max(due, last + m_config.rateInterval.count());
        }
        if (due <= now)
            m_outbox.CreateMail(g.address, g.type, now);
        else
            next = std::min(next, due);
    }
    // Sending: every mail whose time has come, oldest first.
    while (true) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stop)
                return now;
        }
        std::optional<MailRow> mail = m_outbox.NextMail();
        if (!mail)
            break;
        if (mail->nextMs > now) {
            next = std::min(next, mail->nextMs);
            break;
        }
        // Deliver marks the mail sent, failed or due later, and without such a mark NextMail could
        // hand out the same mail again. The clock is then read anew, as sending takes time.
        Deliver(*mail);
        now = NowMs();
    }
    return next;
}

void Dispatcher::Deliver(const MailRow& mail) {
    const int64_t now = NowMs();
    const std::vector<StoredAlert> listed = m_outbox.MailAlerts(mail.id, m_config.listAtMost);
    const std::string text = ComposeAlertMail(m_context, mail, listed, now);
    // Built from the mail's row and the context, not from the clock, so a retry uses the same
    // name.
    const std::string name = std::to_string(mail.createdMs / 1000) + ".M" +
                             std::to_string(mail.id) + "." + m_context.uid + "." +
                             m_context.machine;
    SendResult r = m_sink.Send(m_context.from, mail.address, text, name, false);
    if (r.ok) {
        m_outbox.MarkSent(mail.id, r.answer, NowMs());
        return;
    }
    const int attempts = mail.attempts + 1;
    // Age counts from oldestMs, not from the first attempt, so time spent waiting for grouping
    // uses up part of maxAge.
    if (r.permanent || now - mail.oldestMs >= m_config.maxAge.count()) {
        m_outbox.MarkFailed(mail.id, r.answer, now);
        return;
    }
    const Millis delay = Backoff(attempts, m_config.retryFirst, m_config.retryMax);
    m_outbox.MarkRetry(mail.id, attempts, now + delay.count(), r.answer);
}

} // namespace qx::alert

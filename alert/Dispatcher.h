// The delivering thread: gathers waiting alerts into mails (one per address and type, after the
// grouping window and no sooner than the rate interval after the last one), sends the mails that
// are due, and retries failed ones with exponential back-off until they are too old.
#pragma once

#include "AlertConfig.h"
#include "MailFormat.h"
#include "MailSink.h"
#include "Outbox.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace qx::alert {

class Dispatcher {
public:
    Dispatcher(Outbox& outbox, MailSink& sink, const AlertConfig& config, MailContext context);
    ~Dispatcher();
    void Start();
    void Stop();
    // Something changed: look again now.
    void Wake();

    // The back-off after `attempts` failed attempts: first, doubled each time, at most max.
    static Millis Backoff(int attempts, Millis first, Millis max);

private:
    void Loop();
    // One pass: makes the mails that are due, sends those whose time has come, and answers
    // when to look again.
    int64_t Pass();
    void Deliver(const MailRow& mail);

    Outbox& m_outbox;
    MailSink& m_sink;
    const AlertConfig& m_config;
    MailContext m_context;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_woken = false;
    bool m_stop = false;
    int64_t m_prunedMs = 0;
    std::thread m_thread;
};

} // namespace qx::alert

// The web display's start and stop: the listening socket and server thread, the display
// sink, and the window through which the server hands work to the window system's thread.
#include "web_display.h"

#include "access_token.h"
#include "connection_gate.h"
#include "display_hub.h"
#include "http_service.h"
#include "listener.h"
#include "tls.h"

#include <qx/display.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>

#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <future>
#include <cstdio>
#include <cstdlib>

#include <thread>

namespace qx::web {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

namespace {

// Runs a web server on its own thread beside the thread that owns the windows, and joins the two.
// Open binds the socket, makes the access token, creates a message-only window, attaches the hub
// to it and to the display sink, and starts the thread last. Work for the windows comes back as a
// kRunUiWork message, which the window procedure passes to the hub. The destructor takes this
// apart in an order that keeps the hub and the window alive while the server thread may still use
// them.
constexpr const char* kWorkWindowClass = "QxWebDisplayWork";

LRESULT CALLBACK WorkWindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* hub = reinterpret_cast<DisplayHub*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (msg == WM_TIMER && (wp == kUiWorkTimer || wp == kTrimTimer))
        KillTimer(hwnd, wp);
    if (msg == kRunUiWork || (msg == WM_TIMER && wp == kUiWorkTimer)) {
        if (hub)
            hub->RunUiWork();
        return 0;
    }
    if (msg == WM_TIMER && wp == kTrimTimer) {
        if (hub)
            hub->TrimMemory();
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void CALLBACK ScreenSink(void* context, const RECT* rects, int count) {
    static_cast<DisplayHub*>(context)->OnScreenChanged(rects, count);
}

// Connections waiting for their request: in all, and from one peer address.
constexpr size_t kMaxWaitingConnections = 64;
constexpr size_t kMaxWaitingPerPeer = 16;

// The names a browser may give as the Host of this server on `address`: the loopback names,
// the address itself and the certificate's names, with the port.
std::vector<std::string> OwnHosts(const asio::ip::address& address, uint16_t port,
                                  const std::vector<std::string>& certificateNames) {
    const std::string p = ":" + std::to_string(port);
    std::vector<std::string> hosts = {"127.0.0.1" + p, "localhost" + p, "[::1]" + p};
    hosts.push_back(address.is_v6() ? "[" + address.to_string() + "]" + p
                                    : address.to_string() + p);
    for (const std::string& name : certificateNames)
        hosts.push_back(name + p);
    return hosts;
}

} // namespace

class WebDisplay::Impl {
public:
    Impl(const WebDisplayOptions& options)
        : m_work(asio::make_work_guard(m_io)), m_gate(kMaxWaitingConnections, kMaxWaitingPerPeer),
          m_listener(
              m_io,
              [this](tcp::socket socket) {
                  ServeConnection(std::move(socket), m_hub, m_gate, m_policy, m_tls.get());
              },
              [this] { return m_gate.CloseOldest(); },
              [this](tcp::socket socket) { RefuseConnection(std::move(socket), m_tls.get()); }),
          m_hub(m_io, options.maxBrowsers, options.maxScreenWidth, options.maxScreenHeight),
          m_host(options.listen), m_signals(m_io), m_closeOnInterrupt(options.closeOnInterrupt) {}

    bool Open(const WebDisplayOptions& options, std::string& error) {
        boost::system::error_code ec;
        auto address = asio::ip::make_address(options.listen, ec);
        if (ec) {
            error = "cannot listen on '" + options.listen + "': not an IP address";
            return false;
        }
        if (options.tlsCert.empty() != options.tlsKey.empty()) {
            error = "a certificate and its key go together: give both or neither";
            return false;
        }
        // Elsewhere the token, the screen and what is typed would cross the network in the
        // clear.
        if (!address.is_loopback() && options.tlsCert.empty()) {
            error = "cannot listen on " + options.listen +
                    ": off loopback the display is served only under TLS (give a certificate "
                    "and its key)";
            return false;
        }
        std::vector<std::string> certificateNames;
        if (!options.tlsCert.empty()) {
            m_tls = MakeTlsContext(options.tlsCert, options.tlsKey, error);
            if (!m_tls)
                return false;
            m_policy.scheme = "https";
            certificateNames = CertificateNames(*m_tls);
        }
        if (!m_listener.Open(tcp::endpoint(address, options.port), error)) {
            error = "cannot listen on " + options.listen + " port " + std::to_string(options.port) +
                    ": " + error;
            return false;
        }
        m_port = m_listener.Port();
        m_policy.token = NewAccessToken();
        m_policy.cookieValue = NewAccessToken();
        if (m_policy.token.empty() || m_policy.cookieValue.empty()) {
            error = "cannot make an access token: the random generator failed";
            return false;
        }
        // Cookies are kept per host, not per port: each console's has a name of its own.
        m_policy.cookieName = "qx-session-" + std::to_string(m_port);
        m_policy.hosts = OwnHosts(address, m_port, certificateNames);
        // On every address at once, the address to give is the certificate's first name.
        if (address.is_unspecified() && !certificateNames.empty())
            m_host = certificateNames.front();
        else if (address.is_v6())
            m_host = "[" + m_host + "]";

        WNDCLASSA wc{};
        wc.lpfnWndProc = WorkWindowProc;
        wc.lpszClassName = kWorkWindowClass;
        RegisterClassA(&wc);
        m_workWindow = CreateWindowExA(0, kWorkWindowClass, "", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                       nullptr, nullptr, nullptr);
        if (!m_workWindow) {
            error = "cannot create the display's message window";
            return false;
        }
        SetWindowLongPtrA(m_workWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&m_hub));
        m_hub.SetUiWindow(m_workWindow);
        m_hub.SetLanguage(options.language);
        // The screen as it stands goes to the first browser; changes follow through the sink.
        m_hub.OnScreenChanged(nullptr, 0);
        qxSetDisplaySink(ScreenSink, &m_hub);
        m_listener.Start();
        if (m_closeOnInterrupt) {
            m_signals.add(SIGINT);
            m_signals.add(SIGTERM);
            WaitForSignal();
        }
        m_thread = std::thread([this] { m_io.run(); });
        return true;
    }

    ~Impl() {
        qxSetDisplaySink(nullptr, nullptr);
        // Every browser hears that the program ended, and why, so that its page says so and
        // stops reconnecting; a browser that does not take it in time is just closed.
        std::promise<void> ended;
        std::future<void> endedFuture = ended.get_future();
        asio::post(m_io, [this, &ended] {
            m_listener.Close();
            const char* why = m_nInterrupts > 0 ? "signalled" : "closed";
            m_hub.EndAll(nlohmann::json{{"t", "end"}, {"why", why}}.dump(),
                         [&ended] { ended.set_value(); });
        });
        if (m_thread.joinable())
            endedFuture.wait_for(std::chrono::seconds(1));
        asio::post(m_io, [this] {
            boost::system::error_code ignored;
            m_signals.cancel(ignored);
            m_hub.CloseAll();
        });
        m_work.reset();
        if (m_thread.joinable()) {
            m_io.stop();
            m_thread.join();
        }
        if (m_workWindow)
            DestroyWindow(m_workWindow);
    }

    std::string Url() const {
        return m_policy.scheme + "://" + m_host + ":" + std::to_string(m_port) +
               "/?token=" + m_policy.token;
    }

    void ShowText(const std::string& title, const std::string& text) {
        std::string message = nlohmann::json{{"t", "text"}, {"title", title}, {"text", text}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
        asio::post(m_io, [this, message = std::move(message)] { m_hub.SendToAll(message); });
    }

    uint16_t m_port = 0;
    HttpPolicy m_policy;

private:
    // Declared before the server's context so that it outlives every connection.
    std::unique_ptr<asio::ssl::context> m_tls;

    // The signal is seen on the server thread; the window hears of it through its queue. The
    // close may wait on a question about unsaved changes that nobody is there to answer: a
    // second interrupt leaves without them.
    void WaitForSignal() {
        m_signals.async_wait([this](boost::system::error_code ec, int) {
            // The wait ends with an error when the signals are cancelled; it is then not started
            // again.
            if (ec)
                return;
            if (++m_nInterrupts > 1) {
                std::fputs("qxconsole: interrupted again; leaving without saving\n", stderr);
                // Ends the process at once, without running destructors or exit handlers, so a
                // window thread stuck in a question cannot hold it up.
                std::_Exit(130);
            }
            std::fputs("qxconsole: closing (the page may ask about unsaved changes in the "
                       "browser; interrupt again to leave without saving)\n",
                       stderr);
            // Posting does not wait for the window, so the server thread stays free to carry the
            // page's answer.
            PostMessageA(m_closeOnInterrupt, WM_CLOSE, 0, 0);
            // async_wait reports a single signal, so it is armed again to hear the second one.
            WaitForSignal();
        });
    }

    asio::io_context m_io{1};
    asio::executor_work_guard<asio::io_context::executor_type> m_work;
    ConnectionGate m_gate;
    Listener m_listener;
    DisplayHub m_hub;
    std::string m_host;
    HWND m_workWindow = nullptr;
    asio::signal_set m_signals;
    HWND m_closeOnInterrupt;
    int m_nInterrupts = 0; // read and written on the server thread only
    std::thread m_thread;
};

bool CheckTlsFiles(const std::string& certFile, const std::string& keyFile, std::string& error) {
    return MakeTlsContext(certFile, keyFile, error) != nullptr;
}

std::unique_ptr<WebDisplay> WebDisplay::Start(const WebDisplayOptions& options,
                                              std::string& error) {
    // The hub's address is stored in the window and the sink. Impl therefore stays in one heap
    // place, and only the pointer to it moves into the WebDisplay.
    auto impl = std::make_unique<Impl>(options);
    if (!impl->Open(options, error))
        return nullptr;
    return std::unique_ptr<WebDisplay>(new WebDisplay(std::move(impl)));
}

WebDisplay::WebDisplay(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
WebDisplay::~WebDisplay() = default;

std::string WebDisplay::Url() const {
    return m_impl->Url();
}

void WebDisplay::ShowText(const std::string& title, const std::string& text) {
    m_impl->ShowText(title, text);
}

uint16_t WebDisplay::Port() const {
    return m_impl->m_port;
}

const std::string& WebDisplay::Token() const {
    return m_impl->m_policy.token;
}

} // namespace qx::web

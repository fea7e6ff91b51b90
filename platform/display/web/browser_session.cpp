// A browser's WebSocket session.
#include "browser_session.h"

#include "display_hub.h"

#include <qx/display.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>

namespace qx::web {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// Mirror messages that may wait for a slow browser before it gets a fresh snapshot instead.
constexpr size_t kMaxQueuedTexts = 64;
// Pings go out after half the idle time without a message; no answer in the other half
// closes the connection.
constexpr auto kIdleTimeout = std::chrono::seconds(20);
constexpr auto kHandshakeTimeout = std::chrono::seconds(10);
// The input units (events, text bytes) a browser may have waiting for the window system
// before its socket is no longer read, and how often the wait looks again.
constexpr ULONGLONG kMaxWaitingInput = 128;
constexpr size_t kTextPart = 64;
constexpr auto kInputPoll = std::chrono::milliseconds(2);
// The screen pixels one message may carry: a large area goes out in strips, so that the
// server answers the other browsers between them and a new screen drops what is left.
constexpr long long kMaxMessagePixels = 1 << 20;

} // namespace

BrowserSession::BrowserSession(WebStream stream, DisplayHub& hub)
    : m_ws(std::move(stream)), m_hub(hub), m_inputWait(m_ws.get_executor()) {}

void BrowserSession::Start(beast::http::request<beast::http::string_body> request) {
    // A browser that stops answering the pings leaves its place within the idle time.
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = kHandshakeTimeout;
    timeouts.idle_timeout = kIdleTimeout;
    timeouts.keep_alive_pings = true;
    m_ws.set_option(timeouts);
    m_ws.read_message_max(kMaxBrowserMessage);
    m_ws.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
        if (ec) {
            self->m_hub.Detach(self.get());
            return;
        }
        self->m_open = true;
        self->m_texts.push_back(nlohmann::json{
            {"t", "hello"}, {"keys", KnownKeyCodes()}, {"lang", self->m_hub.Language()}}
                                    .dump());
        self->Read();
        self->Pump();
    });
}

void BrowserSession::Close() {
    m_open = false;
    m_inputWait.cancel();
    beast::error_code ignored;
    beast::get_lowest_layer(m_ws).socket().close(ignored);
}

void BrowserSession::End(std::string goodbye, std::function<void()> done) {
    if (!m_open || m_ending) {
        done();
        return;
    }
    m_ending = true;
    m_onEnd = std::move(done);
    m_texts.clear();
    m_texts.push_back(std::move(goodbye));
    m_dirty.Clear();
    Pump();
}

void BrowserSession::ForgetKnown() {
    m_keepKnown = false;
    m_knownValid = false;
    m_known.Reset(0, 0);
}

void BrowserSession::SendText(std::string text) {
    if (!m_open || m_ending)
        return;
    m_texts.push_back(std::move(text));
    Pump();
}

void BrowserSession::ScreenChanged(const std::vector<TileRect>& rects, const std::string& mirror) {
    for (const TileRect& r : rects)
        m_dirty.Add(r);
    if (!mirror.empty() && !m_needSnapshot) {
        // When 64 texts wait, the next one empties the queue. Further mirror texts are then
        // ignored until NextMessage has taken a snapshot, which stands in for them.
        if (m_texts.size() >= kMaxQueuedTexts) {
            m_texts.clear();
            m_needSnapshot = true;
        } else {
            m_texts.push_back(mirror);
        }
    }
    Pump();
}

void BrowserSession::Read() {
    m_ws.async_read(m_in, [self = shared_from_this()](beast::error_code ec, size_t bytes) {
        self->OnRead(ec, bytes);
    });
}

void BrowserSession::OnRead(beast::error_code ec, size_t) {
    if (ec) {
        // The browser left, or sent more than a message may hold (message_too_big).
        if (ec == websocket::error::message_too_big && m_open)
            Fail();
        m_open = false;
        m_hub.Detach(this);
        return;
    }
    if (!m_ws.got_text()) {
        Fail();
        return;
    }
    std::string text = beast::buffers_to_string(m_in.data());
    m_in.consume(m_in.size());
    std::string error;
    auto in = ParseBrowserInput(text, error);
    if (!in) {
        Fail();
        return;
    }
    Handle(*in);
    ReadWhenInputTaken();
}

// Back-pressure: while more than a bound of input up to this browser's last waits for the
// window system, its socket is not read until all of it was taken; what the browser sends
// meanwhile waits in the connection, and a flood slows to the pace of the window system.
void BrowserSession::ReadWhenInputTaken() {
    ULONGLONG taken;
    qxGetInputProgress(nullptr, &taken);
    if (m_inputMark <= taken + (m_pausedForInput ? 0 : kMaxWaitingInput)) {
        m_pausedForInput = false;
        if (m_pendingText.empty())
            return Read();
        InjectTextPart();
        return ReadWhenInputTaken();
    }
    m_pausedForInput = true;
    m_inputWait.expires_after(kInputPoll);
    m_inputWait.async_wait([self = shared_from_this()](beast::error_code ec) {
        if (!ec && self->m_open)
            return self->ReadWhenInputTaken();
        // Closed while it waited: no read is pending to notice, so it leaves here.
        self->m_hub.Detach(self.get());
    });
}

void BrowserSession::Handle(const BrowserInput& in) {
    Inject(in);
    qxGetInputProgress(&m_inputMark, nullptr);
}

// A long text goes in parts, each once the one before was taken, so another browser's
// input waits behind one part at most; parts end on whole characters.
void BrowserSession::InjectTextPart() {
    size_t n = std::min(m_pendingText.size(), kTextPart);
    while (n < m_pendingText.size() && n > 0 &&
           (static_cast<unsigned char>(m_pendingText[n]) & 0xC0) == 0x80)
        --n;
    qxInjectText(m_pendingText.substr(0, n).c_str());
    m_pendingText.erase(0, n);
    qxGetInputProgress(&m_inputMark, nullptr);
}

void BrowserSession::Inject(const BrowserInput& in) {
    switch (in.kind) {
    case BrowserInput::Kind::Mouse:
        qxInjectMouse(in.mouseEvent, in.x, in.y, in.wheel);
        break;
    case BrowserInput::Kind::Key:
        qxInjectKey(in.vk, in.down ? TRUE : FALSE);
        break;
    case BrowserInput::Kind::Text:
    case BrowserInput::Kind::Paste:
        m_pendingText = in.text;
        InjectTextPart();
        break;
    case BrowserInput::Kind::Size:
        m_hub.RequestScreenSize(in.x, in.y);
        break;
    case BrowserInput::Kind::Focus:
        m_hub.RequestFocus(in.id);
        break;
    case BrowserInput::Kind::Act: {
        POINT at;
        HWND hwnd;
        if (m_hub.FindNode(in.id, at, hwnd)) {
            qxInjectMouse(QX_MOUSE_MOVE, at.x, at.y, 0);
            qxInjectMouse(QX_MOUSE_LEFTDOWN, at.x, at.y, 0);
            qxInjectMouse(QX_MOUSE_LEFTUP, at.x, at.y, 0);
        }
        break;
    }
    }
}

void BrowserSession::Fail() {
    if (!m_open)
        return;
    // Cleared at once, so that Pump starts no further write and a second Fail does nothing while
    // the close is under way.
    m_open = false;
    m_ws.async_close(websocket::close_code::policy_error,
                     [self = shared_from_this()](beast::error_code) {
                         self->Close();
                         self->m_hub.Detach(self.get());
                     });
}

bool BrowserSession::NextMessage(std::string& out, bool& binary) {
    binary = false;
    if (m_ending) {
        if (m_texts.empty())
            return false;
        out = std::move(m_texts.front());
        m_texts.pop_front();
        return true;
    }
    int width, height;
    uint64_t generation;
    m_hub.ScreenSize(width, height, generation);
    if (generation != m_generation && width > 0) {
        m_generation = generation;
        m_keepKnown = static_cast<long long>(width) * height <= kMaxKnownPixels;
        m_known.Reset(m_keepKnown ? width : 0, m_keepKnown ? height : 0);
        m_knownValid = false;
        m_dirty.Clear();
        m_dirty.Add(TileRect{0, 0, width, height});
        out = nlohmann::json{{"t", "screen"}, {"w", width}, {"h", height}}.dump();
        return true;
    }
    if (!m_texts.empty()) {
        out = std::move(m_texts.front());
        m_texts.pop_front();
        return true;
    }
    if (m_needSnapshot && width > 0) {
        m_needSnapshot = false;
        out = m_hub.MirrorSnapshot();
        return true;
    }
    if (m_dirty.Empty() || width == 0)
        return false;
    return NextTiles(out, binary);
}

bool BrowserSession::NextTiles(std::string& out, bool& binary) {
    thread_local std::vector<uint32_t> pixels; // one server thread: one buffer for all
    std::vector<TileRect> rects = m_dirty.Take();
    out = BeginTiles();
    int count = 0;
    long long budget = kMaxMessagePixels;
    bool stalled = false; // the screen is being resized
    for (size_t i = 0; i < rects.size(); ++i) {
        TileRect r = rects[i];
        // What does not fit goes back, whole rows, to be sent next (a row of the widest
        // screen always fits an empty message).
        const int rows = static_cast<int>(std::min<long long>(budget / r.w, r.h));
        if (stalled || rows < r.h)
            m_dirty.Add(stalled ? r : TileRect{r.x, r.y + rows, r.w, r.h - rows});
        if (stalled || rows == 0)
            continue;
        r.h = rows;
        budget -= static_cast<long long>(r.w) * r.h;
        // The screen is read a row of cells at a time: painting waits for a short copy only.
        for (int y = 0; y < r.h && !stalled; y += kTileCell) {
            const TileRect band{r.x, r.y + y, r.w, std::min(kTileCell, r.h - y)};
            if (m_hub.ReadScreen(m_generation, band, pixels)) {
                count += AppendTiles(out, pixels.data(), band, m_keepKnown ? &m_known : nullptr,
                                     m_knownValid);
                continue;
            }
            m_dirty.Add(TileRect{r.x, band.y, r.w, r.y + r.h - band.y});
            int width, height;
            uint64_t generation;
            m_hub.ScreenSize(width, height, generation);
            if (generation != m_generation)
                return NextMessage(out, binary); // resized meanwhile: the new size goes first
            stalled = true;                      // the rest goes once the new screen is told
        }
    }
    if (count == 0)
        return false;
    FinishTiles(out, count);
    // Once the whole screen was sent, what the browser shows is known everywhere.
    if (m_dirty.Empty())
        m_knownValid = m_keepKnown;
    binary = true;
    return true;
}

void BrowserSession::Pump() {
    if (!m_open || m_writing)
        return;
    bool binary;
    if (!NextMessage(m_out, binary)) {
        if (m_ending)
            CloseAfterGoodbye();
        return;
    }
    m_writing = true;
    m_ws.binary(binary);
    m_ws.async_write(boost::asio::buffer(m_out),
                     [self = shared_from_this()](beast::error_code ec, size_t) {
                         self->m_writing = false;
                         if (ec) {
                             self->Close();
                             if (self->m_onEnd)
                                 std::exchange(self->m_onEnd, nullptr)();
                             return;
                         }
                         self->Pump();
                     });
}

void BrowserSession::CloseAfterGoodbye() {
    m_open = false;
    m_ws.async_close(websocket::close_code::going_away,
                     [self = shared_from_this()](beast::error_code) {
                         self->Close();
                         if (self->m_onEnd)
                             std::exchange(self->m_onEnd, nullptr)();
                     });
}

} // namespace qx::web

// A browser's WebSocket session.
#include "browser_session.h"

#include "display_hub.h"
#include "ui_actions.h"

#include <qx/display.h>

#include <boost/asio/buffer.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

#include <nlohmann/json.hpp>

namespace qx::web {

namespace beast = boost::beast;
namespace websocket = beast::websocket;

namespace {

// Mirror messages that may wait for a slow browser before it gets a fresh snapshot instead.
constexpr size_t kMaxQueuedTexts = 64;

} // namespace

BrowserSession::BrowserSession(beast::tcp_stream stream, DisplayHub& hub)
    : m_ws(std::move(stream)), m_hub(hub) {}

void BrowserSession::Start(beast::http::request<beast::http::string_body> request) {
    m_ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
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
    Read();
}

void BrowserSession::Handle(const BrowserInput& in) {
    switch (in.kind) {
    case BrowserInput::Kind::Mouse:
        qxInjectMouse(in.mouseEvent, in.x, in.y, in.wheel);
        break;
    case BrowserInput::Kind::Key:
        qxInjectKey(in.vk, in.down ? TRUE : FALSE);
        break;
    case BrowserInput::Kind::Text:
    case BrowserInput::Kind::Paste:
        qxInjectText(in.text.c_str());
        break;
    case BrowserInput::Kind::Size:
        m_hub.RunOnUi([w = in.x, h = in.y] { ResizeScreen(w, h); });
        break;
    case BrowserInput::Kind::Focus:
        m_hub.RunOnUi([&hub = m_hub, id = in.id] {
            POINT at;
            HWND hwnd;
            if (hub.FindNode(id, at, hwnd) && IsWindowVisible(hwnd) && CanTakeInput(hwnd))
                SetFocus(hwnd);
        });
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
        m_known.Reset(width, height);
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
    std::vector<TileRect> rects = m_dirty.Take();
    out = BeginTiles();
    std::vector<uint8_t> now;
    int count = 0;
    for (const TileRect& r : rects) {
        if (!m_hub.ReadScreen(m_generation, r, now))
            return NextMessage(out, binary); // resized meanwhile: the new size goes first
        AppendTile(out, now, m_known, m_knownValid, r);
        ++count;
    }
    FinishTiles(out, count);
    m_knownValid = true;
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

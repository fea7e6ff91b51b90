// One browser's WebSocket: the screen out as tiles and the mirror as JSON, coalesced while
// the socket is busy; the browser's input in, checked, to the window system.
#pragma once

#include "browser_input.h"
#include "dirty_rects.h"
#include "tile_codec.h"
#include "web_stream.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/websocket/stream.hpp>

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qx::web {

class DisplayHub;

class BrowserSession : public std::enable_shared_from_this<BrowserSession> {
public:
    // Up to this screen size a browser keeps a copy of what it shows, so that a change can go
    // as its difference (8.8 MB at the largest); above it, tiles go as they are.
    static constexpr long long kMaxKnownPixels = 1920LL * 1200;

    BrowserSession(WebStream stream, DisplayHub& hub);

    // Completes the upgrade of `request` (checked by the caller) and starts both directions.
    void Start(boost::beast::http::request<boost::beast::http::string_body> request);
    // Closes the connection (server thread).
    void Close();
    // Sends `goodbye` (the console's last word) after what is being written, then closes the
    // connection normally; `done` runs once when that is over or failed (server thread).
    void End(std::string goodbye, std::function<void()> done);
    // Sends one message of the program's to the page, after what waits (server thread).
    void SendText(std::string text);
    // The screen changed in `rects`, and the mirror by `mirror` ("" if not): server thread.
    void ScreenChanged(const std::vector<TileRect>& rects, const std::string& mirror);
    // Drops the copy of what the browser shows; tiles go as they are until the next screen
    // size (server thread).
    void ForgetKnown();

private:
    void Read();
    void OnRead(boost::beast::error_code ec, size_t bytes);
    void Handle(const BrowserInput& in);
    void Inject(const BrowserInput& in);
    void ReadWhenInputTaken();
    void InjectTextPart();
    // Sends the next message: the screen size after a resize, mirror changes, then tiles.
    void Pump();
    bool NextMessage(std::string& out, bool& binary);
    // The next message of tiles, at most a bounded part of the screen.
    bool NextTiles(std::string& out, bool& binary);
    void Fail();
    void CloseAfterGoodbye();

    boost::beast::websocket::stream<WebStream> m_ws;
    DisplayHub& m_hub;
    boost::beast::flat_buffer m_in;
    std::string m_out;
    bool m_writing = false;
    bool m_open = false;

    uint64_t m_generation = ~uint64_t{0}; // of the screen the browser has
    RgbaImage m_known;                    // what the browser shows, on screens small enough
    bool m_keepKnown = false;
    bool m_knownValid = false; // all of `m_known` was sent since the screen changed
    DirtyRects m_dirty;
    std::deque<std::string> m_texts; // JSON messages waiting
    bool m_needSnapshot = true;      // the whole mirror goes out next
    bool m_ending = false;           // the goodbye is queued: nothing else goes out
    std::function<void()> m_onEnd;

    ULONGLONG m_inputMark = 0; // the input count just after this browser's last input
    bool m_pausedForInput = false;
    std::string m_pendingText; // the rest of a long text, injected part by part
    boost::asio::steady_timer m_inputWait;
};

} // namespace qx::web

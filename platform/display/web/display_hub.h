// What the browsers share: the fingerprint of the screen as last sent, the mirror as last
// walked, the attached sessions, and the queue of work for the window system's thread.
#pragma once

#include "mirror.h"
#include "screen_hashes.h"
#include "tile_codec.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qx::web {

class BrowserSession;

// The message the hub posts to the display's window when work for the window system's
// thread waits.
constexpr UINT kRunUiWork = WM_APP + 0x3D1;
// The timer of that window that brings back a resize held for its turn.
constexpr UINT_PTR kUiWorkTimer = 1;
// The timer of that window that gives back, a while after the screen shrank, the memory the
// larger screen left (kept meanwhile in case the browser grows again, as a drag does).
constexpr UINT_PTR kTrimTimer = 2;

class DisplayHub {
public:
    DisplayHub(boost::asio::io_context& io, int maxBrowsers, int maxScreenWidth,
               int maxScreenHeight);

    // ---- on the window system's thread ----
    // Finds what changed in the reported screen rectangles (all of the screen after a
    // resize), walks the windows, and tells every session on the server thread.
    void OnScreenChanged(const RECT* rects, int count);
    // The window that runs the waiting work; set once before the server starts.
    void SetUiWindow(HWND hwnd) { m_uiWindow = hwnd; }
    // Carries out the waiting resize and focus requests (from the window's procedure).
    void RunUiWork();
    // Gives back the memory a larger screen left (from the window's procedure).
    void TrimMemory();

    // ---- on the server thread ----
    // Asks for a screen of `width` by `height`, cut to the largest allowed. Requests coalesce
    // while the window system is busy: the last one wins.
    void RequestScreenSize(int width, int height);

    // ---- from any thread ----
    // Asks for the focus to go to mirror node `id`; the last request wins likewise.
    void RequestFocus(const std::string& id);
    // The screen's size and the generation that changes with it.
    void ScreenSize(int& width, int& height, uint64_t& generation);
    // Copies rectangle `r` of the screen (0x00RRGGBB rows of `r.w`); false when the screen is
    // no longer the one of `generation`, or is being resized: the session is told again once
    // the new screen is known.
    bool ReadScreen(uint64_t generation, const TileRect& r, std::vector<uint32_t>& out);
    std::string MirrorSnapshot();
    bool FindNode(const std::string& id, POINT& action, HWND& hwnd);

    // The language of the program's texts, which the pages take (set before the server starts).
    void SetLanguage(std::string language) { m_language = std::move(language); }
    const std::string& Language() const { return m_language; }

    // ---- on the server thread ----
    // Whether another browser may attach.
    bool HasRoom() const;
    // A while after the last browser left, the screen goes back to the size it had at start,
    // and the memory of a larger one with it; a browser that attaches meanwhile keeps it.
    void Attach(const std::shared_ptr<BrowserSession>& session);
    void Detach(BrowserSession* session);
    void CloseAll();
    // Sends `text` to every browser's page.
    void SendToAll(const std::string& text);
    // Sends `goodbye` to every browser and closes each normally; `done` runs once when all
    // are closed.
    void EndAll(const std::string& goodbye, std::function<void()> done);

private:
    void Broadcast(std::vector<TileRect> rects, std::string mirror);
    void PostBroadcast(std::vector<TileRect> rects, std::string mirror);

    boost::asio::io_context& m_io;
    void WakeUi(); // with m_mutex held

    const int m_maxBrowsers;
    const int m_maxScreenWidth;
    const int m_maxScreenHeight;
    HWND m_uiWindow = nullptr;
    std::string m_language = "en";

    std::mutex m_mutex; // guards the size, the mirror and the waiting requests
    // What was last reported of the screen (window system's thread only).
    ScreenHashes m_hashes;
    int m_width = 0;
    int m_height = 0;
    int m_startWidth = 0; // the size of the first screen known
    int m_startHeight = 0;
    uint64_t m_generation = 0;
    // The screen is being resized: its pixels no longer belong to `m_generation`.
    bool m_resizing = false;
    MirrorState m_mirror;
    // The work for the window system's thread: at most one resize and one focus request.
    std::optional<std::pair<int, int>> m_wantedSize;
    std::optional<std::string> m_wantedFocus;
    bool m_uiWoken = false;                               // a wake-up message is on its way
    std::chrono::steady_clock::time_point m_lastResize{}; // window system's thread only

    std::set<std::shared_ptr<BrowserSession>> m_sessions; // server thread only
    boost::asio::steady_timer m_unattended;               // server thread only
};

} // namespace qx::web

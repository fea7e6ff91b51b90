// The screen's fingerprint and the mirror, and their hand-over from the window system's
// thread to the server's.
#include "display_hub.h"

#include "browser_session.h"
#include "ui_actions.h"

#include <qx/display.h>

#include <boost/asio/post.hpp>

#include <algorithm>
#include <cstring>

#include <malloc.h>

namespace qx::web {

namespace {

constexpr auto kResizeInterval = std::chrono::milliseconds(250);
constexpr UINT kTrimDelayMs = 2000;
// How long the screen keeps a size after the last browser left, for a reload to find it.
constexpr auto kUnattendedDelay = std::chrono::seconds(1);

} // namespace

DisplayHub::DisplayHub(boost::asio::io_context& io, int maxBrowsers, int maxScreenWidth,
                       int maxScreenHeight)
    : m_io(io), m_maxBrowsers(maxBrowsers), m_maxScreenWidth(maxScreenWidth),
      m_maxScreenHeight(maxScreenHeight), m_unattended(io) {}

void DisplayHub::OnScreenChanged(const RECT* rects, int count) {
    const QXSURFACE* surface = qxGetScreenSurface();
    std::vector<TileRect> changed;
    std::vector<MirrorNode> nodes = WalkWindows();
    std::string mirror;
    // This is the painting thread: the screen holds still while it is read in place, and
    // the size and the resize mark are written on this thread alone.
    const bool newScreen = m_resizing || m_width != surface->width || m_height != surface->height;
    if (newScreen) {
        m_hashes.Reset(surface->pixels, surface->stride, surface->width, surface->height);
        changed.push_back(TileRect{0, 0, surface->width, surface->height});
        count = 0; // the whole screen goes out
    }
    // A repainted area often holds the same pixels again: only the parts that differ go on.
    for (int i = 0; i < count; ++i) {
        const RECT& r = rects[i];
        for (const TileRect& part :
             m_hashes.Update(surface->pixels, surface->stride,
                             TileRect{r.left, r.top, r.right - r.left, r.bottom - r.top}))
            changed.push_back(part);
    }
    {
        std::lock_guard lock(m_mutex);
        if (newScreen) {
            if (m_generation == 0) {
                m_startWidth = surface->width;
                m_startHeight = surface->height;
            }
            m_width = surface->width;
            m_height = surface->height;
            m_resizing = false;
            ++m_generation;
        }
        mirror = m_mirror.Update(nodes);
    }
    if (changed.empty() && mirror.empty())
        return;
    PostBroadcast(std::move(changed), std::move(mirror));
}

void DisplayHub::PostBroadcast(std::vector<TileRect> rects, std::string mirror) {
    boost::asio::post(m_io, [this, rects = std::move(rects), mirror = std::move(mirror)] {
        Broadcast(rects, mirror);
    });
}

void DisplayHub::Broadcast(std::vector<TileRect> rects, std::string mirror) {
    for (const auto& s : m_sessions)
        s->ScreenChanged(rects, mirror);
}

void DisplayHub::WakeUi() {
    if (!m_uiWoken && PostMessageA(m_uiWindow, kRunUiWork, 0, 0))
        m_uiWoken = true;
}

void DisplayHub::RequestScreenSize(int width, int height) {
    const std::pair size{std::min(width, m_maxScreenWidth), std::min(height, m_maxScreenHeight)};
    // On a screen that large no browser keeps a copy of what it shows: the copies go before
    // the window system maps the new screen, so that both are never held at once.
    if (static_cast<long long>(size.first) * size.second > BrowserSession::kMaxKnownPixels)
        for (const auto& s : m_sessions)
            s->ForgetKnown();
    std::lock_guard lock(m_mutex);
    m_wantedSize = size;
    WakeUi();
}

void DisplayHub::RequestFocus(const std::string& id) {
    std::lock_guard lock(m_mutex);
    m_wantedFocus = id;
    WakeUi();
}

void DisplayHub::RunUiWork() {
    std::optional<std::pair<int, int>> size;
    std::optional<std::string> focus;
    // A resize repaints and sends the whole screen: a browser asking for sizes without end
    // gets one in each interval, the last it asked for.
    const auto now = std::chrono::steady_clock::now();
    const auto due = m_lastResize + kResizeInterval;
    {
        std::lock_guard lock(m_mutex);
        m_uiWoken = false;
        if (now >= due)
            size.swap(m_wantedSize);
        else if (m_wantedSize)
            SetTimer(
                m_uiWindow, kUiWorkTimer,
                static_cast<UINT>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1),
                nullptr);
        focus.swap(m_wantedFocus);
    }
    if (size && *size == std::pair{m_width, m_height})
        size.reset(); // the screen has that size: nothing to do, and no turn used
    if (size)
        m_lastResize = now;
    if (size) {
        const int oldArea = m_width * m_height; // this thread alone writes the size
        {
            // From here until the new screen is known, pixels read belong to neither.
            std::lock_guard lock(m_mutex);
            m_resizing = true;
        }
        const bool resized = ResizeScreen(size->first, size->second);
        const QXSURFACE* surface = qxGetScreenSurface();
        if (!resized) {
            {
                std::lock_guard lock(m_mutex);
                m_resizing = false;
            }
            PostBroadcast({}, {}); // the sessions that waited for the new screen go on
        } else if (surface->width * surface->height < oldArea) {
            // The smaller screen goes out at once; the larger one's memory a while later.
            OnScreenChanged(nullptr, 0);
            SetTimer(m_uiWindow, kTrimTimer, kTrimDelayMs, nullptr);
        }
    }
    POINT at;
    HWND hwnd;
    if (focus && FindNode(*focus, at, hwnd) && IsWindowVisible(hwnd) && CanTakeInput(hwnd))
        SetFocus(hwnd);
}

void DisplayHub::TrimMemory() {
    if (!qxTrimScreen()) {
        SetTimer(m_uiWindow, kTrimTimer, kTrimDelayMs, nullptr); // a window was painting
        return;
    }
    malloc_trim(0);
}

void DisplayHub::ScreenSize(int& width, int& height, uint64_t& generation) {
    std::lock_guard lock(m_mutex);
    width = m_width;
    height = m_height;
    generation = m_generation;
}

bool DisplayHub::ReadScreen(uint64_t generation, const TileRect& r, std::vector<uint32_t>& out) {
    out.resize(static_cast<size_t>(r.w) * static_cast<size_t>(r.h));
    const RECT area{r.x, r.y, r.x + r.w, r.y + r.h};
    if (!qxCopyScreen(&area, out.data(), r.w))
        return false;
    // The resize is marked before the screen changes, so a copy that may hold pixels of
    // the new screen always finds it marked here.
    std::lock_guard lock(m_mutex);
    return generation == m_generation && !m_resizing;
}

std::string DisplayHub::MirrorSnapshot() {
    std::lock_guard lock(m_mutex);
    return m_mirror.Snapshot();
}

bool DisplayHub::FindNode(const std::string& id, POINT& action, HWND& hwnd) {
    std::lock_guard lock(m_mutex);
    return m_mirror.Find(id, action, hwnd);
}

bool DisplayHub::HasRoom() const {
    return static_cast<int>(m_sessions.size()) < m_maxBrowsers;
}

void DisplayHub::Attach(const std::shared_ptr<BrowserSession>& session) {
    m_sessions.insert(session);
    m_unattended.cancel();
}

void DisplayHub::Detach(BrowserSession* session) {
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
        if (it->get() == session) {
            m_sessions.erase(it);
            if (m_sessions.empty()) {
                m_unattended.expires_after(kUnattendedDelay);
                m_unattended.async_wait([this](boost::system::error_code ec) {
                    if (ec || !m_sessions.empty())
                        return;
                    int width, height;
                    {
                        std::lock_guard lock(m_mutex);
                        width = m_startWidth;
                        height = m_startHeight;
                    }
                    if (width > 0)
                        RequestScreenSize(width, height);
                });
            }
            return;
        }
}

void DisplayHub::SendToAll(const std::string& text) {
    for (const auto& s : m_sessions)
        s->SendText(text);
}

void DisplayHub::EndAll(const std::string& goodbye, std::function<void()> done) {
    auto left = std::make_shared<size_t>(m_sessions.size() + 1);
    auto one = [left, done = std::move(done)] {
        if (--*left == 0)
            done();
    };
    for (const auto& s : m_sessions)
        s->End(goodbye, one);
    one();
}

void DisplayHub::CloseAll() {
    // Goes through a copy, which keeps the sessions alive and stays valid if a Close leads back to
    // Detach.
    auto sessions = m_sessions;
    for (const auto& s : sessions)
        s->Close();
    m_sessions.clear();
}

} // namespace qx::web

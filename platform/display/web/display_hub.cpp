// The shared screen copy and mirror, and their hand-over from the window system's thread to
// the server's.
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

} // namespace

DisplayHub::DisplayHub(boost::asio::io_context& io, int maxBrowsers, int maxScreenWidth,
                       int maxScreenHeight)
    : m_io(io), m_maxBrowsers(maxBrowsers), m_maxScreenWidth(maxScreenWidth),
      m_maxScreenHeight(maxScreenHeight) {}

void DisplayHub::OnScreenChanged(const RECT* rects, int count) {
    const QXSURFACE* surface = qxGetScreenSurface();
    std::vector<TileRect> changed;
    std::vector<MirrorNode> nodes = WalkWindows();
    std::string mirror;
    {
        std::lock_guard lock(m_mutex);
        std::vector<TileRect> areas;
        if (m_width != surface->width || m_height != surface->height) {
            m_width = surface->width;
            m_height = surface->height;
            m_screen.assign(static_cast<size_t>(m_width) * m_height, 0);
            m_screen.shrink_to_fit();
            ++m_generation;
            RECT all{0, 0, m_width, m_height};
            qxCopyScreen(&all, m_screen.data(), m_width);
            changed.push_back(TileRect{0, 0, m_width, m_height});
            count = 0; // the whole screen goes out
        }
        // A repainted area often holds the same pixels again (a whole frame is reported
        // when any of it was drawn): only the parts that differ go on. This is the painting
        // thread, so the screen is read in place.
        for (int i = 0; i < count; ++i) {
            const RECT& r = rects[i];
            const int w = r.right - r.left, h = r.bottom - r.top;
            if (w <= 0 || h <= 0 || r.left < 0 || r.top < 0 || r.right > m_width ||
                r.bottom > m_height)
                continue;
            uint32_t* shadow = m_screen.data() + static_cast<size_t>(r.top) * m_width + r.left;
            const uint32_t* screen =
                surface->pixels + static_cast<ptrdiff_t>(r.top) * surface->stride + r.left;
            for (const TileRect& part :
                 ChangedParts(shadow, m_width, screen, surface->stride, w, h)) {
                changed.push_back(TileRect{r.left + part.x, r.top + part.y, part.w, part.h});
                for (int y = part.y; y < part.y + part.h; ++y)
                    memcpy(shadow + static_cast<size_t>(y) * m_width + part.x,
                           screen + static_cast<ptrdiff_t>(y) * surface->stride + part.x,
                           static_cast<size_t>(part.w) * 4);
            }
        }
        mirror = m_mirror.Update(nodes);
    }
    if (changed.empty() && mirror.empty())
        return;
    boost::asio::post(m_io, [this, changed = std::move(changed), mirror = std::move(mirror)] {
        Broadcast(changed, mirror);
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
    std::lock_guard lock(m_mutex);
    m_wantedSize =
        std::pair{std::min(width, m_maxScreenWidth), std::min(height, m_maxScreenHeight)};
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
    if (size)
        m_lastResize = now;
    if (size) {
        const int oldArea = m_width * m_height; // this thread alone writes the size
        ResizeScreen(size->first, size->second);
        const QXSURFACE* surface = qxGetScreenSurface();
        if (surface->width * surface->height < oldArea) {
            // The copies follow at once, then the freed pages go back to the system.
            OnScreenChanged(nullptr, 0);
            malloc_trim(0);
        }
    }
    POINT at;
    HWND hwnd;
    if (focus && FindNode(*focus, at, hwnd) && IsWindowVisible(hwnd) && CanTakeInput(hwnd))
        SetFocus(hwnd);
}

void DisplayHub::ScreenSize(int& width, int& height, uint64_t& generation) {
    std::lock_guard lock(m_mutex);
    width = m_width;
    height = m_height;
    generation = m_generation;
}

bool DisplayHub::ReadScreen(uint64_t generation, const TileRect& r, std::vector<uint8_t>& out) {
    std::lock_guard lock(m_mutex);
    if (generation != m_generation)
        return false;
    out.resize(static_cast<size_t>(r.w) * r.h * 4);
    for (int y = 0; y < r.h; ++y)
        PixelsToRgba(m_screen.data() + static_cast<size_t>(r.y + y) * m_width + r.x, r.w,
                     out.data() + static_cast<size_t>(y) * r.w * 4);
    return true;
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
}

void DisplayHub::Detach(BrowserSession* session) {
    for (auto it = m_sessions.begin(); it != m_sessions.end(); ++it)
        if (it->get() == session) {
            m_sessions.erase(it);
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
    auto sessions = m_sessions;
    for (const auto& s : sessions)
        s->Close();
    m_sessions.clear();
}

} // namespace qx::web

// The shared screen copy and mirror, and their hand-over from the window system's thread to
// the server's.
#include "display_hub.h"

#include "browser_session.h"

#include <qx/display.h>

#include <boost/asio/post.hpp>

namespace qx::web {

DisplayHub::DisplayHub(boost::asio::io_context& io, int maxBrowsers)
    : m_io(io), m_maxBrowsers(maxBrowsers) {}

void DisplayHub::OnScreenChanged(const RECT* rects, int count) {
    const QXSURFACE* surface = qxGetScreenSurface();
    std::vector<TileRect> changed;
    std::vector<uint32_t> row;
    std::vector<MirrorNode> nodes = WalkWindows();
    std::string mirror;
    {
        std::lock_guard lock(m_mutex);
        if (m_screen.width != surface->width || m_screen.height != surface->height) {
            m_screen.Reset(surface->width, surface->height);
            ++m_generation;
            count = 0; // the whole screen goes out
            changed.push_back(TileRect{0, 0, surface->width, surface->height});
        }
        for (int i = 0; i < count; ++i)
            changed.push_back(TileRect{rects[i].left, rects[i].top, rects[i].right - rects[i].left,
                                       rects[i].bottom - rects[i].top});
        for (const TileRect& t : changed) {
            row.resize(static_cast<size_t>(t.w));
            for (int y = t.y; y < t.y + t.h; ++y) {
                RECT line{t.x, y, t.x + t.w, y + 1};
                if (!qxCopyScreen(&line, row.data(), t.w))
                    continue;
                PixelsToRgba(row.data(), t.w,
                             m_screen.bytes.data() +
                                 (static_cast<size_t>(y) * m_screen.width + t.x) * 4);
            }
        }
        mirror = m_mirror.Update(nodes);
    }
    boost::asio::post(m_io, [this, changed = std::move(changed), mirror = std::move(mirror)] {
        Broadcast(changed, mirror);
    });
}

void DisplayHub::Broadcast(std::vector<TileRect> rects, std::string mirror) {
    for (const auto& s : m_sessions)
        s->ScreenChanged(rects, mirror);
}

void DisplayHub::RunOnUi(std::function<void()> work) {
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(work));
    }
    PostMessageA(m_uiWindow, kRunUiWork, 0, 0);
}

void DisplayHub::RunUiWork() {
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(m_mutex);
            if (m_work.empty())
                return;
            work = std::move(m_work.front());
            m_work.pop_front();
        }
        work();
    }
}

void DisplayHub::ScreenSize(int& width, int& height, uint64_t& generation) {
    std::lock_guard lock(m_mutex);
    width = m_screen.width;
    height = m_screen.height;
    generation = m_generation;
}

bool DisplayHub::ReadScreen(uint64_t generation, const TileRect& r, std::vector<uint8_t>& out) {
    std::lock_guard lock(m_mutex);
    if (generation != m_generation)
        return false;
    m_screen.Read(r, out);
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

void DisplayHub::CloseAll() {
    auto sessions = m_sessions;
    for (const auto& s : sessions)
        s->Close();
    m_sessions.clear();
}

} // namespace qx::web

// The web display: serves the screen of this process's window system to browsers over HTTP
// and WebSocket, takes their mouse and keyboard back, and keeps an accessible mirror of the
// windows in the page.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

namespace qx::web {

struct WebDisplayOptions {
    std::string listen = "127.0.0.1"; // loopback address to listen on
    uint16_t port = 0;                // 0: any free port
    int maxBrowsers = 8;              // more are refused with 503
    // The largest screen a browser may ask for; a larger request is cut to it.
    int maxScreenWidth = 4096;
    int maxScreenHeight = 4096;
    // When set, Ctrl+C and SIGTERM post WM_CLOSE to this window (which may ask first).
    HWND closeOnInterrupt = nullptr;
    // The language of the program's texts (a BCP 47 tag): the page's language.
    std::string language = "en";
};

class WebDisplay {
public:
    // Binds the socket and starts the server thread. Call on the thread that runs the window
    // system's message loop: that thread encodes nothing but copies the changed screen and
    // walks the windows when its loop has nothing left to do. On failure answers null and
    // sets `error` to a one-line reason.
    static std::unique_ptr<WebDisplay> Start(const WebDisplayOptions& options, std::string& error);
    // Stops the server and detaches from the window system (same thread as Start).
    ~WebDisplay();

    // "http://ADDR:PORT/?token=TOKEN" (https with TLS): the page's address for the browser.
    std::string Url() const;
    uint16_t Port() const;
    // Shows a text in every browser's page over the screen (a help text), until the user
    // closes it there. Any thread.
    void ShowText(const std::string& title, const std::string& text);
    const std::string& Token() const;

    class Impl;

private:
    explicit WebDisplay(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

} // namespace qx::web

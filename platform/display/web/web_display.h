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
    std::string listen = "127.0.0.1"; // address to listen on; off loopback TLS is required
    uint16_t port = 0;                // 0: any free port
    // With both, the page and its socket are served under TLS (https, wss): PEM files of the
    // certificate chain and of its private key.
    std::string tlsCert;
    std::string tlsKey;
    int maxBrowsers = 8; // more are refused with 503
    // The largest screen a browser may ask for; a larger request is cut to it.
    int maxScreenWidth = 4096;
    int maxScreenHeight = 4096;
    // When set, Ctrl+C and SIGTERM post WM_CLOSE to this window (which may ask first).
    HWND closeOnInterrupt = nullptr;
    // The language of the program's texts (a BCP 47 tag): the page's language.
    std::string language = "en";
};

// Whether the certificate in `certFile` and the key in `keyFile` can be served with; false
// with a one-line reason.
bool CheckTlsFiles(const std::string& certFile, const std::string& keyFile, std::string& error);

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

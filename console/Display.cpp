// The displays of the console: the web display (the default: the page in a browser, at the
// address the console prints), or with --headless the screen written to a PNG file.
#include "Display.h"

#include "web_display.h"

#include <afxapp.h>
#include <afxwin.h>

#include <qx/display.h>

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace qx::console {

namespace {

// Chooses where the console's screen goes and takes the command line options that decide it.
// ParseDisplayOption fills a DisplayOptions one argument at a time, CheckDisplayOptions judges the
// combination once all are in, and MakeDisplay turns the result into a display that still has to
// be started. The headless display rewrites one PNG file from a change callback, while the browser
// display hands its options to the web display. There Start must succeed before Announcement or
// ShowText is called, as both use the object Start creates.
std::string ScreenFile() {
    // A variable set to an empty string counts as unset; with /run/user/1000 the file is
    // /run/user/1000/qxconsole-screen.png.
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir)
        return std::string(dir) + "/qxconsole-screen.png";
    return "/tmp/qxconsole-" + std::to_string(getuid()) + "-screen.png";
}

class HeadlessDisplay final : public Display {
public:
    bool Start(std::string&) override {
        qxSetDisplaySink(&HeadlessDisplay::Changed, this);
        return true;
    }
    // The sink holds a plain pointer to this object, so it is taken away before the object goes; a
    // later change would otherwise call Changed with a dead context.
    ~HeadlessDisplay() override { qxSetDisplaySink(nullptr, nullptr); }
    std::string Announcement() const override {
        return "qxconsole: no display is attached; the screen is written to " + m_file +
               " after every change (open it in an image viewer). Ctrl+C ends the console.";
    }

private:
    // Static because the sink takes a plain function; the context brings the object back. The
    // rectangles are ignored and only their count matters, since the file is written anew for each
    // change.
    static void CALLBACK Changed(void* context, const RECT*, int count) {
        auto* self = static_cast<HeadlessDisplay*>(context);
        if (count > 0)
            qxRenderScreenPng(nullptr, self->m_file.c_str());
    }
    std::string m_file = ScreenFile();
};

class BrowserDisplay final : public Display {
public:
    explicit BrowserDisplay(const DisplayOptions& options) : m_options(options) {}
    bool Start(std::string& error) override {
        qx::web::WebDisplayOptions web;
        web.listen = m_options.listen;
        web.port = m_options.port;
        web.tlsCert = m_options.tlsCert;
        web.tlsKey = m_options.tlsKey;
        web.language = m_options.language;
        // Ctrl+C closes the console as File > Exit does, asking the page first.
        if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd)
            web.closeOnInterrupt = app->m_pMainWnd->GetSafeHwnd();
        m_display = qx::web::WebDisplay::Start(web, error);
        return m_display != nullptr;
    }
    std::string Announcement() const override { return "qxconsole: ready at " + m_display->Url(); }
    bool ShowText(const std::string& title, const std::string& text) override {
        m_display->ShowText(title, text);
        return true;
    }

private:
    DisplayOptions m_options;
    std::unique_ptr<qx::web::WebDisplay> m_display;
};

// The value of --name VALUE or --name=VALUE at argv[i]; false when argv[i] is not --name.
bool OptionValue(int argc, char** argv, int& i, const std::string& name, std::string& value,
                 std::string& error) {
    std::string arg = argv[i];
    // The equals sign is part of the prefix, so --port=80 gives "80" but --portable=1 is not taken
    // for --port. An empty value after the sign still answers true and is left to the caller.
    if (arg.rfind(name + "=", 0) == 0) {
        value = arg.substr(name.size() + 1);
        return true;
    }
    if (arg != name)
        return false;
    // False here looks like "not this option"; the filled error is what tells the two apart.
    // ParseDisplayOption then matches no other name and returns false with that error.
    if (i + 1 >= argc) {
        error = name + " needs a value (see --help)";
        return false;
    }
    // Advancing i keeps the caller's loop from reading the value as the next option; the form with
    // an equals sign leaves i alone.
    value = argv[++i];
    return true;
}

// Whether `text` is an IPv4 or IPv6 address, and whether it is a loopback one (127.0.0.0/8,
// ::1, or 127.0.0.0/8 mapped into IPv6).
bool ParseAddress(const std::string& text, bool& loopback) {
    in_addr v4;
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) {
        loopback = (ntohl(v4.s_addr) >> 24) == 127;
        return true;
    }
    in6_addr v6;
    if (inet_pton(AF_INET6, text.c_str(), &v6) != 1)
        return false;
    static const uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
    static const uint8_t kOne[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    loopback = memcmp(v6.s6_addr, kOne, 16) == 0 ||
               (memcmp(v6.s6_addr, kMapped, 12) == 0 && v6.s6_addr[12] == 127);
    return true;
}

} // namespace

bool ParseDisplayOption(int argc, char** argv, int& i, DisplayOptions& options,
                        std::string& error) {
    std::string value;
    if (std::string(argv[i]) == "--headless") {
        options.headless = true;
        return true;
    }
    if (OptionValue(argc, argv, i, "--listen", value, error)) {
        // Only the form of the address is judged here. Whether it is loopback matters together
        // with the certificate, which may come later on the command line.
        bool loopback;
        if (!ParseAddress(value, loopback)) {
            error = "--listen needs an IP address (see --help)";
            return false;
        }
        options.listen = value;
        return true;
    }
    if (OptionValue(argc, argv, i, "--tls-cert", value, error)) {
        options.tlsCert = value;
        return true;
    }
    if (OptionValue(argc, argv, i, "--tls-key", value, error)) {
        options.tlsKey = value;
        return true;
    }
    if (OptionValue(argc, argv, i, "--port", value, error)) {
        char* end = nullptr;
        long port = std::strtol(value.c_str(), &end, 10);
        // strtol leaves end at the first character it cannot use, so "80x" fails on *end. An empty
        // value would pass that test and read as port 0, hence its own check. A number too big for
        // long comes back as the largest long and fails the range.
        if (value.empty() || *end || port < 0 || port > 65535) {
            error = "--port needs a port number from 0 to 65535, not '" + value + "'";
            return false;
        }
        options.port = static_cast<uint16_t>(port);
        return true;
    }
    return false;
}

bool CheckDisplayOptions(const DisplayOptions& options, std::string& error) {
    if (options.tlsCert.empty() != options.tlsKey.empty()) {
        error = options.tlsCert.empty() ? "--tls-key needs --tls-cert too (see --help)"
                                        : "--tls-cert needs --tls-key too (see --help)";
        return false;
    }
    // ParseAddress sets this only for text it recognises; options.listen is expected to be the
    // default or a value ParseDisplayOption accepted.
    bool loopback = true;
    ParseAddress(options.listen, loopback);
    // Elsewhere than on loopback the token, the screen and what is typed (passwords too)
    // would cross the network in the clear.
    if (!loopback && options.tlsCert.empty()) {
        error = "--listen " + options.listen +
                ": off loopback the page is served only under TLS; give --tls-cert FILE and "
                "--tls-key FILE (see --help)";
        return false;
    }
    return options.tlsCert.empty() ||
           qx::web::CheckTlsFiles(options.tlsCert, options.tlsKey, error);
}

std::string DisplayUsage() {
    return "  --listen ADDR      serve the page on this address (default 127.0.0.1); off\n"
           "                     loopback only with --tls-cert and --tls-key\n"
           "  --tls-cert FILE    serve under TLS (https) with this PEM certificate chain\n"
           "  --tls-key FILE     the PEM private key of --tls-cert\n"
           "  --port N           serve the page on this port (default 0: any free port)\n"
           "  --headless         no browser display: write the screen to a PNG file\n";
}

std::unique_ptr<Display> MakeDisplay(const DisplayOptions& options) {
    if (options.headless)
        return std::make_unique<HeadlessDisplay>();
    return std::make_unique<BrowserDisplay>(options);
}

} // namespace qx::console

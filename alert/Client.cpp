// Connecting to the daemon and exchanging request lines.
#include "Client.h"

#include "AlertConfig.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace qx::alert {

// Finds the daemon's socket, connects to it and exchanges one JSON line for another. Connect has
// to succeed before Call or CallRaw can send anything; both use the same descriptor, and Call is
// CallRaw with the request serialised. With no path and no variable given, the socket comes from
// the configuration file, which is read but not created here, and a file that does not parse gives
// way to the defaults.
std::string ClientSocketPath(const std::string& given) {
    if (!given.empty())
        return given;
    if (const char* env = std::getenv("QX_ALERT_SOCKET"); env && *env)
        return env;
    std::string error;
    std::optional<AlertConfig> config = LoadConfig(DefaultConfigPath(), false, error);
    return (config ? *config : AlertConfig::Defaults()).SocketPath().string();
}

Client::~Client() {
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Client::Connect(const std::string& path, std::string& error) {
    m_path = path;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The comparison is >= because the terminating null must fit into sun_path too.
    if (path.size() >= sizeof addr.sun_path) {
        error = path + ": the socket path is too long";
        return false;
    }
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        // errno is saved first, since building the message or closing the socket could change it.
        int saved = errno;
        error = "cannot reach the alert daemon at " + path + ": " + std::strerror(saved) +
                (saved == ENOENT || saved == ECONNREFUSED ? " (is qxalertd running?)" : "");
        if (m_fd >= 0)
            ::close(m_fd);
        // Marks the object as unconnected, so the destructor does not close the number again and
        // CallRaw refuses to send.
        m_fd = -1;
        return false;
    }
    return true;
}

std::optional<nlohmann::json> Client::Call(const nlohmann::json& request, std::string& error,
                                           int timeoutMs) {
    // dump() without an indent writes no line breaks and escapes those inside strings, so the
    // request stays one line.
    return CallRaw(request.dump(), error, timeoutMs);
}

std::optional<nlohmann::json> Client::CallRaw(const std::string& line, std::string& error,
                                              int timeoutMs) {
    if (m_fd < 0) {
        error = "not connected to the alert daemon";
        return std::nullopt;
    }
    std::string out = line + "\n";
    // send may take just part of the data, so the loop goes on from the bytes already sent.
    for (size_t done = 0; done < out.size();) {
        // MSG_NOSIGNAL turns a closed peer into an error here instead of a SIGPIPE that would end
        // the process.
        ssize_t n = ::send(m_fd, out.data() + done, out.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "the alert daemon closed the connection: " + std::string(std::strerror(errno));
            return std::nullopt;
        }
        done += static_cast<size_t>(n);
    }
    char chunk[65536];
    size_t eol;
    while ((eol = m_buffer.find('\n')) == std::string::npos) {
        pollfd p{m_fd, POLLIN, 0};
        int ready = ::poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            error = "the alert daemon did not answer in time";
            return std::nullopt;
        }
        ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "the alert daemon closed the connection without an answer";
            return std::nullopt;
        }
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
    std::string reply = m_buffer.substr(0, eol);
    // Bytes after the line break stay in m_buffer for the next call.
    m_buffer.erase(0, eol + 1);
    // The false turns exceptions off; broken text comes back as a discarded value, tested below.
    nlohmann::json j = nlohmann::json::parse(reply, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "the alert daemon's answer is not JSON";
        return std::nullopt;
    }
    return j;
}

} // namespace qx::alert

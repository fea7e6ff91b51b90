// The sending side of the daemon's socket, used by qxalert and the console.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace qx::alert {

// The socket a client uses: `given` when not empty, else $QX_ALERT_SOCKET, else the one the
// daemon's configuration file names (its default path, or $QX_ALERT_CONFIG).
std::string ClientSocketPath(const std::string& given);

class Client {
public:
    Client() = default;
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    // False with `error` naming the socket and why.
    bool Connect(const std::string& path, std::string& error);
    // Sends one request and waits for its answer (up to timeoutMs). nullopt with `error`.
    std::optional<nlohmann::json> Call(const nlohmann::json& request, std::string& error,
                                       int timeoutMs = 30000);
    // Sends raw bytes as one request line (for tests of what the daemon refuses).
    std::optional<nlohmann::json> CallRaw(const std::string& line, std::string& error,
                                          int timeoutMs = 30000);

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_buffer;
};

} // namespace qx::alert

// The console's test alert: one request to the alert daemon, its answer in a message box.
#include "TestAlert.h"

#include "Client.h"

#include <nlohmann/json.hpp>

namespace qx::console {

namespace {

const char* Caption(bool hu) {
    return hu ? "Próbaértesítés" : "Send test alert";
}

} // namespace

void AddTestAlertEntry(ConsoleMenus& menus, bool hu, std::function<HWND()> owner) {
    HMENU group = menus.Group(0);
    if (!group)
        return;
    // Above the component's own entries, which keep their order among themselves.
    menus.InsertConsoleCommand(group, 0, kCmdTestAlert,
                               hu ? "&Próbaértesítés küldése" : "Send &test alert",
                               [owner = std::move(owner), hu] { SendTestAlert(owner(), hu); });
}

std::string DescribeTestResult(const std::string& answerJson, bool hu, bool& ok) {
    nlohmann::json reply = nlohmann::json::parse(answerJson, nullptr, false);
    ok = reply.is_object() && reply.value("ok", false);
    std::string text = ok ? (hu ? "A próbaértesítés elment." : "The test alert was sent.")
                          : (hu ? "A próbaértesítés nem ment el." : "The test alert was not sent.");
    if (!reply.is_object())
        return text + "\n\n" + answerJson;
    if (reply.value("note", "") != "")
        text += hu ? "\nMég nincs cím tárolva: a próbalevél a helyi levélmappába került."
                   : "\nNo address is stored yet: the test mail went to the local mail folder.";
    if (reply.contains("via"))
        text += std::string("\n") + (hu ? "Útja: " : "Via: ") + reply.value("via", "");
    if (reply.contains("results") && reply["results"].is_array())
        for (const auto& r : reply["results"])
            text += "\n\n" + r.value("to", "") + ": " + r.value("answer", "");
    else if (reply.value("reason", "") == "no address")
        text += hu ? "\n\nEhhez a géphez nincs érvényes e-mail cím tárolva. Vegyen fel egyet a "
                     "Központi Értesítő oldalon az értesítendő címek közé, nyomja meg az Alkalmaz "
                     "gombot, majd küldje el újra a próbaértesítést."
                   : "\n\nNo valid e-mail address is stored for this machine. Add one under "
                     "Notify addresses on the Central alert page, press Apply, and send the test "
                     "alert again.";
    else if (reply.contains("error"))
        text += "\n\n" + reply.value("error", "");
    return text;
}

void SendTestAlert(HWND owner, bool hu, const std::string& socket) {
    std::string error, text;
    bool ok = false;
    qx::alert::Client client;
    if (client.Connect(qx::alert::ClientSocketPath(socket), error)) {
        std::optional<nlohmann::json> reply = client.Call({{"op", "test"}}, error, 60000);
        if (reply)
            text = DescribeTestResult(reply->dump(), hu, ok);
    }
    if (text.empty())
        text = std::string(hu ? "A próbaértesítés nem ment el." : "The test alert was not sent.") +
               "\n\n" + error;
    ::MessageBoxA(owner, text.c_str(), Caption(hu),
                  MB_OK | (ok ? MB_ICONINFORMATION : MB_ICONWARNING));
}

} // namespace qx::console

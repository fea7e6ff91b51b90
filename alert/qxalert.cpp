// qxalert: sends an alert to the alert daemon, shows its status, or sends a test mail.
#include "AlertConfig.h"
#include "Client.h"
#include "MessageTypes.h"
#include "Protocol.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Turns one command line into one JSON request to the daemon, then prints the reply and maps it to
// an exit code. The leading socket option is taken off first, then the command decides how the
// remaining arguments are read. Listing the types and printing the mail folder finish locally,
// before any connection is made, so they work with no daemon running. The other commands share a
// single connect and call, after which each formats its own part of the reply.
const char kUsage[] =
    "usage: qxalert [--socket PATH] send --type N|NAME --subject TEXT [--details TEXT|-]\n"
    "                                    [--source NAME]\n"
    "       qxalert [--socket PATH] status [--json]\n"
    "       qxalert [--socket PATH] test [--to ADDRESS]\n"
    "       qxalert types\n"
    "       qxalert mail-folder\n"
    "--details - reads the details from standard input. Exit codes: 0 done, 1 refused or not\n"
    "delivered, 2 usage, 3 the daemon cannot be reached.\n";

// An empty reason means help was asked for: the text goes to stdout with exit code 0. With a
// reason, both it and the text go to stderr and the code is 2, so a script's captured output stays
// free of usage text.
int Usage(const std::string& why) {
    if (!why.empty())
        std::fprintf(stderr, "qxalert: %s\n", why.c_str());
    std::fputs(kUsage, why.empty() ? stdout : stderr);
    return why.empty() ? 0 : 2;
}

void PrintStatus(const nlohmann::json& s) {
    // On a const json object [] has no fallback for a missing key, while value() returns the given
    // default. The keys read with [] here and below must therefore be present in the status.
    const auto& settings = s["settings"];
    std::printf("Machine: %s (%s)\n", s.value("machine", "").c_str(),
                settings.value("section", "").c_str());
    // Settings that were not read add this line with the cause, but the rest of the status is
    // still printed.
    if (!settings.value("read", false))
        std::printf("Settings: not read: %s\n", settings.value("error", "").c_str());
    // The mask is padded to three hex digits: 6 prints as 0x006 and 511 as 0x1ff.
    std::printf("Mail notifying: %s; details: %s; message types: 0x%03x",
                settings.value("enabled", false) ? "on" : "off",
                settings.value("detailed", false) ? "sent" : "not sent",
                settings.value("message type", 0u));
    std::string types;
    for (const auto& t : settings["types forwarded"])
        types += (types.empty() ? "" : ", ") + t.get<std::string>();
    std::printf(" (%s)\n", types.empty() ? "none" : types.c_str());
    std::string addresses;
    for (const auto& a : settings["addresses"])
        addresses += (addresses.empty() ? "" : ", ") + a.get<std::string>();
    std::printf("Addresses: %s\n", addresses.empty() ? "none" : addresses.c_str());
    for (const auto& a : settings["skipped addresses"])
        std::printf("Skipped address: \"%s\": %s\n", a.value("address", "").c_str(),
                    a.value("reason", "").c_str());
    const auto& d = s["delivery"];
    // The presence of the key, not its value, selects the wording for mails that go to a folder.
    if (d.contains("mail folder"))
        std::printf("Delivery: no mail server is configured; mails are written to the local mail "
                    "folder %s\n",
                    d.value("mail folder", "").c_str());
    else
        std::printf("Delivery: %s\n", d.value("to", "").c_str());
    const auto& q = s["queue"];
    std::printf("Queue: %lld alert(s) waiting, %lld mail(s) pending, %lld sent, %lld failed\n",
                q.value("waiting alerts", 0LL), q.value("pending mails", 0LL),
                q.value("sent mails", 0LL), q.value("failed mails", 0LL));
    if (q.contains("last error"))
        std::printf("Last error: %s\n", q.value("last error", "").c_str());
    const auto& last = s["last delivery"];
    if (!last.value("time", "").empty())
        std::printf("Last delivery: %s: %s\n", last.value("time", "").c_str(),
                    last.value("answer", "").c_str());
    for (const auto& f : s["failures"])
        std::printf("Failed: mail %lld to %s (%s, %lld alert(s)): %s\n", f.value("mail", 0LL),
                    f.value("address", "").c_str(), f.value("type", "").c_str(),
                    f.value("alerts", 0LL), f.value("error", "").c_str());
    std::printf("Alerts per type (accepted/forwarded):");
    // Type 1 gets no separator and the others a leading semicolon, so the line reads "A 5/3; B
    // 2/0" as long as type 1 comes first in the array.
    for (const auto& c : s["counts"])
        std::printf("%s %s %lld/%lld", c.value("type", 0) == 1 ? "" : ";",
                    c.value("name", "").c_str(), c.value("accepted", 0LL),
                    c.value("forwarded", 0LL));
    std::printf("\n");
    for (const auto& [name, source] : s["sources"].items())
        std::printf("Source %s: %s\n", name.c_str(), source.value("state", "").c_str());
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string socket;
    size_t i = 0;
    // Accepted only ahead of the command. A lone --socket without a value is not consumed here and
    // ends up reported as an unknown command.
    if (i + 1 < args.size() && args[i] == "--socket") {
        socket = args[i + 1];
        i += 2;
    }
    if (i >= args.size() || args[i] == "--help")
        return Usage(i >= args.size() ? "no command given" : "");
    const std::string command = args[i++];
    nlohmann::json request;
    bool json = false;
    if (command == "types") {
        const auto& en = qx::types::DefaultMessageTypes(false);
        const auto& hu = qx::types::DefaultMessageTypes(true);
        // Types are numbered from 1 and the number is the index into both lists, so entry 0 is not
        // shown.
        for (int t = 1; t <= qx::types::kTypeCount; ++t)
            std::printf("%d  %s  (%s)\n", t, en[t].c_str(), hu[t].c_str());
        return 0;
    }
    if (command == "mail-folder") {
        // Where the daemon of this configuration writes mails when no server is configured.
        std::string error;
        std::optional<qx::alert::AlertConfig> config =
            qx::alert::LoadConfig(qx::alert::DefaultConfigPath(), false, error);
        if (!config) {
            std::fprintf(stderr, "qxalert: %s\n", error.c_str());
            return 2;
        }
        std::printf("%s\n", config->MailDir().c_str());
        return 0;
    }
    if (command == "send") {
        request = {{"op", "send"}};
        for (; i < args.size(); ++i) {
            const std::string& a = args[i];
            // This test comes before the name is checked, so an unknown option at the end of the
            // line is reported as lacking a value.
            if (i + 1 >= args.size())
                return Usage("'" + a + "' needs a value");
            std::string value = args[++i];
            // Only --details gives "-" this meaning; it reads standard input to its end, line
            // breaks included. For the other options "-" is plain text.
            if (a == "--details" && value == "-")
                value.assign(std::istreambuf_iterator<char>(std::cin), {});
            if (a != "--type" && a != "--subject" && a != "--details" && a != "--source")
                return Usage("unknown option '" + a + "'");
            // By default the JSON library throws when it serializes a string that is not UTF-8, so
            // such text is turned away here with a usage message.
            if (!qx::alert::IsUtf8(value))
                return Usage("the value of " + a + " is not UTF-8 text");
            // Dropping the two dashes gives the request key: --subject fills "subject". A repeated
            // option overwrites the earlier value. The type is sent as text even when it is a
            // number, so "3" travels as a string.
            request[a.substr(2)] = value;
        }
        if (!request.contains("type") || !request.contains("subject"))
            return Usage("send needs --type and --subject");
    } else if (command == "status") {
        request = {{"op", "status"}};
        for (; i < args.size(); ++i) {
            if (args[i] != "--json")
                return Usage("unknown option '" + args[i] + "'");
            json = true;
        }
    } else if (command == "test") {
        request = {{"op", "test"}};
        for (; i < args.size(); ++i) {
            if (args[i] != "--to" || i + 1 >= args.size())
                return Usage("test takes only --to ADDRESS");
            request["to"] = args[++i];
        }
    } else
        return Usage("unknown command '" + command + "'");

    std::string error;
    qx::alert::Client client;
    if (!client.Connect(qx::alert::ClientSocketPath(socket), error)) {
        std::fprintf(stderr, "qxalert: %s\n", error.c_str());
        return 3;
    }
    std::optional<nlohmann::json> reply = client.Call(request, error, 120000);
    // No reply at all gives 3, like a failed connect; a reply whose "ok" is false or absent gives
    // 1 further down.
    if (!reply) {
        std::fprintf(stderr, "qxalert: %s\n", error.c_str());
        return 3;
    }
    const bool ok = reply->value("ok", false);
    if (command == "send") {
        if (!ok) {
            std::fprintf(stderr, "qxalert: refused: %s\n", reply->value("error", "").c_str());
            return 1;
        }
        // A note means the alert was stored but no mail goes out for it. That still counts as
        // success, so the exit code is 0 either way.
        if (reply->contains("note"))
            std::printf("alert %lld stored; not sent: %s\n", reply->value("id", 0LL),
                        reply->value("note", "").c_str());
        else
            std::printf("alert %lld accepted for %lld address(es)\n", reply->value("id", 0LL),
                        reply->value("recipients", 0LL));
        return 0;
    }
    if (command == "status") {
        if (!ok) {
            std::fprintf(stderr, "qxalert: %s\n", reply->value("error", "").c_str());
            return 1;
        }
        if (json)
            std::printf("%s\n", (*reply)["status"].dump(2).c_str());
        else
            PrintStatus((*reply)["status"]);
        return 0;
    }
    // Only the test command gets this far. The results are printed before "ok" is looked at, so
    // when some addresses fail the user still sees the outcome for each one.
    if (reply->contains("results")) {
        std::printf("via %s\n", reply->value("via", "").c_str());
        for (const auto& r : (*reply)["results"])
            std::printf("%s: %s: %s\n", r.value("to", "").c_str(),
                        r.value("ok", false) ? "sent" : "failed", r.value("answer", "").c_str());
    }
    if (!ok)
        std::fprintf(stderr, "qxalert: %s\n", reply->value("error", "").c_str());
    return ok ? 0 : 1;
}

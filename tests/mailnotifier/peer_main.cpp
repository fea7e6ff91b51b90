// mailnotifier_peer STORE FOLDER: a second console's page in a process of its own, on the store
// of the test that starts it. It adds "child@example.com", writes FOLDER/ready, waits for
// FOLDER/go without running its message loop (so that no refresh can come first), then applies
// and answers the retry question with No. It prints each message box as "BOX:<text>" and the
// addresses it then shows as "TREE:<address>".
#include "PageHost.h"

#include <resource.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mailnotifier_peer STORE FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[2];
    qx::test::PageHost host(1033, argv[1]);
    if (!host.Open()) {
        std::fprintf(stderr, "mailnotifier_peer: the page did not open\n");
        return 1;
    }
    host.ClickControl(IDC_EDIT_ADDRESS);
    host.Type("child@example.com");
    host.Key(VK_RETURN);
    std::ofstream(folder / "ready") << "ready\n";

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(folder / "go")) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fprintf(stderr, "mailnotifier_peer: no go\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    host.AnswerBoxesWith(IDNO);
    ::SendMessageA(host.View(), WM_COMMAND, MAKEWPARAM(IDC_APPLY, BN_CLICKED),
                   reinterpret_cast<LPARAM>(host.Control(IDC_APPLY)));
    host.Pump();
    for (const qx::test::SeenBox& box : host.Boxes())
        std::printf("BOX:%s\n", box.strText.c_str());
    for (const std::string& strAddress : host.TreeTexts(IDC_TREE_ADDRESSES))
        std::printf("TREE:%s\n", strAddress.c_str());
    return 0;
}

// The cost of the change history: a five-write section save with history against the same save
// by the store built without it (history_reference, in a process of its own), in alternation,
// on the store file and on a server of the benchmark's own.
#include "Latency.h"
#include "PgServer.h"
#include "SectionSave.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The reference process, driven one save at a time through two pipes.
class Reference {
public:
    Reference(const std::string& strTool, const std::string& strStore) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(toChild[0], 0);
            dup2(fromChild[1], 1);
            close(toChild[1]);
            close(fromChild[0]);
            execl(strTool.c_str(), strTool.c_str(), strStore.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(toChild[0]);
        close(fromChild[1]);
        m_fdTo = toChild[1];
        m_fdFrom = fromChild[0];
    }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;
    ~Reference() {
        close(m_fdTo);
        close(m_fdFrom);
        if (m_pid > 0)
            waitpid(m_pid, nullptr, 0);
    }
    // The time of one save, negative on failure.
    double Save() {
        double dUs = -1;
        if (write(m_fdTo, "s", 1) != 1 || !ReadAll(m_fdFrom, &dUs, sizeof dUs))
            return -1;
        return dUs;
    }

private:
    pid_t m_pid = -1;
    int m_fdTo = -1, m_fdFrom = -1;
};

// Medians of both saves over nRounds rounds, each round both in turn, the first alternating.
bool Compare(const char* pszWhere, const std::string& strTool, const std::string& strStore,
             const std::string& strReference, int nRounds) {
    SectionSave store(strStore, COMP_LOCK_READ);
    Reference reference(strTool, strReference);
    std::vector<double> vecStore, vecReference;
    for (int i = 0; i < nRounds; ++i) {
        for (int nTurn = 0; nTurn < 2; ++nTurn) {
            const bool bStore = (nTurn == 0) == (i % 2 == 0);
            double dUs;
            if (bStore) {
                const int64_t t0 = NowNs();
                dUs = store.Run() ? (NowNs() - t0) / 1000.0 : -1;
            } else {
                dUs = reference.Save();
            }
            if (dUs < 0) {
                std::printf("  %s: a save failed\n", pszWhere);
                return false;
            }
            (bStore ? vecStore : vecReference).push_back(dUs);
        }
    }
    const double dStore = Percentile(vecStore, 0.5), dReference = Percentile(vecReference, 0.5);
    std::printf("  %s: %.1f us with history against %.1f us without, ratio %.2f (goal at most "
                "1.15)\n",
                pszWhere, dStore, dReference, dReference > 0 ? dStore / dReference : 0.0);
    return true;
}

} // namespace

int main(int, char** argv) {
    const std::string strTool =
        (std::filesystem::path(argv[0]).parent_path() / "history_reference").string();
    char szTemplate[] = "/tmp/qxstore-history-bench-XXXXXX";
    if (!mkdtemp(szTemplate))
        return 1;
    const std::string strDir = szTemplate;
    std::printf("a five-write section save, median of alternating rounds:\n");
    bool bOk =
        Compare("store file", strTool, strDir + "/history.db", strDir + "/reference.db", 2000);
    if (PgServer* pServer = PgServer::Get())
        bOk =
            Compare("server", strTool, pServer->NewDatabase(), pServer->NewDatabase(), 2000) && bOk;
    else
        std::printf("  server: skipped, %s\n", PgServer::Why().c_str());
    std::filesystem::remove_all(strDir);
    return bOk ? 0 : 1;
}

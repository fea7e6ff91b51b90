// What became of a transaction whose COMMIT reply was lost.
#include "PgCommitOutcome.h"

#include <cstdlib>

namespace qx::store {

namespace {

// How long the old session is given to end once it has been told to.
constexpr int kTerminateWaitMs = 5000;

} // namespace

CommitOutcome FindCommitOutcome(PgConnection& conn, const std::string& strXid, int nOldPid,
                                std::string& strWhy) {
    // pg_stat_activity shows a session's transaction as a 32-bit id: the low half of the
    // 64-bit one.
    const std::string strShortXid =
        std::to_string(std::strtoull(strXid.c_str(), nullptr, 10) & 0xFFFFFFFFull);
    for (int nLook = 0; nLook < 2; ++nLook) {
        PgResult status = conn.Exec("SELECT pg_xact_status($1::xid8)", {PgParam{strXid, false}});
        if (!status.Ok()) {
            strWhy = conn.Error();
            return CommitOutcome::Unknown;
        }
        if (status.IsNull(0, 0)) {
            strWhy = "the server no longer knows the transaction";
            return CommitOutcome::Unknown;
        }
        const std::string_view svStatus = status.Bytes(0, 0);
        if (svStatus == "committed")
            return CommitOutcome::Committed;
        if (svStatus == "aborted")
            return CommitOutcome::RolledBack;
        if (nLook == 0 && !conn.Run("SELECT pg_terminate_backend(pid, $3) FROM pg_stat_activity "
                                    "WHERE pid = $1 AND backend_xid::text = $2",
                                    {PgParam::Number(nOldPid), PgParam{strShortXid, false},
                                     PgParam::Number(kTerminateWaitMs)})) {
            strWhy = conn.Error();
            return CommitOutcome::Unknown;
        }
    }
    strWhy = "the transaction is still open on the server";
    return CommitOutcome::Unknown;
}

} // namespace qx::store

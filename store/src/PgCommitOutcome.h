// What became of a transaction whose COMMIT was sent but whose reply never came: the server
// is asked on a new connection, by the transaction's id.
#pragma once

#include "PgConnection.h"

#include <cstdint>
#include <string>

namespace qx::store {

enum class CommitOutcome { Committed, RolledBack, Unknown };

// Looks up transaction strXid (as pg_current_xact_id gave it) on conn, a new connection to the
// same server. A transaction still open there, because its old session (nOldPid) has not yet
// noticed that its client went away, is ended first by terminating that session, when it
// still runs that very transaction; it then commits or rolls back whole and is looked up
// again. Unknown, with the reason in strWhy, when the server cannot tell.
CommitOutcome FindCommitOutcome(PgConnection& conn, const std::string& strXid, int nOldPid,
                                std::string& strWhy);

} // namespace qx::store

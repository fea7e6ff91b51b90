// The server's record of which account key its deployment uses: the key's fingerprint, in one
// row, written by the transaction of the first account write.
#include "PgBackend.h"

#include "QXCompM.h"

namespace qx::store {

const char* const kKeyFingerprintSchema = R"sql(
CREATE TABLE IF NOT EXISTS qx_key_fingerprint(
    id integer PRIMARY KEY CHECK (id = 1), fingerprint bytea NOT NULL);
)sql";

int32_t PgBackend::GetKeyFingerprint(std::string& out) {
    PgResult r = Exec("SELECT fingerprint FROM qx_key_fingerprint WHERE id = 1");
    if (!r.Ok())
        return Fail();
    if (r.Rows() == 0)
        return COMP_E_NOTFOUND;
    out.assign(r.Bytes(0, 0));
    return 0;
}

int32_t PgBackend::ClaimKeyFingerprint(const std::string& strFingerprint) {
    // A machine that records its key at the same time waits here for the other's commit; the
    // row read afterwards, locked until this commit, is the one that won.
    if (Run("INSERT INTO qx_key_fingerprint(id, fingerprint) VALUES(1, $1) "
            "ON CONFLICT (id) DO NOTHING",
            {PgParam::Bytes(strFingerprint)}) != 0)
        return Fail();
    PgResult r = Exec("SELECT fingerprint FROM qx_key_fingerprint WHERE id = 1 FOR SHARE");
    if (!r.Ok())
        return Fail();
    if (r.Rows() == 1 && r.Bytes(0, 0) == strFingerprint)
        return 0;
    m_strError = "the server records another account key for this deployment";
    return COMP_E_CRYPTO;
}

} // namespace qx::store

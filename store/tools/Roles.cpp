// The roles of a shared store, as `qxstore roles` prints them for psql.
#include "Roles.h"

// Holds a psql script that the roles command prints without opening a store. Its first block
// creates each role only if it is missing, and its second grants rights on the current schema's
// qx_ tables and sequences, so a rerun picks up new tables. The underscore is escaped because LIKE
// takes a bare one for any character. History tables lose all rights before SELECT is granted,
// which also takes back wider rights given earlier. PostgreSQL lets PUBLIC execute new functions,
// hence the REVOKE. The argument list of qx_history_append appears three times and must match the
// function's signature each time.
const char* const kRolesScript =
    R"sql(-- The roles of a shared settings store. Run as the owner of the store's tables, once the
-- owner has opened the store (any qxstore command creates its tables), and again after an
-- upgrade; it may be run any number of times:
--     qxstore --store ADDRESS roles | psql ADDRESS
-- Then give each login the role it needs, for example:
--     CREATE ROLE settings_service LOGIN PASSWORD '...' IN ROLE qx_reader;  -- only reads
--     CREATE ROLE console LOGIN PASSWORD '...' IN ROLE qx_writer;           -- reads and writes
-- A login of qx_reader that writes is refused with COMP_E_READONLY (-5136). Both roles read
-- the change history; only the store's own function appends to it, which qx_writer may call.
DO $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'qx_reader') THEN
        CREATE ROLE qx_reader NOLOGIN;
    END IF;
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'qx_writer') THEN
        CREATE ROLE qx_writer NOLOGIN;
    END IF;
END $$;
DO $$
DECLARE
    r record;
BEGIN
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO qx_reader, qx_writer', current_schema());
    FOR r IN SELECT c.relname, c.relkind FROM pg_class c
             WHERE c.relnamespace = current_schema()::regnamespace AND c.relname LIKE 'qx\_%'
               AND c.relkind IN ('r', 'S') LOOP
        IF r.relkind = 'r' AND r.relname LIKE 'qx\_history%' THEN
            -- The history is appended only by the store's own function: both roles read it.
            EXECUTE format('REVOKE ALL ON %I FROM qx_reader, qx_writer', r.relname);
            EXECUTE format('GRANT SELECT ON %I TO qx_reader, qx_writer', r.relname);
        ELSIF r.relkind = 'r' THEN
            EXECUTE format('GRANT SELECT ON %I TO qx_reader', r.relname);
            EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON %I TO qx_writer', r.relname);
        ELSE
            EXECUTE format('GRANT SELECT ON SEQUENCE %I TO qx_reader', r.relname);
            EXECUTE format('GRANT SELECT, USAGE, UPDATE ON SEQUENCE %I TO qx_writer', r.relname);
        END IF;
    END LOOP;
    IF to_regprocedure('qx_history_append(bigint[], bytea[], bytea[], bytea[], bytea[], '
                       'bytea[], bytea[], integer[], integer[], bytea[], integer[], bytea[], '
                       'bytea[], integer)') IS NOT NULL THEN
        REVOKE ALL ON FUNCTION qx_history_append(bigint[], bytea[], bytea[], bytea[], bytea[],
            bytea[], bytea[], integer[], integer[], bytea[], integer[], bytea[], bytea[], integer)
            FROM PUBLIC;
        GRANT EXECUTE ON FUNCTION qx_history_append(bigint[], bytea[], bytea[], bytea[],
            bytea[], bytea[], bytea[], integer[], integer[], bytea[], integer[], bytea[], bytea[],
            integer) TO qx_writer;
    END IF;
END $$;
)sql";

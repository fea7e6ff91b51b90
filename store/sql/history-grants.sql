-- Rights on the store's change history for the roles the consoles connect as. Run by the
-- database's owner once the store has created its tables (any first use does):
--
--   psql -v writer=ROLE -v reader=ROLE -f store/sql/history-grants.sql DATABASE
--
-- The writer (the consoles' role) appends entries only through the store's own function
-- qx_history_append, which runs with its owner's rights, and reads them; the reader (a
-- read-only role) reads them. Neither may insert, change or delete an entry directly, move the
-- chain's end or change the retention: those stay with the owner (qxstore retention).
REVOKE ALL ON qx_history, qx_history_head, qx_history_retention FROM PUBLIC;
REVOKE ALL ON qx_history, qx_history_head, qx_history_retention FROM :"writer", :"reader";
GRANT SELECT ON qx_history, qx_history_head, qx_history_retention TO :"writer", :"reader";
REVOKE ALL ON FUNCTION qx_history_append(bigint[], bytea[], bytea[], bytea[], bytea[], bytea[],
    bytea[], integer[], integer[], bytea[], integer[], bytea[], bytea[], integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION qx_history_append(bigint[], bytea[], bytea[], bytea[], bytea[],
    bytea[], bytea[], integer[], integer[], bytea[], integer[], bytea[], bytea[], integer)
    TO :"writer";

// The settings store client: CQxCompMan, its account object, records, result codes and callbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Marks what the store library exports; everything else in it stays hidden.
#define QXCOMPM_EXPORT __attribute__((visibility("default")))

// ---- Results ---------------------------------------------------------------------------------
// Every operation answers 0 on success or one of these negative codes.
#define COMP_S_OK 0
#define COMP_E_NOMOREITEMS (-5107)    // an enumeration has no further entry
#define COMP_E_LOCKED (-5119)         // another party holds a conflicting lock
#define COMP_E_CONFLICT (-5120)       // compare-and-set: the stored value is not the old value
#define COMP_E_NOTFOUND (-5121)       // no such item, component, account or display name
#define COMP_E_BADPATH (-5122)        // path empty, over 1023 bytes, without root or empty part
#define COMP_E_BADNAME (-5123)        // item name empty, over 1023 bytes or holding a backslash
#define COMP_E_WRONGTYPE (-5124)      // the item exists with another type, or type not 1 or 2
#define COMP_E_BUFFERTOOSMALL (-5125) // the caller's buffer cannot hold the value or name
#define COMP_E_IO (-5126)             // the database could not be opened, read or written
#define COMP_E_INVALIDARG (-5127)     // null pointer, wrong size or malformed record
#define COMP_E_EXISTS (-5128)         // item creation: an item of that name exists
#define COMP_E_NOTLOCKED (-5129)      // unlock of a component this party has not locked
#define COMP_E_REMOTE (-5130)         // existence test for another machine: cannot be checked here
#define COMP_E_CRYPTO (-5131)         // the account key is missing, unsafe or does not decrypt
#define COMP_E_BADHANDLE (-5132)      // unknown or already released handle
// Faults of the database underneath, each with a code of its own.
#define COMP_E_OUTCOME_UNKNOWN (-5133) // the commit may or may not have been written; read again
#define COMP_E_LOCK_LOST (-5134)       // the session holding the party's locks was lost
#define COMP_E_TOOLARGE (-5135)        // a value the backend cannot store
#define COMP_E_READONLY (-5136)        // the store, a hot standby or the role may only read
#define COMP_E_TIMEOUT (-5137)         // the server did not answer within the configured time

// ---- Items -----------------------------------------------------------------------------------
#define COMP_TYPE_NUMBER 1u // 32-bit number, size 4
#define COMP_TYPE_TEXT 2u   // zero-terminated text, size counts the terminator

#define COMP_MAX_PATH 1024u // bytes of a path or name buffer, terminator included

// Lock modes of LockComponent.
#define COMP_LOCK_READ 1u  // shared between parties
#define COMP_LOCK_WRITE 2u // exclusive

// ---- Change notifications --------------------------------------------------------------------
// p3 of a change callback: the class of the event. Every event of this store is an item event.
#define QXNF_ITEM 0x100000u
// p4 of a change callback: what happened. Every event carries QXNF_VALUE (the item's value is
// not what it was); a creation adds QXNF_CREATED, a deletion QXNF_DELETED.
#define QXNF_VALUE 0x100u
#define QXNF_CREATED 0x200u
#define QXNF_DELETED 0x400u
// Changes were missed (the party fell behind the change log's pruning): one callback per
// registration, with an empty item name, p4 QXNF_VALUE | QXNF_CREATED | QXNF_DELETED |
// QXNF_RESYNC and p5 0, says that anything in the component may have changed.
#define QXNF_RESYNC 0x800u
// p5 of a change callback: the item's type after the change (0 after a deletion).

// The change callback: changed component's path (as the registration spelled it), the item's
// name, p3, p4, p5 as above, and the registration's context. Its result is not used. It runs on
// a thread of the store's, one callback at a time per CQxCompMan.
typedef int32_t (*PFNQXCHANGE)(const char* pszPath, const char* pszItem, uint32_t dwP3,
                               uint32_t dwP4, uint32_t dwP5, void* pContext);

// A change-notification registration. Owned by the store; valid until deregistered or until
// its CQxCompMan is destroyed. Callers keep the pointer and never look inside.
struct NFHANDLE {
    uint32_t dwMagic;
    uint32_t dwId;
};

// A caller-owned enumeration cursor (items or sub-entries). The store fills it in the first
// call and releases what it holds in the close call; a close after a failed first call, or a
// second close, is harmless. Zero-initialise it before first use.
struct QXFINDHANDLE {
    void* pCursor;
};

// ---- Accounts --------------------------------------------------------------------------------
// The record exchanged with the account object: three zero-terminated texts and a reserved word.
struct ACCOUNTRECORD {
    char szUser[1024];
    char szDomain[1024];
    char szPassword[1024];
    uint32_t dwReserved; // always 0
};
static_assert(sizeof(ACCOUNTRECORD) == 3076, "ACCOUNTRECORD layout");

class CQxCompMan;

// The account object handed out by CQxCompMan::OpenAccounts. Passwords are encrypted at rest
// with a key kept beside the database in a file only its owner may read.
class QXCOMPM_EXPORT CQxAccounts {
public:
    virtual ~CQxAccounts();

    // Fills *pRecord with account dwId (password decrypted, reserved word 0).
    // 0; COMP_E_NOTFOUND no such account; COMP_E_INVALIDARG null record; COMP_E_CRYPTO the key
    // does not decrypt the stored password; COMP_E_IO. On failure *pRecord is zero-filled.
    virtual int32_t ReadAccount(uint32_t dwId, ACCOUNTRECORD* pRecord);
    // Creates or replaces account dwId; under a lock of its party the write joins the party's
    // transaction. 0; COMP_E_INVALIDARG null record or a field without a terminator;
    // COMP_E_CRYPTO no usable key; COMP_E_IO.
    virtual int32_t WriteAccount(uint32_t dwId, const ACCOUNTRECORD* pRecord);
    // The id of the nIndex-th account (0-based, in id order). 0; COMP_E_NOMOREITEMS;
    // COMP_E_INVALIDARG null; COMP_E_IO.
    int32_t FindAccount(uint32_t nIndex, uint32_t* pdwId);
    // Fills user and domain of account dwId and leaves the password empty; needs no key.
    // 0; COMP_E_NOTFOUND; COMP_E_INVALIDARG; COMP_E_IO.
    int32_t ReadAccountNames(uint32_t dwId, ACCOUNTRECORD* pRecord);

private:
    friend class CQxCompMan;
    CQxAccounts(CQxCompMan* pOwner, std::string strRootKey);
    CQxCompMan* m_pOwner;
    std::string m_strRootKey; // which machine's accounts
};

// ---- The client ------------------------------------------------------------------------------
// One CQxCompMan is one party: its locks, its pending writes and its registrations are its own,
// and it does not hear of its own writes. The database is opened on first use, at the file the
// constructor names, else at $QX_STORE, else at $XDG_DATA_HOME/qx/store.db (~/.local/share/...).
//
// Paths: a root, then components joined by backslashes: "Local:\MailNotifier",
// "Windows:\HOST\DOMAIN\MailNotifier". "Local:" is this machine; a Windows root naming this
// machine's host and domain ($QX_HOST, $QX_DOMAIN, else the system's host name and domain, else
// "WORKGROUP") reaches the same data. Names keep their case and are found without regard to case.
//
// Enumerations list names in the order of their case-folded bytes, taken as one snapshot at
// the first call.
class QXCOMPM_EXPORT CQxCompMan {
public:
    CQxCompMan();
    // Uses the database file pszStoreFile (null: as the default constructor).
    explicit CQxCompMan(const char* pszStoreFile);
    CQxCompMan(const CQxCompMan&) = delete;
    CQxCompMan& operator=(const CQxCompMan&) = delete;

    // Overridable operations, in their fixed table order.

    // Takes a lock on pszPath for this party: dwMode 1 shared, 2 exclusive; dwWait is accepted
    // for the shape of the call, a conflict answers at once. Locks nest; the first lock opens a
    // transaction that the last unlock commits, and reads inside it see one state.
    // 0; COMP_E_LOCKED another party holds a conflicting lock; COMP_E_BADPATH; COMP_E_INVALIDARG
    // mode not 1 or 2; COMP_E_IO.
    virtual int32_t LockComponent(const char* pszPath, uint32_t dwMode, uint32_t dwWait);
    // Releases one lock on pszPath. At the last unlock the party's writes commit together, its
    // display names and accounts written meanwhile with them.
    // 0; COMP_E_NOTLOCKED; COMP_E_BADPATH; COMP_E_CONFLICT an item written under the lock was
    // changed meanwhile by another party (nothing of the transaction is written); COMP_E_IO
    // the commit failed (nothing written). The lock is released in every case.
    virtual int32_t UnlockComponent(const char* pszPath);
    // Existence test of a check path: root, "Bin", "Resources", "IsFile" or "IsDir", then a file
    // system path, joined by backslashes. 0 when the file (not a directory) or the directory
    // exists on this machine; COMP_E_NOTFOUND when it does not; COMP_E_REMOTE for a root of
    // another machine; COMP_E_BADPATH for any other shape.
    virtual int32_t CheckPath(const char* pszCheckPath);
    // Display name kept for an item path (component path, backslash, item name).
    // 0 and the name in pszBuffer; COMP_E_NOTFOUND none kept; COMP_E_BUFFERTOOSMALL;
    // COMP_E_BADPATH; COMP_E_BADNAME; COMP_E_IO. pszBuffer is left empty on failure.
    virtual int32_t GetDisplayName(const char* pszItemPath, char* pszBuffer, uint32_t cbBuffer);
    // Hands out the account object of the accounts path (root, "Security", "Accounts") in
    // *ppAccounts. 0; COMP_E_BADPATH another path; COMP_E_INVALIDARG null; COMP_E_IO.
    virtual int32_t OpenAccounts(const char* pszPath, CQxAccounts** ppAccounts);
    // Releases the account object in *ppAccounts and sets it to null. 0; COMP_E_BADHANDLE not
    // one of this party's; COMP_E_INVALIDARG null.
    virtual int32_t CloseAccounts(const char* pszPath, CQxAccounts** ppAccounts);
    // Compare-and-set: writes the new value only while the stored value equals the old one (a
    // missing item matches the empty text or zero; null pOld writes unconditionally). Under a
    // lock the write is pending until the last unlock; otherwise it commits at once. Under a
    // lock pOld may also name the value the item had before this party's first write in it,
    // so that a section saved again after a failed attempt is not its own conflict.
    // 0; COMP_E_CONFLICT nothing written; COMP_E_LOCKED another party write-locks the component;
    // COMP_E_WRONGTYPE the item has the other type; COMP_E_INVALIDARG size not 4 for a number or
    // 0 for a text; COMP_E_BADPATH; COMP_E_BADNAME; COMP_E_IO.
    virtual int32_t ChkUpdateItem(const char* pszPath, const char* pszItem, uint32_t dwType,
                                  const void* pNew, uint32_t cbNew, const void* pOld,
                                  uint32_t cbOld);
    // Creates an item with a value. 0; COMP_E_EXISTS an item of that exact name exists (an item
    // whose name differs only in case takes the new spelling and keeps its value: 0); other
    // codes as ChkUpdateItem. Under a lock, creating again what this party's last write of the
    // item created there, with the same name and value, answers 0 as the first time did.
    virtual int32_t CreateItem(const char* pszPath, const char* pszItem, uint32_t dwType,
                               const void* pData, uint32_t cbData);
    // Deletes an item; the value arguments are accepted for the shape of the call and not
    // compared. 0; COMP_E_NOTFOUND; other codes as ChkUpdateItem. Under a lock, deleting again
    // what this party already deleted there answers 0 as the first time did, so that a section
    // saved again after a failed attempt can succeed.
    virtual int32_t DeleteItem(const char* pszPath, const char* pszItem, uint32_t dwType,
                               const void* pData, uint32_t cbData);
    // Next item name of an enumeration begun by FindFirstItem. *pcbName: in the buffer's size,
    // out the name's size with its terminator. 0; COMP_E_NOMOREITEMS; COMP_E_BUFFERTOOSMALL
    // (*pcbName holds the size needed, the cursor stays); COMP_E_BADHANDLE; COMP_E_INVALIDARG.
    virtual int32_t FindNextItem(QXFINDHANDLE* phFind, char* pszName, uint32_t* pcbName);
    // Releases an item enumeration. 0; COMP_E_INVALIDARG null.
    virtual int32_t FindCloseItem(QXFINDHANDLE* phFind);
    // First name of the components directly below pszPath, into pszName of cbName bytes (names
    // never exceed 1023 bytes, so 1024 always suffices). 0; COMP_E_NOMOREITEMS none;
    // COMP_E_BADPATH; COMP_E_BUFFERTOOSMALL; COMP_E_INVALIDARG; COMP_E_IO.
    virtual int32_t FindFirstSubEntry(const char* pszPath, QXFINDHANDLE* phContext, char* pszName,
                                      uint32_t cbName = COMP_MAX_PATH);
    // Next name below the path. 0; COMP_E_NOMOREITEMS; COMP_E_BADHANDLE; COMP_E_BUFFERTOOSMALL.
    virtual int32_t FindNextSubEntry(QXFINDHANDLE* phContext, char* pszName,
                                     uint32_t cbName = COMP_MAX_PATH);
    // Releases a sub-entry enumeration. 0; COMP_E_INVALIDARG null.
    virtual int32_t FindCloseSubEntry(QXFINDHANDLE* phContext);

    // Releases this party's locks (uncommitted writes are dropped), registrations (waiting for
    // a running callback) and account objects. Not to be called from one of its own callbacks.
    virtual ~CQxCompMan();

    // Plain operations.

    // Joins names into a path: the first is the root's word ("Local" gives "Local:"), the others
    // follow with backslashes; the list ends with a null. 0; COMP_E_BADPATH an empty name, no
    // name or a path over 1023 bytes; COMP_E_BUFFERTOOSMALL the path does not fit cbBuffer; on
    // failure pszBuffer holds the empty text. COMP_E_INVALIDARG null buffer or size 0.
    static int32_t CreateCompPath(char* pszBuffer, uint32_t cbBuffer, const char* pszName, ...);
    // Reads an item. pData null: *pcbData receives the size only. Otherwise *pcbData is the
    // buffer's size in and the value's size out. pszReserved and dwReserved are unused (null, 0).
    // 0; COMP_E_NOTFOUND; COMP_E_WRONGTYPE; COMP_E_BUFFERTOOSMALL (*pcbData holds the size
    // needed, the buffer is untouched); COMP_E_BADPATH; COMP_E_BADNAME; COMP_E_INVALIDARG;
    // COMP_E_IO.
    int32_t ReadItem(const char* pszPath, const char* pszItem, uint32_t dwType, void* pData,
                     uint32_t* pcbData, const char* pszReserved = nullptr, uint32_t dwReserved = 0);
    // First item name of the component pszPath (snapshot of its names). *pcbName as FindNextItem.
    // 0; COMP_E_NOMOREITEMS no item; COMP_E_BADPATH; COMP_E_INVALIDARG; COMP_E_IO.
    int32_t FindFirstItem(const char* pszPath, QXFINDHANDLE* phFind, char* pszName,
                          uint32_t* pcbName);
    // Registers pfnCallback for committed changes by other parties, in any process, to the
    // component pszPath (pszItem null) or to one item of it. dwMask selects events: the callback
    // runs when dwMask holds the event's p3 bit and one of its p4 bits (0x100100: every change).
    // Answers the handle, or null on a bad path or name, a null callback, or a store that
    // cannot be opened.
    NFHANDLE* RegisterNotification(const char* pszPath, const char* pszItem, uint32_t dwMask,
                                   PFNQXCHANGE pfnCallback, void* pContext);
    // Stops a registration; a callback already running may still finish.
    // 0; COMP_E_BADHANDLE not a live handle of this party.
    int32_t DeRegisterNotification(NFHANDLE* hNotify);
    // Stops a registration and returns only when no callback of it runs or can still start.
    // Called from inside a callback it returns at once (the running callback is the caller).
    // 0; COMP_E_BADHANDLE.
    int32_t DeRegisterNotificationSync(NFHANDLE* hNotify);

    // The database file this party uses.
    const char* StoreFile() const;
    // Whether the store is a server that other machines share (a PostgreSQL address), not a
    // file that only this machine reads.
    bool IsSharedStore() const;
    // A message about the store's last failure on the calling thread (empty if none): what
    // failed, with the path and item. Never holds a password.
    static const char* LastErrorText();
    // Type and size of an item without reading it. 0; COMP_E_NOTFOUND; COMP_E_BADPATH;
    // COMP_E_BADNAME; COMP_E_INVALIDARG; COMP_E_IO.
    int32_t QueryItem(const char* pszPath, const char* pszItem, uint32_t* pdwType,
                      uint32_t* pcbSize);
    // Stores or removes (pszName null or empty) the display name of an item path. Under a lock
    // of this party it joins the party's transaction. 0; COMP_E_BADPATH; COMP_E_BADNAME;
    // COMP_E_IO.
    int32_t SetDisplayName(const char* pszItemPath, const char* pszName);

    class Impl;

private:
    friend class CQxAccounts;
    friend class CQxHistory;
    std::unique_ptr<Impl> m_pImpl;
};

// A short English name of a result code ("locked", "not found"), for messages.
extern "C" QXCOMPM_EXPORT const char* QxCompResultText(int32_t nResult);

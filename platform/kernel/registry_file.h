// The registry file: where it is, reloading it when it changed, and saving it safely.
#pragma once

#include "registry_encoding.h"
#include "registry_tree.h"

#include <functional>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>

namespace qx::kernel {

// The registry file of this process: $QX_REGISTRY, else $XDG_CONFIG_HOME/qx/registry.reg, else
// ~/.config/qx/registry.reg. Read at every call so that the choice may change at run time.
std::string RegistryPath();

// RegistryFile::contentsVersion of the process's registry file, under the registry's lock.
unsigned long long registryContentsVersion();

// The form a new registry file is written in: the platform's editor's (UTF-16LE) unless
// $QX_REGISTRY_ENCODING is "utf-8". A file that exists keeps the form it was read in.
RegFileForm NewFileForm();

// A cached copy of the registry file. Not thread-safe: the caller serialises all use.
class RegistryFile {
public:
    // Runs read on the file's current contents (reloaded when the file changed) and returns
    // its result, or ERROR_BADDB (malformed file) or ERROR_REGISTRY_IO_FAILED without calling it.
    LSTATUS read(const std::function<LSTATUS(const RegistryTree&)>& read);

    // Runs change on the current contents while holding the file's lock, then saves the tree
    // when change returned ERROR_SUCCESS and set its flag. change must leave the tree as it
    // found it when it fails. Returns change's result, ERROR_BADDB, ERROR_ACCESS_DENIED (the
    // lock or the file cannot be written), ERROR_NO_UNICODE_TRANSLATION (a name or text is not
    // UTF-8; nothing is written) or ERROR_REGISTRY_IO_FAILED.
    LSTATUS write(const std::function<LSTATUS(RegistryTree&, bool& changed)>& change);

    // The time the loaded file was last written (zero for a missing file).
    FILETIME LastWriteTime() const;

    // A number that changes whenever the contents change: at every load and every change
    // written. Checks the file first, as read does; 0 when the file cannot be read.
    unsigned long long contentsVersion();

private:
    // What identifies one version of the file; a save makes a new inode.
    struct Signature {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        long long mtimeNs = 0;
        long long ctimeNs = 0;
        bool operator==(const Signature&) const = default;
    };

    static Signature SignatureOf(const struct stat& st);
    LSTATUS refresh();
    LSTATUS load(const Signature& sig);
    LSTATUS save();

    std::string m_path;
    bool m_loaded = false; // m_sig and m_state describe m_path
    Signature m_sig;
    LSTATUS m_state = ERROR_SUCCESS;
    Signature m_reported; // the malformed version already reported on stderr
    bool m_hasReported = false;
    RegistryTree m_tree;
    RegFileForm m_form; // the form of the loaded file, kept by every save
    unsigned long long m_version = 0;
};

} // namespace qx::kernel

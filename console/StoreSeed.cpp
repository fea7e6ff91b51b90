// Seeding a section: only the missing items, under one write lock.
#include "StoreSeed.h"

#include <QXCompM.h>

#include <cstdint>
#include <filesystem>

namespace qx::console {

namespace {

// Gives a section of the store the items it lacks, each with a zero or an empty text. SeedSection
// first makes sure of the store's folder, then locks the section, queries each item, creates those
// not found and unlocks. The result code `rc` carries the outcome of the loop to the checks after
// it. Running it again on a complete section creates nothing.
struct SeedItem {
    const char* name;
    uint32_t type;
};

constexpr SeedItem kItems[] = {
    {"#rights", 1}, {"Enabled", 1}, {"Message Type", 1}, {"Detailed", 1}, {"Address", 2},
};

// "the store FILE: cannot lock PATH: reason (the database's words)".
std::string Failure(const CQxCompMan& store, const char* what, const std::string& path,
                    int32_t rc) {
    std::string detail = CQxCompMan::LastErrorText();
    return "the store " + std::string(store.StoreFile()) + ": " + what + " " + path + ": " +
           QxCompResultText(rc) + (detail.empty() ? "" : " (" + detail + ")");
}

} // namespace

bool SeedSection(const std::string& path, std::string& error) {
    CQxCompMan store;
    // A first run may find no folder for the store yet.
    std::filesystem::path file = store.StoreFile();
    std::error_code ec;
    if (file.has_parent_path() && !std::filesystem::exists(file.parent_path(), ec) &&
        std::filesystem::create_directories(file.parent_path(), ec))
        std::filesystem::permissions(file.parent_path(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace, ec);
    int32_t rc = store.LockComponent(path.c_str(), 2, 0xFFFFFFFF);
    if (rc == COMP_E_LOCKED)
        return true;
    if (rc != 0) {
        error = Failure(store, "cannot lock", path, rc);
        return false;
    }
    for (const SeedItem& item : kItems) {
        uint32_t type = 0, size = 0;
        rc = store.QueryItem(path.c_str(), item.name, &type, &size);
        if (rc == 0)
            continue;
        if (rc != COMP_E_NOTFOUND)
            break;
        const uint32_t zero = 0;
        rc = item.type == 1 ? store.CreateItem(path.c_str(), item.name, 1, &zero, sizeof zero)
                            : store.CreateItem(path.c_str(), item.name, 2, "", 1);
        if (rc != 0)
            break;
    }
    if (rc != 0) {
        error = Failure(store, "cannot prepare", path, rc);
        store.UnlockComponent(path.c_str());
        return false;
    }
    rc = store.UnlockComponent(path.c_str());
    if (rc != 0) {
        error = Failure(store, "cannot write", path, rc);
        return false;
    }
    return true;
}

} // namespace qx::console

// The application profile's INI reader: any file is read; saving what was read and reading
// that again gives the same file.
#include "FuzzCheck.h"
#include "ProfileFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

// A folder of its own, on a memory file system when there is one (each save syncs the file),
// removed when the fuzzer exits.
const std::string& folder() {
    static const std::string path = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "qx-profile-fuzz-XXXXXX").string();
        FUZZ_CHECK(mkdtemp(pattern.data()) != nullptr);
        return pattern;
    }();
    static const bool cleanup = [] {
        return std::atexit([] {
                   std::error_code ec;
                   std::filesystem::remove_all(path, ec);
               }) == 0;
    }();
    (void)cleanup;
    return path;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string resave(const std::string& path) {
    std::string error;
    FUZZ_CHECK(qx::afx::ProfileFile(path).Save(&error));
    return readFile(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = folder() + "/profile.ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    qx::afx::ProfileFile profile(path);
    profile.Get("Settings", "Control");
    const std::string once = resave(path);
    FUZZ_CHECK(resave(path) == once);
    return 0;
}

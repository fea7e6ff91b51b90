// A temporary folder for one test, removed with everything in it afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

// Gives a test a directory of its own under the system's temporary path and deletes the whole tree
// when the object is destroyed. Copying is disabled because two owners would delete the same path.
// The free functions read and write whole files in binary mode, so carriage returns and byte-order
// marks pass through unchanged.
class TempDir {
public:
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "qx-kernel-XXXXXX").string();
        m_path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The error_code overload reports filesystem errors instead of throwing from a destructor,
        // for instance when the test has already removed the folder.
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    std::string file(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

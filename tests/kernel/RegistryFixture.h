// A registry file of its own for each test, and short helpers over the registry functions.
#pragma once

#include "TempDir.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

// A registry file's bytes as UTF-8 text with LF line ends: UTF-16LE after its byte-order mark
// (surrogate pairs joined), UTF-8 without its mark.
inline std::string decodeRegistryBytes(const std::string& bytes) {
    std::string text;
    if (bytes.rfind("\xff\xfe", 0) == 0) {
        auto unit = [&](size_t i) {
            return static_cast<uint32_t>(static_cast<unsigned char>(bytes[i]) |
                                         static_cast<unsigned char>(bytes[i + 1]) << 8);
        };
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            uint32_t cp = unit(i);
            if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < bytes.size()) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
                i += 2;
            }
            if (cp < 0x80) {
                text += static_cast<char>(cp);
            } else if (cp < 0x800) {
                text += static_cast<char>(0xC0 | cp >> 6);
                text += static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                text += static_cast<char>(0xE0 | cp >> 12);
                text += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
                text += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                text += static_cast<char>(0xF0 | cp >> 18);
                text += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
                text += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
                text += static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
    } else {
        text = bytes.rfind("\xef\xbb\xbf", 0) == 0 ? bytes.substr(3) : bytes;
    }
    std::string lf;
    for (size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            lf += text[i];
    }
    return lf;
}

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_regPath = m_dir.file("registry.reg");
        setenv("QX_REGISTRY", m_regPath.c_str(), 1);
    }
    void TearDown() override { unsetenv("QX_REGISTRY"); }

    // Creates (or opens) a key below HKEY_LOCAL_MACHINE with every right.
    HKEY create(const char* path) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS)
            << path;
        return key;
    }

    static LSTATUS setText(HKEY key, const char* name, const std::string& text) {
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
    }
    static LSTATUS setDword(HKEY key, const char* name, DWORD value) {
        return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                              sizeof value);
    }

    // The value's type and bytes; the type is REG_NONE and the data empty when it is missing.
    static std::pair<DWORD, std::vector<BYTE>> query(HKEY key, const char* name,
                                                     LSTATUS* status = nullptr) {
        DWORD type = REG_NONE;
        DWORD size = 0;
        LSTATUS rc = RegQueryValueExA(key, name, nullptr, &type, nullptr, &size);
        std::vector<BYTE> data(size);
        if (rc == ERROR_SUCCESS)
            rc = RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
        if (status)
            *status = rc;
        if (rc != ERROR_SUCCESS)
            return {REG_NONE, {}};
        data.resize(size);
        return {type, data};
    }
    static std::string queryText(HKEY key, const char* name) {
        auto [type, data] = query(key, name);
        if (type != REG_SZ || data.empty())
            return "<missing>";
        return std::string(data.begin(), data.end() - 1);
    }

    // The registry file as UTF-8 text with LF line ends, whatever its encoding.
    std::string fileText() const { return decodeRegistryBytes(readText(m_regPath)); }

    // Points the registry at a copy of the file, so the next call reads it from disk afresh.
    void reopenFromDisk() {
        std::string copy = m_dir.file("copy" + std::to_string(++m_copies) + ".reg");
        writeText(copy, readText(m_regPath));
        m_regPath = copy;
        setenv("QX_REGISTRY", m_regPath.c_str(), 1);
    }

    TempDir m_dir;
    std::string m_regPath;
    int m_copies = 0;
};

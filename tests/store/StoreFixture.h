// A fresh store in a temporary folder, with helpers to write and read items in one line.
#pragma once

#include "QXCompM.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

constexpr const char* kMail = "Local:\\MailNotifier";

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        char szTemplate[] = "/tmp/qxstore-test-XXXXXX";
        ASSERT_NE(mkdtemp(szTemplate), nullptr);
        m_dir = szTemplate;
        m_file = (m_dir / "store.db").string();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::unique_ptr<CQxCompMan> Party() { return std::make_unique<CQxCompMan>(m_file.c_str()); }

    static int32_t SetNumber(CQxCompMan& s, const char* pszPath, const char* pszItem, uint32_t dw) {
        return s.ChkUpdateItem(pszPath, pszItem, COMP_TYPE_NUMBER, &dw, 4, nullptr, 0);
    }
    static int32_t SetText(CQxCompMan& s, const char* pszPath, const char* pszItem,
                           const std::string& str) {
        return s.ChkUpdateItem(pszPath, pszItem, COMP_TYPE_TEXT, str.c_str(),
                               static_cast<uint32_t>(str.size() + 1), nullptr, 0);
    }
    // The number, or -1 when the read fails.
    static int64_t GetNumber(CQxCompMan& s, const char* pszPath, const char* pszItem) {
        uint32_t dw = 0, cb = 4;
        return s.ReadItem(pszPath, pszItem, COMP_TYPE_NUMBER, &dw, &cb) == 0 ? int64_t{dw} : -1;
    }
    // The text, or "<error N>".
    static std::string GetText(CQxCompMan& s, const char* pszPath, const char* pszItem) {
        char sz[COMP_MAX_PATH];
        uint32_t cb = sizeof sz;
        const int32_t n = s.ReadItem(pszPath, pszItem, COMP_TYPE_TEXT, sz, &cb);
        return n == 0 ? std::string(sz) : "<error " + std::to_string(n) + ">";
    }

    // Fills the store with items over many pages, then overwrites every page after the
    // schema's own with garbage: the file opens, but reading its items fails.
    void DamageItemPages() {
        {
            auto s = Party();
            ASSERT_EQ(s->LockComponent(kMail, COMP_LOCK_WRITE, 0xFFFFFFFF), 0);
            for (int i = 0; i < 300; ++i)
                ASSERT_EQ(SetText(*s, kMail, ("Item " + std::to_string(i)).c_str(),
                                  std::string(200, 'v')),
                          0);
            ASSERT_EQ(s->UnlockComponent(kMail), 0);
        }
        const auto nSize = std::filesystem::file_size(m_file);
        constexpr std::streamoff nFirstDamaged = 8 * 4096;
        ASSERT_GT(static_cast<std::streamoff>(nSize), nFirstDamaged + 4096);
        std::fstream f(m_file, std::ios::in | std::ios::out | std::ios::binary);
        f.seekp(nFirstDamaged);
        const std::string strGarbage(static_cast<size_t>(nSize) - nFirstDamaged, '\x5a');
        f.write(strGarbage.data(), static_cast<std::streamsize>(strGarbage.size()));
    }

    std::filesystem::path m_dir;
    std::string m_file;
};

// A small framebuffer with a device context over it, for pixel checks.
#pragma once

#include <windows.h>
#include <qx/surface.h>

#include <gtest/gtest.h>

#include <vector>

class SurfaceTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 40;
    // Background of every test: a colour no drawing below uses.
    static constexpr uint32_t kBackground = 0x123456;

    void SetUp() override {
        m_pixels.assign(size_t(kWidth) * kHeight, kBackground);
        m_surface = qx::Surface{m_pixels.data(), kWidth, kHeight, kWidth};
        m_hdc = qxCreateSurfaceDC(&m_surface, 0, 0, nullptr, 0);
        ASSERT_NE(m_hdc, nullptr);
    }
    void TearDown() override { DeleteDC(m_hdc); }
    // A fresh surface and DC, for tables of cases.
    void reset() {
        TearDown();
        SetUp();
    }

    // The surface pixel (0x00RRGGBB).
    uint32_t at(int x, int y) const { return m_pixels[size_t(y) * kWidth + x]; }
    // A COLORREF as the surface stores it.
    static uint32_t px(COLORREF c) {
        return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    }
    // How many pixels of the surface differ from the background.
    int painted() const {
        int n = 0;
        for (uint32_t p : m_pixels)
            n += p != kBackground;
        return n;
    }

    std::vector<uint32_t> m_pixels;
    qx::Surface m_surface{};
    HDC m_hdc = nullptr;
};

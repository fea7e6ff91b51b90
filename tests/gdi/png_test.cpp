// PNG output: written, read back pixel for pixel, and failures reported.
#include <windows.h>
#include <qx/surface.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The process id keeps test programs running at the same time from sharing a file. No directory is
// created, so a name with slashes gives a path whose parents are missing.
std::string tempPath(const char* name) {
    return (std::filesystem::temp_directory_path() /
            (std::string("gdi_png_") + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Reads an RGB PNG into 0x00RRGGBB pixels; false when it is not one.
bool readPng(const std::string& path, int& w, int& h, std::vector<uint32_t>& pixels) {
    // libpng checks the version field when it begins reading, and the rest of the record must
    // start zeroed. On either failure below, the output arguments are left as they were.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // The format must be set between the two read calls: PNG_IMAGE_SIZE depends on it, and libpng
    // converts the rows to three bytes per pixel.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> buffer(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr))
        return false;
    w = int(image.width);
    h = int(image.height);
    pixels.resize(size_t(w) * h);
    // Bytes 0x12, 0x34, 0x56 become 0x123456.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (uint32_t(buffer[3 * i]) << 16) | (uint32_t(buffer[3 * i + 1]) << 8) |
                    buffer[3 * i + 2];
    return true;
}

} // namespace

TEST(WritePng, WritesTheAreaAndReadsBackTheSamePixels) {
    // A 4 by 3 image inside a buffer with a wider stride.
    std::vector<uint32_t> buffer(6 * 3, 0xABCDEF);
    // Every pixel gets its own value with x in red, y in green and 7 in blue: (3, 2) becomes
    // 0xC0A007. Mixed-up channels, rows or columns would show, and so would the 0xABCDEF filler in
    // columns 4 and 5.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            buffer[size_t(y) * 6 + x] = uint32_t(x * 0x400000 + y * 0x5000 + 7);
    qx::Surface surface{buffer.data(), 4, 3, 6};
    std::string path = tempPath("all.png");
    ASSERT_TRUE(qxWritePng(&surface, nullptr, path.c_str()));
    int w = 0, h = 0;
    std::vector<uint32_t> back;
    ASSERT_TRUE(readPng(path, w, h, back));
    ASSERT_EQ(w, 4);
    ASSERT_EQ(h, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(back[size_t(y) * 4 + x], buffer[size_t(y) * 6 + x]);

    // An area is cut to the surface.
    RECT area{2, 1, 10, 10};
    // Cut to 4 by 3, the area keeps columns 2 to 3 and rows 1 to 2. Its first pixel is therefore
    // buffer[8]. The earlier file is overwritten.
    ASSERT_TRUE(qxWritePng(&surface, &area, path.c_str()));
    ASSERT_TRUE(readPng(path, w, h, back));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(back[0], buffer[1 * 6 + 2]);
    std::filesystem::remove(path);
}

TEST(WritePng, FailuresLeaveNoFile) {
    uint32_t pixel = 0;
    qx::Surface surface{&pixel, 1, 1, 1};
    std::string missingDir = tempPath("no/such/dir/x.png");
    EXPECT_FALSE(qxWritePng(&surface, nullptr, missingDir.c_str()));
    EXPECT_FALSE(std::filesystem::exists(missingDir));
    // This area lies wholly outside the 1 by 1 surface, so nothing is left to write once it is
    // cut.
    RECT empty{5, 5, 6, 6};
    std::string path = tempPath("empty.png");
    EXPECT_FALSE(qxWritePng(&surface, &empty, path.c_str()));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(qxWritePng(nullptr, nullptr, path.c_str()));
    EXPECT_FALSE(qxWritePng(&surface, nullptr, nullptr));
}

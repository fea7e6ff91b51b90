// Fonts: LOGFONTA descriptions resolved through fontconfig to FreeType faces, with metrics
// and a cache of rendered glyphs shared by every DC and thread.
#pragma once

#include "gdiobject.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace qx::gdi {

// One rendered glyph: coverage bytes and placement relative to the pen on the baseline.
struct Glyph {
    int advance = 0; // whole pixels
    int left = 0;    // from the pen to the first column
    int top = 0;     // from the baseline up to the first row
    int width = 0;
    int height = 0;
    std::vector<unsigned char> coverage; // width * height, 0..255
};

// A face at one size. Glyphs, once rendered, stay at the same address for the instance's
// life, so callers may use them after glyph() returns and the lock is released.
class FontInstance {
public:
    struct Metrics {
        int ascent = 10;
        int descent = 3;
        int internalLeading = 2;
        int externalLeading = 0;
        int aveCharWidth = 5;
        int maxCharWidth = 11;
        int underlinePosition = 1; // below the baseline
        int underlineThickness = 1;
        int strikeoutPosition = 3; // above the baseline
        bool fixedPitch = false;
    };

    FontInstance(const std::string& path, int index, const LOGFONTA& lf);
    ~FontInstance();
    FontInstance(const FontInstance&) = delete;
    FontInstance& operator=(const FontInstance&) = delete;

    const Metrics& metrics() const { return m_metrics; }
    // Whether the face is drawn from a bitmap strike made for this size.
    bool strike() const { return m_strike; }
    int height() const { return m_metrics.ascent + m_metrics.descent; }

    // The glyphs of `text` (code points), in order; locks once for the whole run.
    void glyphs(const std::vector<char32_t>& text, std::vector<const Glyph*>& out);

private:
    const Glyph* GlyphLocked(char32_t cp);
    Glyph render(char32_t cp);
    void UseStrike(long request, double ppem);

    std::mutex m_mutex;
    void* m_face = nullptr; // FT_Face
    bool m_synthBold = false;
    bool m_synthItalic = false;
    bool m_strike = false; // drawn from the face's bitmap strike for this size
    Metrics m_metrics;
    const Glyph* m_latin[256] = {};
    std::unordered_map<char32_t, Glyph> m_glyphs;
};

// A font object: its description and, once used, its resolved instance.
class Font final : public GdiObject {
public:
    explicit Font(const LOGFONTA& lf);
    const LOGFONTA& LogFont() const { return m_lf; }
    // The resolved face; never null (an unusable face gives empty glyphs).
    std::shared_ptr<FontInstance> instance();

private:
    LOGFONTA m_lf;
    std::once_flag m_once;
    std::shared_ptr<FontInstance> m_instance;
};

// The description of the message font, 8 point "MS Sans Serif" (-11 pixels at 96 dpi).
LOGFONTA MessageLogFont(LONG weight = FW_NORMAL);

// UTF-8 to code points; each byte that starts no valid sequence becomes U+FFFD. `offsets`
// receives the byte offset of each code point when not null.
std::vector<char32_t> DecodeUtf8(const char* text, size_t length,
                                 std::vector<size_t>* offsets = nullptr);

} // namespace qx::gdi

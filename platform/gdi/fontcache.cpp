// Font lookup through fontconfig and glyph rendering through FreeType.
#include "fontcache.h"

#include <qx/diagnostics.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include FT_SYNTHESIS_H
#include FT_OUTLINE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>

#include <unistd.h>

namespace qx::gdi {

namespace {

// The platform's bitmap dialog font, converted with its strikes (Debian's fonts-wine): its
// glyphs and widths are the ones dialog templates were laid out for. Fontconfig counts it
// among the bitmap fonts, which it is not asked for, so the file is named here.
constexpr char kDialogFontFamily[] = "MS Sans Serif";
constexpr char kDialogFontFile[] = "/usr/share/wine/fonts/ms_sans_serif.ttf";

// The library and the cache of instances. FreeType's library object is shared by all faces;
// creating and destroying faces is serialised by this mutex, each face by its own.
struct Library {
    // This also guards both maps below. It is not recursive, and the FontInstance constructor and
    // destructor take it themselves, so no instance may be created or destroyed while it is held.
    std::mutex mutex;
    FT_Library ft = nullptr;
    bool fcReady = false;
    // (path, index, request height, bold, italic) -> instance; kept for the process's life so
    // that fonts created for each paint find their glyphs already rendered.
    std::map<std::tuple<std::string, int, long, bool, bool>, std::shared_ptr<FontInstance>> cache;
    // (family, bold, italic) -> (path, face index). An empty path records that nothing was found,
    // so a failed search is neither repeated nor reported again for the same key.
    std::map<std::tuple<std::string, bool, bool>, std::pair<std::string, int>> files;

    // Stays null if fontconfig could not create it; fcReady is then false and findFile() makes no
    // fontconfig calls.
    FcConfig* config = nullptr;

    // The face mapping is our own, so fontconfig only scans the font folders: a private
    // configuration without the system's rule files (whose parser leaks on this system).
    Library() {
        if (FT_Init_FreeType(&ft) != 0) {
            qxLog(QXLOG_ERROR, "fonts", "FreeType could not be initialised; text is not drawn");
            ft = nullptr;
        }
        config = FcConfigCreate();
        // The system's font caches make the scan cheap; the user's cache takes new ones.
        static const char kCaches[] = "<fontconfig><cachedir>/var/cache/fontconfig</cachedir>"
                                      "<cachedir prefix=\"xdg\">fontconfig</cachedir>"
                                      "</fontconfig>";
        if (config)
            FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kCaches),
                                           FcFalse);
        std::vector<std::string> dirs = {"/usr/share/fonts", "/usr/local/share/fonts"};
        if (const char* home = std::getenv("HOME"); home && *home) {
            dirs.push_back(std::string(home) + "/.local/share/fonts");
            dirs.push_back(std::string(home) + "/.fonts");
        }
        bool any = false;
        for (const std::string& dir : dirs)
            if (config && FcConfigAppFontAddDir(
                              config, reinterpret_cast<const FcChar8*>(dir.c_str())) == FcTrue)
                any = true;
        fcReady = config && any;
        if (!fcReady)
            qxLog(QXLOG_WARNING, "fonts", "fontconfig found no font folder");
    }
};

Library& library() {
    static Library* lib = new Library; // faces may be released during exit
    return *lib;
}

// Folds ASCII letters only, whatever the locale, so bytes of a multi-byte character in a face name
// pass through unchanged.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// The family we ask fontconfig for: the platform's standard faces map to metric-compatible
// free ones.
std::string FamilyFor(const LOGFONTA& lf) {
    char face[LF_FACESIZE + 1] = {};
    std::memcpy(face, lf.lfFaceName, LF_FACESIZE);
    std::string name = lower(face);
    static const std::pair<const char*, const char*> aliases[] = {
        {"", "Liberation Sans"},
        {"ms sans serif", "MS Sans Serif"},
        {"ms shell dlg", "MS Sans Serif"},
        {"ms shell dlg 2", "Liberation Sans"},
        {"tahoma", "Liberation Sans"},
        {"arial", "Liberation Sans"},
        {"helvetica", "Liberation Sans"},
        {"segoe ui", "Liberation Sans"},
        {"system", "Liberation Sans"},
        {"courier new", "Liberation Mono"},
        {"courier", "Liberation Mono"},
        {"fixedsys", "Liberation Mono"},
        {"terminal", "Liberation Mono"},
        {"lucida console", "Liberation Mono"},
        {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},
    };
    for (const auto& [from, to] : aliases)
        if (name == from)
            return to;
    return face;
}

// Finds a font file for the family; falls back to Liberation Sans when fontconfig's best
// match is not the family asked for (it always answers something).
std::pair<std::string, int> FindFile(Library& lib, const std::string& family, bool bold,
                                     bool italic) {
    auto key = std::make_tuple(family, bold, italic);
    if (auto it = lib.files.find(key); it != lib.files.end())
        return it->second;
    std::pair<std::string, int> result{"", 0};
    if (family == kDialogFontFamily && access(kDialogFontFile, R_OK) == 0) {
        result = {kDialogFontFile, 0};
    } else if (lib.fcReady) {
        auto match = [&](const std::string& fam) -> std::pair<std::string, int> {
            FcPattern* pattern = FcPatternCreate();
            FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(fam.c_str()));
            FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
            FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
            FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
            FcConfigSubstitute(lib.config, pattern, FcMatchPattern);
            FcDefaultSubstitute(pattern);
            FcResult res;
            FcPattern* found = FcFontMatch(lib.config, pattern, &res);
            std::pair<std::string, int> out{"", 0};
            if (found) {
                FcChar8* file = nullptr;
                FcChar8* foundFamily = nullptr;
                int index = 0;
                FcPatternGetInteger(found, FC_INDEX, 0, &index);
                if (FcPatternGetString(found, FC_FAMILY, 0, &foundFamily) == FcResultMatch &&
                    lower(reinterpret_cast<const char*>(foundFamily)) == lower(fam) &&
                    FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
                    out = {reinterpret_cast<const char*>(file), index};
                FcPatternDestroy(found);
            }
            FcPatternDestroy(pattern);
            return out;
        };
        result = match(family);
        if (result.first.empty() && family != "Liberation Sans")
            result = match("Liberation Sans");
    }
    if (result.first.empty())
        qxLog(QXLOG_WARNING, "fonts", "no font file for \"%s\"; text is not drawn", family.c_str());
    lib.files[key] = result;
    return result;
}

} // namespace

LOGFONTA MessageLogFont(LONG weight) {
    LOGFONTA lf{};
    lf.lfHeight = -11;
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "MS Sans Serif");
    return lf;
}

std::vector<char32_t> DecodeUtf8(const char* text, size_t length, std::vector<size_t>* offsets) {
    std::vector<char32_t> out;
    out.reserve(length);
    if (offsets)
        offsets->clear();
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        unsigned char c = s[i];
        size_t need = 0;
        char32_t cp = 0xFFFD;
        char32_t min = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            need = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            need = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            need = 3, cp = c & 0x07, min = 0x10000;
        } else {
            need = 0, cp = 0xFFFD;
        }
        size_t start = i++;
        if (need) {
            size_t k = 0;
            for (; k < need && i < length && (s[i] & 0xC0) == 0x80; ++k, ++i)
                cp = (cp << 6) | (s[i] & 0x3F);
            if (k < need || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                cp = 0xFFFD;
                i = start + 1;
            }
        }
        out.push_back(cp);
        if (offsets)
            offsets->push_back(start);
    }
    return out;
}

FontInstance::FontInstance(const std::string& path, int index, const LOGFONTA& lf) {
    Library& lib = library();
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    bool italic = lf.lfItalic != 0;
    FT_Face face = nullptr;
    {
        std::lock_guard lock(lib.mutex);
        if (!lib.ft || path.empty() || FT_New_Face(lib.ft, path.c_str(), index, &face) != 0)
            face = nullptr;
    }
    long request = lf.lfHeight == 0 ? -11 : lf.lfHeight;
    if (!face) {
        m_metrics.ascent = int(std::lround(std::abs(request) * 0.9));
        m_metrics.descent = int(std::lround(std::abs(request) * 0.22)) + 1;
        return;
    }
    m_face = face;
    m_synthBold = bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    m_synthItalic = italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);

    // The platform's cell: ascent and descent come from the OS/2 table's Windows metrics
    // (hhea when absent). A negative height is the em size; a positive one the whole cell.
    double upem = face->units_per_EM ? face->units_per_EM : 2048;
    double winAscent = face->ascender, winDescent = -face->descender;
    double lineGap = std::max(0.0, double(face->height - face->ascender + face->descender));
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 && os2->usWinAscent + os2->usWinDescent > 0) {
        winAscent = os2->usWinAscent;
        winDescent = os2->usWinDescent;
    }
    if (winAscent + winDescent <= 0) {
        winAscent = upem * 0.9;
        winDescent = upem * 0.2;
    }
    double ppem;
    if (request < 0) {
        ppem = double(-request);
        m_metrics.ascent = int(std::ceil(winAscent * ppem / upem - 0.01));
        m_metrics.descent = int(std::ceil(winDescent * ppem / upem - 0.01));
    } else {
        ppem = double(request) * upem / (winAscent + winDescent);
        m_metrics.ascent = int(std::lround(winAscent * ppem / upem));
        m_metrics.descent = int(request) - m_metrics.ascent;
    }
    if (ppem > 2048)
        ppem = 2048;
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(ppem * 64)), 72, 72);
    int cell = m_metrics.ascent + m_metrics.descent;
    m_metrics.internalLeading = std::max(0, cell - int(std::lround(ppem)));
    m_metrics.externalLeading = int(std::lround(lineGap * ppem / upem));
    if (os2 && os2->xAvgCharWidth > 0)
        m_metrics.aveCharWidth = std::max(1, int(std::lround(os2->xAvgCharWidth * ppem / upem)));
    else
        m_metrics.aveCharWidth = std::max(1, int(std::lround(ppem * 0.5)));
    m_metrics.maxCharWidth =
        std::max(1, int(std::lround((face->bbox.xMax - face->bbox.xMin) * ppem / upem)));
    m_metrics.underlinePosition =
        std::max(1, int(std::lround(-face->underline_position * ppem / upem)));
    m_metrics.underlineThickness =
        std::max(1, int(std::lround(face->underline_thickness * ppem / upem)));
    m_metrics.strikeoutPosition =
        os2 ? int(std::lround(os2->yStrikeoutPosition * ppem / upem)) : m_metrics.ascent / 3;
    m_metrics.fixedPitch = FT_IS_FIXED_WIDTH(face);
    if (!m_synthItalic)
        UseStrike(request, ppem);
}

// A bitmap strike made for the size asked for is the bitmap font of that size: its glyphs,
// widths and cell are used as they are. A negative request is the character height, which a
// converted bitmap font gives as the strike's ascent (its internal leading lies below the
// baseline); a positive one the cell.
void FontInstance::UseStrike(long request, double ppem) {
    auto face = static_cast<FT_Face>(m_face);
    if (!FT_HAS_FIXED_SIZES(face))
        return;
    for (int i = 0; i < face->num_fixed_sizes; ++i) {
        if (FT_Select_Size(face, i) != 0)
            continue;
        const FT_Size_Metrics& size = face->size->metrics;
        const long ascent = size.ascender >> 6, descent = -size.descender >> 6;
        if ((request < 0 ? ascent : ascent + descent) != std::abs(request))
            continue;
        m_strike = true;
        m_metrics.ascent = int(ascent);
        m_metrics.descent = int(descent);
        m_metrics.internalLeading = request < 0 ? int(ascent + descent + request) : 0;
        m_metrics.externalLeading = 0;
        if (FT_Load_Char(face, 'x', FT_LOAD_DEFAULT) == 0)
            m_metrics.aveCharWidth = std::max(1, int(face->glyph->advance.x >> 6));
        m_metrics.maxCharWidth = std::max(1, int(size.max_advance >> 6));
        // One pixel below the baseline, as a bitmap font underlines.
        m_metrics.underlinePosition = 1;
        m_metrics.underlineThickness = 1;
        return;
    }
    // No strike of that size: the outlines at the size asked for.
    FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(ppem * 64)), 72, 72);
}

FontInstance::~FontInstance() {
    if (m_face) {
        // FT_Done_Face unlinks the face from the shared library object, so it needs the same lock
        // as its creation.
        std::lock_guard lock(library().mutex);
        FT_Done_Face(static_cast<FT_Face>(m_face));
    }
}

Glyph FontInstance::render(char32_t cp) {
    Glyph g;
    auto face = static_cast<FT_Face>(m_face);
    if (!face)
        return g;
    FT_UInt index = FT_Get_Char_Index(face, cp);
    if (FT_Load_Glyph(face, index,
                      m_strike ? FT_LOAD_DEFAULT : FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0)
        return g;
    FT_GlyphSlot slot = face->glyph;
    if (m_synthItalic && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    if (m_synthBold)
        FT_GlyphSlot_Embolden(slot);
    g.advance = int((slot->advance.x + 32) >> 6);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return g;
    const FT_Bitmap& bm = slot->bitmap;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.width = int(bm.width);
    g.height = int(bm.rows);
    g.coverage.resize(size_t(g.width) * size_t(g.height));
    for (int y = 0; y < g.height; ++y) {
        const unsigned char* src = bm.buffer + ptrdiff_t(y) * bm.pitch;
        if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
            std::memcpy(&g.coverage[size_t(y) * g.width], src, size_t(g.width));
        } else if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
            for (int x = 0; x < g.width; ++x)
                g.coverage[size_t(y) * g.width + x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    return g;
}

const Glyph* FontInstance::GlyphLocked(char32_t cp) {
    if (cp < 256 && m_latin[cp])
        return m_latin[cp];
    auto it = m_glyphs.find(cp);
    if (it == m_glyphs.end())
        it = m_glyphs.emplace(cp, render(cp)).first;
    if (cp < 256)
        m_latin[cp] = &it->second;
    return &it->second;
}

void FontInstance::glyphs(const std::vector<char32_t>& text, std::vector<const Glyph*>& out) {
    out.clear();
    out.reserve(text.size());
    std::lock_guard lock(m_mutex);
    for (char32_t cp : text)
        out.push_back(GlyphLocked(cp));
}

Font::Font(const LOGFONTA& lf) : GdiObject(Kind::Font), m_lf(lf) {
    // Callers may pass a name that fills the whole array, so the stored copy is cut to leave room
    // for a terminator.
    m_lf.lfFaceName[LF_FACESIZE - 1] = '\0';
}

std::shared_ptr<FontInstance> Font::instance() {
    std::call_once(m_once, [this] {
        Library& lib = library();
        bool bold = m_lf.lfWeight >= FW_SEMIBOLD;
        bool italic = m_lf.lfItalic != 0;
        std::string family = FamilyFor(m_lf);
        std::pair<std::string, int> file;
        long height = std::clamp<long>(m_lf.lfHeight == 0 ? -11 : m_lf.lfHeight, -2048, 2048);
        {
            std::lock_guard lock(lib.mutex);
            file = FindFile(lib, family, bold, italic);
            auto key = std::make_tuple(file.first, file.second, height, bold, italic);
            if (auto it = lib.cache.find(key); it != lib.cache.end())
                m_instance = it->second;
        }
        if (m_instance)
            return;
        LOGFONTA lf = m_lf;
        lf.lfHeight = LONG(height);
        auto made = std::make_shared<FontInstance>(file.first, file.second, lf);
        // The bitmap dialog font has only its own sizes; any other is drawn in the face it
        // stands beside.
        const auto asked = std::make_tuple(file.first, file.second, height, bold, italic);
        if (file.first == kDialogFontFile && !made->strike()) {
            {
                std::lock_guard lock(lib.mutex);
                file = FindFile(lib, "Liberation Sans", bold, italic);
            }
            made = std::make_shared<FontInstance>(file.first, file.second, lf);
        }
        std::lock_guard lock(lib.mutex);
        auto key = std::make_tuple(file.first, file.second, height, bold, italic);
        auto& slot = lib.cache[key];
        if (!slot)
            slot = made;
        m_instance = slot;
        lib.cache[asked] = slot;
    });
    return m_instance;
}

} // namespace qx::gdi

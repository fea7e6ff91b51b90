// Stock objects, the classic system colours and their shared brushes.
#include "stockobjects.h"

#include "bitmap.h"
#include "fontcache.h"
#include "handletable.h"

#include <array>
#include <cstring>
#include <mutex>

namespace qx::gdi {

namespace {

// Creates the shared pens, brushes, fonts and default bitmap once and answers their handles by
// index. The first request for a handle builds the single Stock, whose constructor registers each
// object in the HandleTable; later requests only read its arrays. SysColor reads the constant
// colour table directly and does not need the objects. This count sizes both the colours and their
// brushes, so one index serves both.
constexpr int kColorCount = 31;

// The classic scheme: grey 3-D faces, navy selection, white windows.
constexpr std::array<COLORREF, kColorCount> kColors = {
    0xC0C0C0, // COLOR_SCROLLBAR
    0x808000, // COLOR_BACKGROUND (teal)
    0x800000, // COLOR_ACTIVECAPTION (navy)
    0x808080, // COLOR_INACTIVECAPTION
    0xC0C0C0, // COLOR_MENU
    0xFFFFFF, // COLOR_WINDOW
    0x000000, // COLOR_WINDOWFRAME
    0x000000, // COLOR_MENUTEXT
    0x000000, // COLOR_WINDOWTEXT
    0xFFFFFF, // COLOR_CAPTIONTEXT
    0xC0C0C0, // COLOR_ACTIVEBORDER
    0xC0C0C0, // COLOR_INACTIVEBORDER
    0x808080, // COLOR_APPWORKSPACE
    0x800000, // COLOR_HIGHLIGHT
    0xFFFFFF, // COLOR_HIGHLIGHTTEXT
    0xC0C0C0, // COLOR_BTNFACE
    0x808080, // COLOR_BTNSHADOW
    0x808080, // COLOR_GRAYTEXT
    0x000000, // COLOR_BTNTEXT
    0xC0C0C0, // COLOR_INACTIVECAPTIONTEXT
    0xFFFFFF, // COLOR_BTNHIGHLIGHT
    0x000000, // COLOR_3DDKSHADOW
    0xC0C0C0, // COLOR_3DLIGHT
    0x000000, // COLOR_INFOTEXT
    0xE1FFFF, // COLOR_INFOBK
    0xB5B5B5, // 25, unnamed
    0x800000, // COLOR_HOTLIGHT
    0xD08410, // COLOR_GRADIENTACTIVECAPTION
    0xB5B5B5, // COLOR_GRADIENTINACTIVECAPTION
    0x800000, // COLOR_MENUHILIGHT
    0xC0C0C0, // COLOR_MENUBAR
};

// `objects` is indexed by the stock constants themselves. An index the constructor does not fill
// stays nullptr, and StockObject answers that for it.
struct Stock {
    std::array<HGDIOBJ, DC_PEN + 1> objects{};
    HGDIOBJ bitmap = nullptr;
    std::array<HBRUSH, kColorCount> brushes{};

    static LOGFONTA font(LONG height, LONG weight, BYTE pitch, const char* face) {
        LOGFONTA lf{};
        lf.lfHeight = height;
        lf.lfWeight = weight;
        lf.lfPitchAndFamily = pitch;
        // The structure starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the
        // face name stays terminated even when cut.
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
        return lf;
    }

    // Runs inside the initialisation of the local static in stock(), so nothing called from here
    // may ask for a stock object: entering that initialisation again is undefined.
    Stock() {
        auto& table = HandleTable::instance();
        auto brush = [&](COLORREF c) {
            return table.add(std::make_shared<Brush>(BS_SOLID, c), true);
        };
        auto fontObject = [&](const LOGFONTA& lf) {
            return table.add(std::make_shared<Font>(lf), true);
        };
        objects[WHITE_BRUSH] = brush(0xFFFFFF);
        objects[LTGRAY_BRUSH] = brush(0xC0C0C0);
        objects[GRAY_BRUSH] = brush(0x808080);
        objects[DKGRAY_BRUSH] = brush(0x404040);
        objects[BLACK_BRUSH] = brush(0x000000);
        objects[NULL_BRUSH] = table.add(std::make_shared<Brush>(BS_NULL, 0), true);
        objects[WHITE_PEN] = table.add(std::make_shared<Pen>(PS_SOLID, 1, 0xFFFFFF), true);
        objects[BLACK_PEN] = table.add(std::make_shared<Pen>(PS_SOLID, 1, 0x000000), true);
        objects[NULL_PEN] = table.add(std::make_shared<Pen>(PS_NULL, 1, 0), true);
        LOGFONTA fixed = font(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier");
        // The three fixed fonts share one description, but each index gets its own Font object.
        objects[OEM_FIXED_FONT] = fontObject(fixed);
        objects[ANSI_FIXED_FONT] = fontObject(fixed);
        objects[SYSTEM_FIXED_FONT] = fontObject(fixed);
        objects[ANSI_VAR_FONT] =
            fontObject(font(12, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
        LOGFONTA system = font(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, "System");
        objects[SYSTEM_FONT] = fontObject(system);
        objects[DEVICE_DEFAULT_FONT] = fontObject(system);
        objects[DEFAULT_GUI_FONT] = fontObject(MessageLogFont());
        // The DC colour objects keep their default colours: white brush, black pen.
        objects[DC_BRUSH] = brush(0xFFFFFF);
        objects[DC_PEN] = table.add(std::make_shared<Pen>(PS_SOLID, 1, 0x000000), true);
        bitmap = table.add(std::make_shared<Bitmap>(1, 1, 1, true), true);
        // Brush i takes colour i, so SysColorBrush and SysColor agree for the same index.
        for (int i = 0; i < kColorCount; ++i)
            brushes[size_t(i)] = static_cast<HBRUSH>(brush(kColors[size_t(i)]));
    }
};

Stock& stock() {
    // The language runs this initialisation once even when several threads arrive together. With
    // no destructor at exit, the handles can still be looked up during shutdown.
    static Stock* s = new Stock; // permanent, like the objects it holds
    return *s;
}

} // namespace

HGDIOBJ StockObject(int index) {
    if (index < 0 || index > DC_PEN)
        return nullptr;
    return stock().objects[size_t(index)];
}

HGDIOBJ DefaultBitmap() {
    return stock().bitmap;
}

HBRUSH SysColorBrush(int index) {
    // The check must come before stock(), whose array access is unchecked.
    if (index < 0 || index >= kColorCount)
        return nullptr;
    return stock().brushes[size_t(index)];
}

bool SysColor(int index, COLORREF& color) {
    if (index < 0 || index >= kColorCount)
        return false;
    // A COLORREF holds red in its low byte: 0x808000 is red 0, green 0x80 and blue 0x80, which is
    // teal. For an unknown index `color` is left unchanged.
    color = kColors[size_t(index)];
    return true;
}

} // namespace qx::gdi

// System metrics and system parameters of the classic look.
#include "../gdi/fontcache.h"
#include "../gdi/screen.h"

#include <windows.h>

using namespace qx::gdi;

// Only the metrics built on cx and cy follow the current screen size, which is read afresh on each
// call; the others are fixed pixel sizes, counts or flags. An index not listed answers 0 and sets
// no error.
int WINAPI GetSystemMetrics(int nIndex) {
    const int cx = ScreenWidth(), cy = ScreenHeight();
    switch (nIndex) {
    case SM_CXSCREEN:
    case SM_CXVIRTUALSCREEN:
        return cx;
    case SM_CXMAXIMIZED:
        // The excess equals the 4-pixel frame of SM_CXFRAME on both sides: a screen 800 wide gives
        // 808.
        return cx + 8;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return cy;
    case SM_CYMAXIMIZED:
        return cy + 8;
    case SM_CXFULLSCREEN:
        return cx;
    case SM_CYFULLSCREEN:
        // Takes off the SM_CYCAPTION height, so a screen 600 high gives 581; the two values must
        // change together.
        return cy - 19;
    case SM_CXMAXTRACK:
        return cx + 12;
    case SM_CYMAXTRACK:
        return cy + 12;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
    case SM_CXSMICON:
    case SM_CYSMICON:
    case SM_CYSMCAPTION:
        return 16;
    case SM_CYCAPTION:
    case SM_CYMENU:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
    case SM_CXFOCUSBORDER:
    case SM_CYFOCUSBORDER:
    case SM_MOUSEPRESENT:
    case SM_CMONITORS:
    case SM_SAMEDISPLAYFORMAT:
    case SM_MOUSEWHEELPRESENT:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
    case SM_CXDRAG:
    case SM_CYDRAG:
        return 4;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        // Equals the caption plus the frame above and below, 19 + 4 + 4; SM_CYMINTRACK repeats the
        // value.
        return 27;
    case SM_CXSIZE:
    case SM_CYSIZE:
    case SM_CXMENUSIZE:
    case SM_CYMENUSIZE:
        return 18;
    case SM_CXSMSIZE:
        return 12;
    case SM_CYSMSIZE:
        return 15;
    case SM_CXMINTRACK:
        return 112;
    case SM_CYMINTRACK:
        return 27;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING:
        return 75;
    case SM_CMOUSEBUTTONS:
        return 3;
    case SM_CXMINIMIZED:
        return 160;
    case SM_CYMINIMIZED:
        return 24;
    case SM_NETWORK:
        return 3;
    case SM_CXMENUCHECK:
    case SM_CYMENUCHECK:
        return 13;
    default:
        return 0;
    }
}

// Every supported action writes its answer through pvParam, so a null pointer is refused before
// the action is looked at. A failing call leaves the buffer untouched, and the last argument is
// ignored.
BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT) {
    if (!pvParam) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    switch (uiAction) {
    case SPI_GETNONCLIENTMETRICS: {
        auto* ncm = static_cast<NONCLIENTMETRICSA*>(pvParam);
        // The caller must fill in cbSize beforehand. The exact match keeps the whole-structure
        // copy below within the caller's buffer; uiParam may be 0 or that same size.
        if (ncm->cbSize != sizeof(NONCLIENTMETRICSA) ||
            (uiParam != 0 && uiParam != sizeof(NONCLIENTMETRICSA))) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        NONCLIENTMETRICSA m{};
        // The copy overwrites the caller's cbSize too, so it has to be set again here.
        m.cbSize = sizeof m;
        m.iBorderWidth = 1;
        m.iScrollWidth = 16;
        m.iScrollHeight = 16;
        m.iCaptionWidth = 18;
        // One less than the 19 that SM_CYCAPTION answers, and the same as SM_CYSIZE.
        m.iCaptionHeight = 18;
        m.lfCaptionFont = MessageLogFont(FW_BOLD);
        m.iSmCaptionWidth = 12;
        m.iSmCaptionHeight = 15;
        m.lfSmCaptionFont = MessageLogFont(FW_BOLD);
        m.iMenuWidth = 18;
        m.iMenuHeight = 18;
        m.lfMenuFont = MessageLogFont();
        m.lfStatusFont = MessageLogFont();
        m.lfMessageFont = MessageLogFont();
        *ncm = m;
        return TRUE;
    }
    case SPI_GETICONTITLELOGFONT:
        // LOGFONTA carries no size field, so uiParam is the only size to check, and 0 skips the
        // check.
        if (uiParam != 0 && uiParam != sizeof(LOGFONTA)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *static_cast<LOGFONTA*>(pvParam) = MessageLogFont();
        return TRUE;
    // The work area is the whole screen, with nothing reserved at its edges.
    case SPI_GETWORKAREA:
        *static_cast<RECT*>(pvParam) = RECT{0, 0, ScreenWidth(), ScreenHeight()};
        return TRUE;
    case SPI_GETKEYBOARDCUES:
        *static_cast<BOOL*>(pvParam) = TRUE;
        return TRUE;
    // Both answers agree with SM_CXFOCUSBORDER and SM_CYFOCUSBORDER.
    case SPI_GETFOCUSBORDERWIDTH:
    case SPI_GETFOCUSBORDERHEIGHT:
        *static_cast<UINT*>(pvParam) = 1;
        return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
}

// Helpers every basic control shares.
#include "control_support.h"

#include "utf8.h"

#include <cstring>
#include <vector>

namespace qx::controls {

namespace utf8 = qx::text::utf8;

// Gives the basic controls their shared helpers for telling the parent, asking it for colours,
// copying text and measuring or painting with a font. PaintScope and MeasureDc take a device
// context and select the font in their constructors, and their destructors undo both, so early
// returns in a caller need no clean-up.
LRESULT NotifyParent(HWND hwnd, int code) {
    HWND parent = GetParent(hwnd);
    if (parent == nullptr) {
        return 0;
    }
    const WPARAM wParam =
        MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), static_cast<WORD>(code));
    return SendMessageA(parent, WM_COMMAND, wParam, reinterpret_cast<LPARAM>(hwnd));
}

HBRUSH ControlBrush(HWND hwnd, HDC hdc, UINT ctlColorMessage, int defaultBackground,
                    int defaultTextColor) {
    // The defaults go in first, so that a parent handling the message can replace them in `hdc`. A
    // zero answer falls back to the default brush.
    SetTextColor(hdc, GetSysColor(defaultTextColor));
    SetBkColor(hdc, GetSysColor(defaultBackground));
    HWND parent = GetParent(hwnd);
    if (parent != nullptr) {
        LRESULT answer = SendMessageA(parent, ctlColorMessage, reinterpret_cast<WPARAM>(hdc),
                                      reinterpret_cast<LPARAM>(hwnd));
        if (answer != 0) {
            return reinterpret_cast<HBRUSH>(answer);
        }
    }
    return GetSysColorBrush(defaultBackground);
}

std::string WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthA(hwnd);
    if (length <= 0) {
        return {};
    }
    std::vector<char> buffer(static_cast<size_t>(length) + 1);
    const int copied = GetWindowTextA(hwnd, buffer.data(), length + 1);
    return std::string(buffer.data(), copied > 0 ? static_cast<size_t>(copied) : 0);
}

size_t CopyText(const std::string& text, char* buffer, size_t size) {
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    // One byte is kept for the null: 10 bytes of text into a buffer of 6 give 5. FloorBoundary
    // then keeps the cut from splitting a UTF-8 letter.
    size_t count = text.size() < size - 1 ? text.size() : size - 1;
    count = utf8::FloorBoundary(text, count);
    std::memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return count;
}

PaintScope::PaintScope(HWND hwnd, HFONT font) : m_hwnd(hwnd) {
    BeginPaint(hwnd, &m_ps);
    if (m_ps.hdc != nullptr && font != nullptr) {
        m_oldFont = SelectObject(m_ps.hdc, font);
    }
}

PaintScope::~PaintScope() {
    // The old font goes back before EndPaint gives up the device context.
    if (m_ps.hdc != nullptr && m_oldFont != nullptr) {
        SelectObject(m_ps.hdc, m_oldFont);
    }
    EndPaint(m_hwnd, &m_ps);
}

MeasureDc::MeasureDc(HWND hwnd, HFONT font) : m_hwnd(hwnd), m_hdc(GetDC(hwnd)) {
    if (m_hdc != nullptr && font != nullptr) {
        m_oldFont = SelectObject(m_hdc, font);
    }
}

MeasureDc::~MeasureDc() {
    if (m_hdc == nullptr) {
        return;
    }
    if (m_oldFont != nullptr) {
        SelectObject(m_hdc, m_oldFont);
    }
    ReleaseDC(m_hwnd, m_hdc);
}

int LineHeight(HWND hwnd, HFONT font) {
    MeasureDc dc(hwnd, font);
    TEXTMETRICA tm{};
    if (dc.Dc() == nullptr || !GetTextMetricsA(dc.Dc(), &tm) || tm.tmHeight <= 0) {
        // A positive fallback keeps the heights that callers derive from it usable when measuring
        // fails.
        return 13;
    }
    return tm.tmHeight;
}

} // namespace qx::controls

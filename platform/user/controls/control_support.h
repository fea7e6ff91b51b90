// What every basic control shares: notifying its parent, its colours, painting with its font.
#pragma once

#include <windows.h>

#include <string>

namespace qx::controls {

// Sends WM_COMMAND with `code` and the control's id to the control's parent. Returns what the
// parent answered, 0 when there is no parent.
LRESULT NotifyParent(HWND hwnd, int code);

// Asks the parent for the brush of the control's background with `ctlColorMessage`
// (WM_CTLCOLORSTATIC, WM_CTLCOLOREDIT, ...), which may also set the text colours of `hdc`.
// Without a parent or an answer, sets the text colour to `defaultTextColor` and answers the
// system brush of `defaultBackground`. Never NULL; the brush is not the caller's to delete.
HBRUSH ControlBrush(HWND hwnd, HDC hdc, UINT ctlColorMessage, int defaultBackground,
                    int defaultTextColor);

// The window text of `hwnd` as the window system keeps it.
std::string WindowText(HWND hwnd);

// Copies `text` into `buffer` of `size` bytes, cut at a whole UTF-8 character and
// zero-terminated. Returns the bytes copied, without the terminator; 0 when `size` is 0.
size_t CopyText(const std::string& text, char* buffer, size_t size);

// Paints a control: BeginPaint on construction with the control's font selected, EndPaint on
// destruction.
class PaintScope {
public:
    PaintScope(HWND hwnd, HFONT font);
    ~PaintScope();
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;

    HDC Dc() const { return m_ps.hdc; }
    const PAINTSTRUCT& Paint() const { return m_ps; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_ps{};
    HGDIOBJ m_oldFont = nullptr;
};

// A client device context with the control's font, for measuring outside WM_PAINT.
class MeasureDc {
public:
    MeasureDc(HWND hwnd, HFONT font);
    ~MeasureDc();
    MeasureDc(const MeasureDc&) = delete;
    MeasureDc& operator=(const MeasureDc&) = delete;

    HDC Dc() const { return m_hdc; }

private:
    HWND m_hwnd;
    HDC m_hdc;
    HGDIOBJ m_oldFont = nullptr;
};

// Height in pixels of a line of text in `font` (NULL: the default font).
int LineHeight(HWND hwnd, HFONT font);

} // namespace qx::controls

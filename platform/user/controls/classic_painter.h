// The classic look: edges, frames, marks and texts of the basic controls, drawn from explicit
// state.
#pragma once

#include <windows.h>

namespace qx::classic {

// Side of the square check box in pixels.
constexpr int kCheckBoxSize = 13;

// Fills `rc` with one colour.
QX_EXPORT void FillSolid(HDC hdc, const RECT& rc, COLORREF color);

// Draws two nested one-pixel frames on the inside of `rc`: the outer one with `outerTopLeft`
// along the top and left and `outerBottomRight` along the bottom and right, the inner one
// likewise. Returns `rc` shrunk by two pixels on every side.
QX_EXPORT RECT DrawBevel(HDC hdc, RECT rc, COLORREF outerTopLeft, COLORREF outerBottomRight,
                         COLORREF innerTopLeft, COLORREF innerBottomRight);

// A raised 3-D edge (highlight and light above, dark shadow and shadow below). Returns the
// rectangle inside it.
QX_EXPORT RECT DrawRaisedEdge(HDC hdc, const RECT& rc);

// A sunken 3-D edge (shadow and dark shadow above, highlight and light below). Returns the
// rectangle inside it.
QX_EXPORT RECT DrawSunkenEdge(HDC hdc, const RECT& rc);

// How a push button looks.
struct PushButtonLook {
    bool pressed = false;   // held down by the mouse or the space bar, or BM_SETSTATE
    bool isDefault = false; // the default-button look: an extra black frame around it
};

// Paints a push button's face and frame over all of `rc`. Returns the rectangle for its
// caption, shifted one pixel down and right while pressed.
QX_EXPORT RECT DrawPushButton(HDC hdc, const RECT& rc, const PushButtonLook& look);

// Paints the square check box `box` (kCheckBoxSize wide and high): a sunken field, white
// inside (button face while pressed or disabled), with the check mark when `checked`, grey for
// an indeterminate state or a disabled box.
QX_EXPORT void DrawCheckBox(HDC hdc, const RECT& box, bool checked, bool indeterminate,
                            bool pressed, bool enabled);

// Paints the round radio button `box` (kCheckBoxSize wide and high): a sunken ring, white
// inside (button face while pressed or disabled), with a dot when `checked`, grey when
// disabled.
QX_EXPORT void DrawRadioButton(HDC hdc, const RECT& box, bool checked, bool pressed, bool enabled);

// The etched frame of a group box around `rc`, leaving out the top edge between the x
// coordinates `gapLeft` and `gapRight` where the caption sits (no gap when they are equal).
// `rc.top` is the y of the frame's top line.
QX_EXPORT void DrawEtchedFrame(HDC hdc, const RECT& rc, int gapLeft, int gapRight);

// The dotted focus rectangle along the inside of `rc`.
QX_EXPORT void DrawFocus(HDC hdc, const RECT& rc);

// Draws `text` (`length` bytes, -1: up to its terminator) with DrawTextA `format` into `rc`
// in `color`, or embossed (highlight one pixel below and right, shadow on top) when
// `enabled` is false. The background is left as it is.
QX_EXPORT void DrawLabel(HDC hdc, const char* text, int length, RECT rc, UINT format,
                         COLORREF color, bool enabled);

// Direction of an arrow glyph.
enum class Arrow { Up, Down };

// A solid triangle pointing `direction`, centred in `rc`, in the button text colour, or
// embossed when disabled.
QX_EXPORT void DrawArrowGlyph(HDC hdc, const RECT& rc, Arrow direction, bool enabled);

// The arrow button of a drop-down list or a scroll bar over all of `rc`: raised, or flat with
// a shadow frame and the glyph shifted while `pressed`.
QX_EXPORT void DrawArrowButton(HDC hdc, const RECT& rc, Arrow direction, bool pressed,
                               bool enabled);

// A sunken field (the look of an edit or combo box) over `rc`, filled with `interior`.
// Returns the rectangle inside its edge.
QX_EXPORT RECT DrawSunkenField(HDC hdc, const RECT& rc, COLORREF interior);

} // namespace qx::classic

// The view of a single-line edit: character positions, scrolling, hit-testing and painting.
#include "edit_view.h"

#include "control_support.h"
#include "utf8.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qx::controls::edit {

namespace utf8 = qx::text::utf8;

namespace {

// Turns an edit's text into pixel positions and uses them for alignment, scrolling, hit-testing
// and drawing. BuildLayout fills two parallel lists in EditState, the byte offset and the left
// edge of each character, both closed by an entry for the text's end. A change of text, font or
// password character must clear `layoutValid`, so that EnsureLayout or Paint measures again before
// the lists are used. TextOrigin relates these text pixels to client pixels.
constexpr int kMargin = 1;

// What is drawn: the text, or one password character per character.
std::string DisplayText(HWND hwnd, const EditState& state) {
    if (!IsPassword(hwnd, state)) {
        return state.text;
    }
    return std::string(utf8::Count(state.text), state.passwordChar);
}

void BuildLayout(HWND hwnd, EditState& state, HDC hdc) {
    state.offsets.clear();
    for (size_t at = 0; at < state.text.size(); at = utf8::Next(state.text, at)) {
        state.offsets.push_back(at);
    }
    const size_t count = state.offsets.size();
    state.offsets.push_back(state.text.size());
    state.xs.assign(count + 1, 0);
    const std::string display = DisplayText(hwnd, state);
    if (!display.empty()) {
        // One end position per displayed byte. For "aé" the offsets are 0, 1 and 3, so the
        // characters end at bytes 0 and 2; shown as a password it is two bytes, and character i
        // simply ends at byte i.
        std::vector<INT> ends(display.size(), 0);
        SIZE size{};
        GetTextExtentExPointA(hdc, display.c_str(), static_cast<int>(display.size()), 0, nullptr,
                              ends.data(), &size);
        const bool password = display.size() != state.text.size() || IsPassword(hwnd, state);
        for (size_t i = 0; i < count; ++i) {
            // The character's last byte holds its end position.
            const size_t lastByte = password ? i : state.offsets[i + 1] - 1;
            // Taking the maximum keeps the edges from ever decreasing, which OffsetAtX relies on
            // when it stops at the first midpoint not reached.
            state.xs[i + 1] = std::max(state.xs[i], static_cast<int>(ends[lastByte]));
        }
    }
    state.layoutValid = true;
}

RECT TextArea(HWND hwnd) {
    RECT client;
    GetClientRect(hwnd, &client);
    client.left += kMargin;
    client.right -= kMargin;
    // A window narrower than its margins gets an empty area, so widths computed from it are not
    // negative.
    if (client.right < client.left) {
        client.right = client.left;
    }
    return client;
}

} // namespace

bool IsPassword(HWND hwnd, const EditState& state) {
    return (StyleOf(hwnd) & ES_PASSWORD) && state.passwordChar != '\0';
}

// Without a device context the layout stays marked stale, so the next call tries again.
void EnsureLayout(HWND hwnd, EditState& state) {
    if (state.layoutValid) {
        return;
    }
    MeasureDc dc(hwnd, state.font);
    if (dc.Dc() != nullptr) {
        BuildLayout(hwnd, state, dc.Dc());
    }
}

// Needs a layout of the current text. A character start finds its own entry and the text's length
// finds the closing one, so the result can index `xs`.
size_t IndexOf(const EditState& state, size_t offset) {
    auto it = std::lower_bound(state.offsets.begin(), state.offsets.end(), offset);
    return static_cast<size_t>(it - state.offsets.begin());
}

int TextOrigin(HWND hwnd, const EditState& state) {
    const RECT area = TextArea(hwnd);
    const int width = area.right - area.left;
    const int total = state.xs.empty() ? 0 : state.xs.back();
    const DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
    // Alignment applies only while the text is narrower than the area; otherwise scrolling
    // decides. With width 98 and a 40 pixel text, ES_RIGHT starts it 57 pixels in, leaving one for
    // the caret after the text, and ES_CENTER 29 pixels in.
    if (total < width && align != ES_LEFT) {
        return area.left + (align == ES_RIGHT ? width - total - 1 : (width - total) / 2);
    }
    return area.left - state.scrollX;
}

void EnsureCaretVisible(HWND hwnd, EditState& state) {
    EnsureLayout(hwnd, state);
    const RECT area = TextArea(hwnd);
    const int width = area.right - area.left;
    const int total = state.xs.empty() ? 0 : state.xs.back();
    const int caretX = state.xs.empty() ? 0 : state.xs[IndexOf(state, state.caret)];
    const int old = state.scrollX;
    // With width 100, a 500 pixel text and scroll 0, a caret at 150 scrolls to 75. At the text's
    // end, 500, it scrolls to 401, which keeps one pixel free for the caret. Moving left to 60
    // from scroll 75 goes back to 35, a quarter of the width before the caret.
    if (total < width) {
        state.scrollX = 0;
    } else if (caretX < state.scrollX) {
        state.scrollX = std::max(0, caretX - width / 4);
    } else if (caretX >= state.scrollX + width) {
        // Jump a quarter of the width further, but not past the text's end.
        state.scrollX = std::min(caretX - width + width / 4, total - width + 1);
        state.scrollX = std::max(state.scrollX, caretX - width + 1);
    }
    if (state.scrollX != old) {
        Invalidate(hwnd);
    }
}

size_t OffsetAtX(HWND hwnd, EditState& state, int x) {
    EnsureLayout(hwnd, state);
    const int textX = x - TextOrigin(hwnd, state);
    size_t best = 0;
    for (size_t i = 1; i < state.xs.size(); ++i) {
        // Passing the middle of a character selects the boundary after it. With edges 0, 7 and 14
        // the midpoints are 4 and 11, so x 3 gives the first boundary, 4 the second and 11 the
        // third.
        if (textX >= (state.xs[i - 1] + state.xs[i] + 1) / 2) {
            best = i;
        } else {
            break;
        }
    }
    return state.offsets.empty() ? 0 : state.offsets[std::min(best, state.offsets.size() - 1)];
}

void Paint(HWND hwnd, EditState& state) {
    PaintScope paint(hwnd, state.font);
    HDC hdc = paint.Dc();
    if (hdc == nullptr) {
        return;
    }
    if (!state.layoutValid) {
        BuildLayout(hwnd, state, hdc);
    }
    RECT client;
    GetClientRect(hwnd, &client);
    const bool enabled = IsWindowEnabled(hwnd) != FALSE;
    const bool editable = enabled && !IsReadOnly(hwnd);
    HBRUSH background =
        editable ? ControlBrush(hwnd, hdc, WM_CTLCOLOREDIT, COLOR_WINDOW, COLOR_WINDOWTEXT)
                 : ControlBrush(hwnd, hdc, WM_CTLCOLORSTATIC, COLOR_BTNFACE, COLOR_WINDOWTEXT);
    // Read after ControlBrush, since the parent may set the text colour while answering it. A
    // disabled edit is grey whatever the parent chose.
    const COLORREF textColor = enabled ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
    FillRect(hdc, &client, background);

    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    const int lineHeight = tm.tmHeight > 0 ? tm.tmHeight : 13;
    const int top = std::max<int>(0, (client.bottom - client.top - lineHeight) / 2);
    const int origin = TextOrigin(hwnd, state);
    const RECT area = TextArea(hwnd);
    const std::string display = DisplayText(hwnd, state);

    const int saved = SaveDC(hdc);
    IntersectClipRect(hdc, area.left, client.top, area.right, client.bottom);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, textColor);
    if (!display.empty()) {
        TextOutA(hdc, origin, top, display.c_str(), static_cast<int>(display.size()));
    }
    const bool showSelection =
        state.anchor != state.caret && (state.focused || (StyleOf(hwnd) & ES_NOHIDESEL));
    if (showSelection && !display.empty()) {
        const int x0 = origin + state.xs[IndexOf(state, std::min(state.anchor, state.caret))];
        const int x1 = origin + state.xs[IndexOf(state, std::max(state.anchor, state.caret))];
        const RECT selection{x0, top, x1, top + lineHeight};
        FillRect(hdc, &selection, GetSysColorBrush(COLOR_HIGHLIGHT));
        // The whole text is drawn again from the same origin, clipped to the selection, so the
        // highlighted glyphs fall exactly on those beneath them.
        IntersectClipRect(hdc, selection.left, selection.top, selection.right, selection.bottom);
        SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        TextOutA(hdc, origin, top, display.c_str(), static_cast<int>(display.size()));
    }
    // Lifts the clipping to the text area and the selection, which could otherwise hide the caret
    // drawn next.
    RestoreDC(hdc, saved);
    if (state.focused) {
        // The caret is drawn steadily with the text; the window system's caret state follows it.
        const int caretX = origin + state.xs[IndexOf(state, state.caret)];
        const RECT caret{caretX, top, caretX + 1, top + lineHeight};
        FillRect(hdc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
        SetCaretPos(caretX, top);
    }
}

} // namespace qx::controls::edit

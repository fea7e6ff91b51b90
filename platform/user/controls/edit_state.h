// The state of one single-line edit window, shared by its behaviour and its view.
#pragma once

#include "control_lifetime.h"
#include "utf8.h"

#include <windows.h>

#include <string>
#include <vector>

namespace qx::controls::edit {

// The longest text an edit takes when no limit is set, in characters.
constexpr size_t kMaxLimit = 0x7FFFFFFE;

// One edit window: its text and selection, limit, undo, and the layout of its view.
struct EditState : StateLifetime {
    HFONT font = nullptr;
    std::string text;
    size_t anchor = 0; // byte offsets, always at character starts
    size_t caret = 0;
    size_t limit = kMaxLimit; // in characters
    int scrollX = 0;          // pixels of the text scrolled out at the left
    bool focused = false;
    bool mouseSelecting = false;
    bool modified = false;
    char passwordChar = '*';
    qx::text::utf8::LetterGatherer typed; // a UTF-8 letter arriving one WM_CHAR byte at a time
    // One level of undo: the text and selection before the last change.
    bool canUndo = false;
    std::string undoText;
    size_t undoAnchor = 0, undoCaret = 0;
    // Left edge of each character and the text's end, in text pixels; offsets of the
    // characters in `text`. Rebuilt when text or font change.
    bool layoutValid = false;
    std::vector<int> xs;
    std::vector<size_t> offsets;
};

inline DWORD StyleOf(HWND hwnd) {
    return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE));
}

inline bool IsReadOnly(HWND hwnd) {
    return (StyleOf(hwnd) & ES_READONLY) != 0;
}

inline void Invalidate(HWND hwnd) {
    InvalidateRect(hwnd, nullptr, FALSE);
}

} // namespace qx::controls::edit

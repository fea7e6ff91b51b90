// The single-line edit control: text and selection, keyboard, mouse and messages.
#include "edit.h"

#include <qx/check.h>

#include "clipboard.h"
#include "control_lifetime.h"
#include "edit_view.h"
#include "control_support.h"
#include "utf8.h"
#include "window_state_table.h"

#include <algorithm>
#include <string>
#include <vector>

namespace qx::controls {

namespace utf8 = qx::text::utf8;

using namespace edit;

namespace {

// Turns window messages into edits of one line of UTF-8 text kept in a per-window EditState.
// EditWndProc passes messages to OnMessage, which hands characters to OnChar and keys to
// OnKeyDown; selection moves go through SetSelection, while insertions and deletions go through
// ReplaceSelection. Undo and SetText exchange the whole text themselves. A change must bring text,
// selection and flags into step and mark the layout stale before the parent is notified, because
// that call can re-enter or destroy the control. Offsets in the state are bytes, whereas position
// messages count characters.
WindowStateTable<EditState>& States() {
    static WindowStateTable<EditState> table;
    return table;
}

bool IsShift() {
    return GetKeyState(VK_SHIFT) < 0;
}
bool IsControl() {
    return GetKeyState(VK_CONTROL) < 0;
}

// Rounds both ends down to character starts, so an offset inside a character is accepted: in "é",
// two bytes long, 1 becomes 0. The scroll check runs even when nothing moved, as the view may have
// to return to an unchanged caret.
void SetSelection(HWND hwnd, EditState& state, size_t anchor, size_t caret) {
    anchor = utf8::FloorBoundary(state.text, anchor);
    caret = utf8::FloorBoundary(state.text, caret);
    if (anchor != state.anchor || caret != state.caret) {
        state.anchor = anchor;
        state.caret = caret;
        Invalidate(hwnd);
    }
    EnsureCaretVisible(hwnd, state);
}

// Without `extend` both ends land on the caret and the selection collapses. With it the anchor
// stays, so the caret may lie on either side; code that needs an ordered range takes min and max.
void MoveCaret(HWND hwnd, EditState& state, size_t caret, bool extend) {
    SetSelection(hwnd, state, extend ? state.anchor : caret, caret);
}

// Bytes from 0x80 up belong to multi-byte characters and count as word bytes, so a word scan
// cannot stop inside one. Without the cast they would be negative where char is signed, and fail
// the comparison.
bool IsWordByte(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
           (u >= 'a' && u <= 'z') || u == '_';
}

// Skips separators to the left, then the word before them: in "one two" offset 7 gives 4, and 4
// gives 0.
size_t WordLeft(const std::string& text, size_t at) {
    while (at > 0 && !IsWordByte(text[at - 1])) {
        --at;
    }
    while (at > 0 && IsWordByte(text[at - 1])) {
        --at;
    }
    return utf8::FloorBoundary(text, at);
}

// Skips the rest of the word, then the separators after it, to reach the next word's start: in
// "one two" offset 0 gives 4, and 4 gives 7, the end.
size_t WordRight(const std::string& text, size_t at) {
    while (at < text.size() && IsWordByte(text[at])) {
        ++at;
    }
    while (at < text.size() && !IsWordByte(text[at])) {
        ++at;
    }
    return at;
}

// Reports a change that has been made: the parent hears EN_UPDATE, then EN_CHANGE. The parent
// may destroy the control or change its text meanwhile, so callers do nothing more afterwards.
void NotifyChange(HWND hwnd, const EditState& state) {
    NotifyParent(hwnd, EN_UPDATE);
    if (!state.destroyed) {
        NotifyParent(hwnd, EN_CHANGE);
    }
}

// Must run before the text changes, as it copies what is there. Each call overwrites the last
// copy, so only one change can be taken back: type "ab", undo, and "a" is left.
void RememberUndo(EditState& state) {
    state.canUndo = true;
    state.undoText = state.text;
    state.undoAnchor = state.anchor;
    state.undoCaret = state.caret;
}

// Applies the case and digit styles to typed or pasted text; false when ES_NUMBER refuses it.
bool FilterInput(DWORD style, std::string& insert) {
    // Only ASCII letters change case, so length and character boundaries stay the same. Under
    // ES_NUMBER one other character refuses the whole string: pasting "12a" inserts nothing.
    for (char& c : insert) {
        if ((style & ES_NUMBER) && (c < '0' || c > '9')) {
            return false;
        }
        if ((style & ES_UPPERCASE) && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if ((style & ES_LOWERCASE) && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return true;
}

// Replaces the selection with `insert`, within the limit. A typed character that does not fit
// is refused whole; other text is cut to what fits. Returns true when the text changed (and
// the parent has been told).
bool ReplaceSelection(HWND hwnd, EditState& state, std::string insert, bool typed) {
    QX_ASSERT(state.anchor == utf8::FloorBoundary(state.text, state.anchor) &&
              state.caret == utf8::FloorBoundary(state.text, state.caret));
    const size_t start = std::min(state.anchor, state.caret);
    const size_t end = std::max(state.anchor, state.caret);
    // The selection is about to go, so only the characters outside it use up the limit. With limit
    // 5 and "ell" selected in "hello", 2 are kept and room is 3; a pasted "abcd" is cut to "abc",
    // giving "habco" with the caret at 4.
    const size_t kept = utf8::Count(state.text) -
                        utf8::Count(std::string_view(state.text).substr(start, end - start));
    // WM_SETTEXT ignores the limit and EM_LIMITTEXT can lower it below the present length, so
    // `kept` may exceed it; a plain unsigned subtraction would then wrap to a huge room.
    const size_t room = state.limit > kept ? state.limit - kept : 0;
    bool overflow = false;
    if (utf8::Count(insert) > room) {
        overflow = true;
        if (typed) {
            NotifyParent(hwnd, EN_MAXTEXT);
            return false;
        }
        insert.resize(utf8::OffsetOfIndex(insert, room));
    }
    // With nothing to insert or remove, undo and the modified flag stay as they are and no change
    // is reported. An empty `insert` with a selection goes on, since that is how deletion works.
    if (insert.empty() && start == end) {
        if (overflow) {
            NotifyParent(hwnd, EN_MAXTEXT);
        }
        return false;
    }
    RememberUndo(state);
    // Everything the parent could query is updated from here on before the first notification, so
    // a handler that reads the control gets the new text and caret.
    state.text.replace(start, end - start, insert);
    state.anchor = state.caret = start + insert.size();
    state.modified = true;
    state.layoutValid = false;
    EnsureCaretVisible(hwnd, state);
    Invalidate(hwnd);
    if (overflow) {
        // Cut text reports EN_MAXTEXT after the insertion but before EN_UPDATE and EN_CHANGE,
        // which are left out if the parent destroys the control in reply.
        NotifyParent(hwnd, EN_MAXTEXT);
        if (state.destroyed) {
            return true;
        }
    }
    NotifyChange(hwnd, state);
    return true;
}

// Selects the range and replaces it with nothing, so undo and notifications follow the usual path.
// The undo copy is taken with the range selected, so undoing brings the deleted text back
// selected. An empty range, such as Ctrl+Delete at the text's end, does nothing.
void DeleteRange(HWND hwnd, EditState& state, size_t from, size_t to) {
    if (from == to) {
        return;
    }
    state.anchor = from;
    state.caret = to;
    ReplaceSelection(hwnd, state, std::string(), false);
}

std::string SelectedText(const EditState& state) {
    const size_t start = std::min(state.anchor, state.caret);
    const size_t end = std::max(state.anchor, state.caret);
    return state.text.substr(start, end - start);
}

void Copy(HWND hwnd, const EditState& state) {
    if (!IsPassword(hwnd, state) && state.anchor != state.caret) {
        clipboard::SetText(SelectedText(state));
    }
}

// Repeats Copy's conditions before deleting; otherwise a password selection would be removed
// without having been copied.
void Cut(HWND hwnd, EditState& state) {
    if (IsReadOnly(hwnd) || IsPassword(hwnd, state) || state.anchor == state.caret) {
        return;
    }
    Copy(hwnd, state);
    ReplaceSelection(hwnd, state, std::string(), false);
}

void Paste(HWND hwnd, EditState& state) {
    if (IsReadOnly(hwnd)) {
        return;
    }
    std::string text = clipboard::Text();
    // A single line keeps only the clipboard's first line.
    const size_t lineEnd = text.find_first_of("\r\n");
    if (lineEnd != std::string::npos) {
        text.resize(lineEnd);
    }
    // The filter sees only the first line, so digits followed by a line break and other text still
    // paste into an ES_NUMBER edit. An empty line leaves the selection in place instead of
    // deleting it.
    if (!text.empty() && FilterInput(StyleOf(hwnd), text)) {
        ReplaceSelection(hwnd, state, std::move(text), false);
    }
}

void Undo(HWND hwnd, EditState& state) {
    if (!state.canUndo) {
        return;
    }
    // Undoing twice restores the change, as the platform's one-level undo does.
    std::swap(state.text, state.undoText);
    // The selection is swapped with the text because its offsets fit only the text they were saved
    // with.
    std::swap(state.anchor, state.undoAnchor);
    std::swap(state.caret, state.undoCaret);
    state.modified = true;
    state.layoutValid = false;
    EnsureCaretVisible(hwnd, state);
    Invalidate(hwnd);
    NotifyChange(hwnd, state);
}

// Starts afresh: caret and scroll at 0, no undo, a half-received letter dropped. Neither the limit
// nor the digit and case styles apply, and a null `text` means empty. Notifying is left to the
// caller.
void SetText(HWND hwnd, EditState& state, const char* text) {
    state.text = text != nullptr ? text : "";
    state.anchor = state.caret = 0;
    state.scrollX = 0;
    state.modified = false;
    state.canUndo = false;
    state.typed.Flush();
    state.layoutValid = false;
    Invalidate(hwnd);
}

void OnChar(HWND hwnd, EditState& state, WPARAM code) {
    switch (code) {
    case 0x01: // Ctrl+A
        SetSelection(hwnd, state, 0, state.text.size());
        return;
    case 0x03: // Ctrl+C
        Copy(hwnd, state);
        return;
    case 0x16: // Ctrl+V
        Paste(hwnd, state);
        return;
    case 0x18: // Ctrl+X
        Cut(hwnd, state);
        return;
    case 0x1A: // Ctrl+Z
        Undo(hwnd, state);
        return;
    case 0x08: // Backspace
        if (IsReadOnly(hwnd)) {
            return;
        }
        if (state.anchor != state.caret) {
            ReplaceSelection(hwnd, state, std::string(), false);
        } else {
            DeleteRange(hwnd, state, utf8::Previous(state.text, state.caret), state.caret);
        }
        return;
    default:
        break;
    }
    if (code < 0x20 || code == 0x7F || IsReadOnly(hwnd)) {
        return;
    }
    // An 8-bit window receives a UTF-8 character as its bytes, one message each; a bad byte's
    // character is typed as U+FFFD.
    std::string insert;
    // Codes up to 0xFF are taken as single UTF-8 bytes, so "é" arrives as 0xC3 and then 0xA9, and
    // the first of them inserts nothing yet.
    if (code <= 0xFF) {
        utf8::TypedBytes typed = state.typed.Add(static_cast<unsigned char>(code));
        for (size_t i = 0; i < typed.badCharacters; ++i) {
            utf8::Append(insert, utf8::kReplacement);
        }
        insert += typed.letter;
    } else {
        // A larger code is a whole character; a letter it interrupts is closed off first, which
        // keeps the order of typing.
        if (state.typed.Flush()) {
            utf8::Append(insert, utf8::kReplacement);
        }
        utf8::Append(insert, static_cast<uint32_t>(code));
    }
    if (insert.empty()) {
        return;
    }
    if (FilterInput(StyleOf(hwnd), insert)) {
        ReplaceSelection(hwnd, state, std::move(insert), true);
    }
}

// Shift acts as `extend` for the navigation keys. An arrow without Shift or Ctrl collapses a
// selection to its edge: with 2 to 5 selected, Left goes to 2 and Right to 5, wherever the caret
// is. Editing calls come last in their case, as the parent may destroy the control during them.
void OnKeyDown(HWND hwnd, EditState& state, WPARAM key) {
    const bool shift = IsShift(), control = IsControl();
    const bool hasSelection = state.anchor != state.caret;
    const size_t start = std::min(state.anchor, state.caret);
    const size_t end = std::max(state.anchor, state.caret);
    switch (key) {
    case VK_LEFT:
        if (!shift && hasSelection && !control) {
            MoveCaret(hwnd, state, start, false);
        } else {
            MoveCaret(hwnd, state,
                      control ? WordLeft(state.text, state.caret)
                              : utf8::Previous(state.text, state.caret),
                      shift);
        }
        break;
    case VK_RIGHT:
        if (!shift && hasSelection && !control) {
            MoveCaret(hwnd, state, end, false);
        } else {
            MoveCaret(hwnd, state,
                      control ? WordRight(state.text, state.caret)
                              : utf8::Next(state.text, state.caret),
                      shift);
        }
        break;
    case VK_HOME:
        MoveCaret(hwnd, state, 0, shift);
        break;
    case VK_END:
        MoveCaret(hwnd, state, state.text.size(), shift);
        break;
    case VK_DELETE:
        if (shift) {
            Cut(hwnd, state);
        } else if (!IsReadOnly(hwnd)) {
            if (hasSelection) {
                ReplaceSelection(hwnd, state, std::string(), false);
            } else {
                DeleteRange(hwnd, state, state.caret,
                            control ? state.text.size() : utf8::Next(state.text, state.caret));
            }
        }
        break;
    case VK_INSERT:
        if (control) {
            Copy(hwnd, state);
        } else if (shift) {
            Paste(hwnd, state);
        }
        break;
    default:
        break;
    }
}

// Character index of `offset`, as the position messages count.
LRESULT PositionOf(const EditState& state, size_t offset) {
    return static_cast<LRESULT>(utf8::IndexOfOffset(state.text, offset));
}

// A negative position means the text's end, so EM_SETSEL with 0 and -1 selects everything.
size_t OffsetOfPosition(const EditState& state, LPARAM position) {
    if (position < 0) {
        return state.text.size();
    }
    return utf8::OffsetOfIndex(state.text, static_cast<size_t>(position));
}

LRESULT OnMessage(HWND hwnd, EditState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFONT:
        state.font = reinterpret_cast<HFONT>(wParam);
        state.layoutValid = false;
        EnsureCaretVisible(hwnd, state);
        if (LOWORD(lParam) != 0) {
            Invalidate(hwnd);
        }
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    case WM_SETTEXT:
        SetText(hwnd, state, reinterpret_cast<const char*>(lParam));
        NotifyChange(hwnd, state);
        return TRUE;
    case WM_GETTEXT:
        return static_cast<LRESULT>(
            CopyText(state.text, reinterpret_cast<char*>(lParam), static_cast<size_t>(wParam)));
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(state.text.size());
    case WM_SETFOCUS:
        state.focused = true;
        // The system caret is shared between windows, so it is created on gaining focus and
        // destroyed on losing it. It is not shown here; Paint draws the visible one.
        CreateCaret(hwnd, nullptr, 1, LineHeight(hwnd, state.font));
        Invalidate(hwnd);
        NotifyParent(hwnd, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state.focused = false;
        state.mouseSelecting = false;
        DestroyCaret();
        Invalidate(hwnd);
        NotifyParent(hwnd, EN_KILLFOCUS);
        return 0;
    case WM_ENABLE:
    case WM_SIZE:
        EnsureCaretVisible(hwnd, state);
        Invalidate(hwnd);
        return 0;
    case WM_CHAR:
        OnChar(hwnd, state, wParam);
        return 0;
    case WM_KEYDOWN:
        OnKeyDown(hwnd, state, wParam);
        return 0;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) {
            // EN_SETFOCUS, or the old focus's own notification, may destroy the edit.
            SetFocus(hwnd);
            if (state.destroyed) {
                return 0;
            }
        }
        // Computed only after SetFocus, because the handlers it runs may have changed the text.
        const size_t at = OffsetAtX(hwnd, state, GET_X_LPARAM(lParam));
        MoveCaret(hwnd, state, at, (wParam & MK_SHIFT) != 0);
        state.mouseSelecting = true;
        SetCapture(hwnd);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        const size_t at = OffsetAtX(hwnd, state, GET_X_LPARAM(lParam));
        SetSelection(
            hwnd, state, WordLeft(state.text, at),
            at < state.text.size() && IsWordByte(state.text[at]) ? WordRight(state.text, at) : at);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (state.mouseSelecting) {
            MoveCaret(hwnd, state, OffsetAtX(hwnd, state, GET_X_LPARAM(lParam)), true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (state.mouseSelecting) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this window before
            // it returns.
            state.mouseSelecting = false;
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        state.mouseSelecting = false;
        return 0;
    case WM_COPY:
        Copy(hwnd, state);
        return 0;
    case WM_CUT:
        Cut(hwnd, state);
        return 0;
    case WM_PASTE:
        Paste(hwnd, state);
        return 0;
    case WM_CLEAR:
        if (!IsReadOnly(hwnd) && state.anchor != state.caret) {
            ReplaceSelection(hwnd, state, std::string(), false);
        }
        return 0;
    case WM_UNDO:
    case EM_UNDO:
        Undo(hwnd, state);
        return state.canUndo ? TRUE : FALSE;
    case EM_CANUNDO:
        return state.canUndo ? TRUE : FALSE;
    case EM_EMPTYUNDOBUFFER:
        state.canUndo = false;
        state.undoText.clear();
        return 0;
    case EM_GETSEL: {
        const LRESULT start = PositionOf(state, std::min(state.anchor, state.caret));
        const LRESULT end = PositionOf(state, std::max(state.anchor, state.caret));
        if (wParam != 0) {
            *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(start);
        }
        if (lParam != 0) {
            *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(end);
        }
        // The result packs each end into 16 bits, so it is -1 once either exceeds 65535; the
        // DWORDs written through the pointers carry the full values.
        return start > 0xFFFF || end > 0xFFFF ? -1 : MAKELRESULT(start, end);
    }
    case EM_SETSEL: {
        const LPARAM start = static_cast<LPARAM>(static_cast<INT_PTR>(wParam));
        // Start -1 drops the selection and leaves the caret where it is. Otherwise start becomes
        // the anchor and end the caret, in whichever order they come.
        if (start == -1) {
            SetSelection(hwnd, state, state.caret, state.caret);
            return 0;
        }
        SetSelection(hwnd, state, OffsetOfPosition(state, start), OffsetOfPosition(state, lParam));
        return 0;
    }
    case EM_REPLACESEL: {
        const char* text = reinterpret_cast<const char*>(lParam);
        ReplaceSelection(hwnd, state, text != nullptr ? std::string(text) : std::string(), false);
        return 0;
    }
    case EM_LIMITTEXT:
        // Zero means the maximum. Text already longer than the new limit is not cut; only later
        // insertions are held to it.
        state.limit = wParam == 0 || wParam > kMaxLimit ? kMaxLimit : static_cast<size_t>(wParam);
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(state.limit);
    case EM_GETMODIFY:
        return state.modified ? TRUE : FALSE;
    case EM_SETMODIFY:
        state.modified = wParam != 0;
        return 0;
    case EM_SETREADONLY: {
        const DWORD style = StyleOf(hwnd);
        SetWindowLongA(hwnd, GWL_STYLE,
                       static_cast<LONG>(wParam ? style | ES_READONLY : style & ~ES_READONLY));
        Invalidate(hwnd);
        return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
        const DWORD style = StyleOf(hwnd);
        state.passwordChar = static_cast<char>(wParam & 0x7F);
        // The style must be set before the layout is rebuilt, because IsPassword reads it to
        // choose what is measured. A character of 0 clears ES_PASSWORD and shows the text itself.
        SetWindowLongA(
            hwnd, GWL_STYLE,
            static_cast<LONG>(state.passwordChar ? style | ES_PASSWORD : style & ~ES_PASSWORD));
        state.layoutValid = false;
        EnsureCaretVisible(hwnd, state);
        Invalidate(hwnd);
        return 0;
    }
    case EM_GETPASSWORDCHAR:
        return (StyleOf(hwnd) & ES_PASSWORD) ? static_cast<unsigned char>(state.passwordChar) : 0;
    case EM_SCROLLCARET:
        EnsureCaretVisible(hwnd, state);
        return TRUE;
    case EM_GETLINECOUNT:
        return 1;
    case EM_LINELENGTH:
        return static_cast<LRESULT>(utf8::Count(state.text));
    case EM_POSFROMCHAR: {
        EnsureLayout(hwnd, state);
        const size_t index = static_cast<size_t>(wParam);
        // `xs` has one entry more than there are characters, so the index just past the last one
        // gives the text's end: for "abc" 0 to 3 are answered and 4 gives -1.
        if (index >= state.xs.size()) {
            return -1;
        }
        RECT client;
        GetClientRect(hwnd, &client);
        const int x = TextOrigin(hwnd, state) + state.xs[index];
        const int lineHeight = LineHeight(hwnd, state.font);
        const int y = std::max<int>(0, (client.bottom - client.top - lineHeight) / 2);
        return MAKELRESULT(static_cast<WORD>(x), static_cast<WORD>(y));
    }
    case EM_CHARFROMPOS: {
        const size_t at = OffsetAtX(hwnd, state, GET_X_LPARAM(lParam));
        return MAKELRESULT(static_cast<WORD>(PositionOf(state, at)), 0);
    }
    case WM_ERASEBKGND:
        // Paint fills the whole client area itself, so erasing beforehand would only add flicker.
        return 1;
    case WM_PAINT:
        Paint(hwnd, state);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// WM_NCCREATE: fills the new window's state.
bool Init(HWND hwnd, EditState& state, const CREATESTRUCTA* create) {
    // lpszName may hold a resource number instead of a pointer, and must then not be read as a
    // string. The initial text sends no notifications and is not held to the limit.
    if (create != nullptr && create->lpszName != nullptr && !IS_INTRESOURCE(create->lpszName)) {
        state.text = create->lpszName;
    }
    // A bordered edit shows the sunken field of the 3-D look rather than a flat line.
    const LONG style = GetWindowLongA(hwnd, GWL_STYLE);
    if (style & WS_BORDER) {
        SetWindowLongA(hwnd, GWL_STYLE, style & ~WS_BORDER);
        SetWindowLongA(hwnd, GWL_EXSTYLE, GetWindowLongA(hwnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
    }
    return true;
}

} // namespace

// The state is taken from `call` only when the message has not been answered already, and `call`
// stays in scope until OnMessage returns.
LRESULT CALLBACK EditWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ControlCall<EditState> call(States(), hwnd, message, wParam, lParam, Init);
    if (call.Answered()) {
        return call.Result();
    }
    return OnMessage(hwnd, *call, message, wParam, lParam);
}

} // namespace qx::controls

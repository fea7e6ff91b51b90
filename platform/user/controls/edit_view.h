// How a single-line edit lays out, scrolls, hit-tests and paints its text.
#pragma once

#include "edit_state.h"

namespace qx::controls::edit {

// Whether the text shows as password characters.
bool IsPassword(HWND hwnd, const EditState& state);

// Makes the character positions match the current text and font.
void EnsureLayout(HWND hwnd, EditState& state);

// X of the text's left edge in client pixels, after alignment and scrolling.
int TextOrigin(HWND hwnd, const EditState& state);

// Index among the characters of the boundary at byte `offset`.
size_t IndexOf(const EditState& state, size_t offset);

// Scrolls so that the caret is inside the window, repainting when the view moved.
void EnsureCaretVisible(HWND hwnd, EditState& state);

// The character boundary nearest to client x.
size_t OffsetAtX(HWND hwnd, EditState& state, int x);

// Answers WM_PAINT: background, text, selection and caret.
void Paint(HWND hwnd, EditState& state);

} // namespace qx::controls::edit

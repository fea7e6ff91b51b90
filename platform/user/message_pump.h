// What the message loop asks of input and painting when the posted queue is empty (and, in
// screen_access.h, of the display sink).
#pragma once

#include "screen_access.h"
#include "thread_queue.h"

namespace qx::user {

// Takes the next injected input event, routes it and fills `out` when it is for a window of
// the calling thread. An event for another thread goes to that thread's queue. Answers
// whether `out` was filled. Never waits.
bool TakeInput(MSG& out);
// Fills `out` with WM_PAINT for the first window of the calling thread (parents first) that
// needs painting and matches `filter` (NULL: any). Answers whether there was one.
bool NextPaint(HWND filter, MSG& out);
// True while injected input waits to be taken, except that input taken without a break for
// a frame's time yields (answers false) until EndInputYield, so that painting and the display
// keep up with a flood.
bool InputPending();
// The loop painted and flushed the display: input is served again (and waiting loops woken
// for it).
void EndInputYield();

} // namespace qx::user

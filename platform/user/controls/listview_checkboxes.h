// The state images of a list view with LVS_EX_CHECKBOXES.
#pragma once

#include <commctrl.h>

#include <memory>

namespace qx::controls {

struct ImageListDeleter {
    void operator()(HIMAGELIST images) const { ImageList_Destroy(images); }
};
using OwnedImageList = std::unique_ptr<std::remove_pointer_t<HIMAGELIST>, ImageListDeleter>;

// State image 1 an empty check box, state image 2 a checked one, 16 pixels square, in the
// classic look.
OwnedImageList CreateCheckBoxImages();

// The check state a row's state image stands for: 1 unchecked, 2 checked, 0 no check box.
inline UINT CheckImageOf(UINT state) {
    return (state & LVIS_STATEIMAGEMASK) >> 12;
}

} // namespace qx::controls

// The state images of a list view with LVS_EX_CHECKBOXES.
#include "listview_checkboxes.h"

#include "classic_painter.h"

namespace qx::controls {

namespace {

// Builds the two state images by painting both check boxes side by side into one memory bitmap,
// then handing that strip to an image list that cuts it into squares. Drawing order fixes the
// numbering: the unchecked box on the left becomes index 0, which is state image 1, and the
// checked one index 1, state image 2.
constexpr int kImageSize = 16;
// Drawn on this colour, which the image list's mask then leaves out.
constexpr COLORREF kMaskColor = RGB(255, 0, 255);

} // namespace

OwnedImageList CreateCheckBoxImages() {
    OwnedImageList images(ImageList_Create(kImageSize, kImageSize, ILC_COLOR32 | ILC_MASK, 2, 0));
    if (!images) {
        return images;
    }
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen DC, because a bitmap compatible with the fresh memory DC would be
    // monochrome.
    HBITMAP strip = CreateCompatibleBitmap(screen, 2 * kImageSize, kImageSize);
    ReleaseDC(nullptr, screen);
    if (memory == nullptr || strip == nullptr) {
        if (memory != nullptr) {
            DeleteDC(memory);
        }
        if (strip != nullptr) {
            DeleteObject(strip);
        }
        return nullptr;
    }
    HGDIOBJ old = SelectObject(memory, strip);
    classic::FillSolid(memory, RECT{0, 0, 2 * kImageSize, kImageSize}, kMaskColor);
    const int inset = (kImageSize - classic::kCheckBoxSize) / 2;
    for (int checked = 0; checked < 2; ++checked) {
        const int left = checked * kImageSize + inset;
        const RECT box{left, inset, left + classic::kCheckBoxSize, inset + classic::kCheckBoxSize};
        classic::DrawCheckBox(memory, box, checked != 0, false, false, true);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    // The strip had to leave the DC before this call could use it. The list was empty, so success
    // returns index 0 and failure -1.
    const bool added = ImageList_AddMasked(images.get(), strip, kMaskColor) == 0;
    DeleteObject(strip);
    return added ? std::move(images) : nullptr;
}

} // namespace qx::controls

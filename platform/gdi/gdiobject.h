// The base of every object the GDI hands out a handle for, and the simple ones: pens, brushes.
#pragma once

#include <windows.h>

namespace qx::gdi {

enum class Kind : unsigned char { Pen = 1, Brush, Font, Bitmap, Region, DC, ImageList };

class GdiObject {
public:
    explicit GdiObject(Kind kind) : m_kind(kind) {}
    virtual ~GdiObject() = default;
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;

    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

class Pen final : public GdiObject {
public:
    Pen(int style, int width, COLORREF color)
        : GdiObject(Kind::Pen), style(style), width(width < 1 ? 1 : width), color(color) {}
    const int style;
    const int width;
    const COLORREF color;
};

class Brush final : public GdiObject {
public:
    Brush(UINT style, COLORREF color) : GdiObject(Kind::Brush), style(style), color(color) {}
    const UINT style; // BS_SOLID or BS_NULL
    const COLORREF color;
};

} // namespace qx::gdi

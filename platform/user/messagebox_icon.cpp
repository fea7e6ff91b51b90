// The icons of message boxes: a red disc with a white cross (stop), a white speech bubble with
// a blue question mark or "i" (question, information), a yellow triangle with a black "!"
// (exclamation), all vector-drawn within 32 x 32 pixels.
#include "messagebox_icon.h"

#include <cmath>
#include <vector>

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kShadow = RGB(128, 128, 128);
constexpr COLORREF kStopRed = RGB(224, 0, 0);
constexpr COLORREF kWarningYellow = RGB(255, 224, 0);
constexpr COLORREF kInfoBlue = RGB(0, 0, 224);

// Fills a polygon with `fill` and outlines it with a one-pixel pen of `outline`.
void Shape(HDC dc, const std::vector<POINT>& points, COLORREF fill, COLORREF outline) {
    HBRUSH brush = CreateSolidBrush(fill);
    HPEN pen = CreatePen(PS_SOLID, 1, outline);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Polygon(dc, points.data(), static_cast<int>(points.size()));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// The outline of an ellipse around (cx, cy) as a polygon.
std::vector<POINT> Ellipse(double cx, double cy, double rx, double ry) {
    constexpr int kSteps = 48;
    std::vector<POINT> points;
    for (int i = 0; i < kSteps; ++i) {
        const double angle = 2 * M_PI * i / kSteps;
        points.push_back(POINT{static_cast<LONG>(std::lround(cx + rx * std::cos(angle))),
                               static_cast<LONG>(std::lround(cy + ry * std::sin(angle)))});
    }
    return points;
}

std::vector<POINT> Offset(std::vector<POINT> points, int dx, int dy) {
    for (POINT& p : points) {
        p.x += dx;
        p.y += dy;
    }
    return points;
}

// A bar of `width` from (x1, y1) to (x2, y2).
std::vector<POINT> Bar(double x1, double y1, double x2, double y2, double width) {
    const double length = std::hypot(x2 - x1, y2 - y1);
    const double nx = -(y2 - y1) / length * width / 2, ny = (x2 - x1) / length * width / 2;
    auto at = [](double x, double y) {
        return POINT{static_cast<LONG>(std::lround(x)), static_cast<LONG>(std::lround(y))};
    };
    return {at(x1 + nx, y1 + ny), at(x2 + nx, y2 + ny), at(x2 - nx, y2 - ny), at(x1 - nx, y1 - ny)};
}

void Stop(HDC dc, int x, int y) {
    const std::vector<POINT> disc = Offset(Ellipse(15, 15, 14, 14), x, y);
    Shape(dc, Offset(disc, 2, 2), kShadow, kShadow);
    Shape(dc, disc, kStopRed, RGB(128, 0, 0));
    Shape(dc, Offset(Bar(9, 9, 21, 21, 4), x, y), kWhite, kWhite);
    Shape(dc, Offset(Bar(21, 9, 9, 21, 4), x, y), kWhite, kWhite);
}

// The white speech bubble of the question and information icons.
void Bubble(HDC dc, int x, int y) {
    std::vector<POINT> bubble = Ellipse(15, 13, 14, 12);
    // The tail leaves the bubble's lower left towards the corner, in place of two points of it.
    bubble.erase(bubble.begin() + 16, bubble.begin() + 18);
    bubble.insert(bubble.begin() + 16, POINT{4, 30});
    bubble = Offset(bubble, x, y);
    Shape(dc, Offset(bubble, 2, 2), kShadow, kShadow);
    Shape(dc, bubble, kWhite, kBlack);
}

void Question(HDC dc, int x, int y) {
    Bubble(dc, x, y);
    // The hook of the question mark: an arc of bars, then its stem and dot.
    const double cx = 15, cy = 9, r = 4.5;
    constexpr int kSegments = 8;
    for (int i = 0; i < kSegments; ++i) {
        const double a1 = M_PI * (1.0 - 1.5 * i / kSegments);
        const double a2 = M_PI * (1.0 - 1.5 * (i + 1) / kSegments);
        Shape(dc,
              Offset(Bar(cx + r * std::cos(a1), cy - r * std::sin(a1), cx + r * std::cos(a2),
                         cy - r * std::sin(a2), 3),
                     x, y),
              kInfoBlue, kInfoBlue);
    }
    Shape(dc, Offset(Bar(15, 13, 15, 17, 3), x, y), kInfoBlue, kInfoBlue);
    Shape(dc, Offset(Ellipse(15, 20.5, 1.6, 1.6), x, y), kInfoBlue, kInfoBlue);
}

void Information(HDC dc, int x, int y) {
    Bubble(dc, x, y);
    Shape(dc, Offset(Ellipse(15, 6, 2, 2), x, y), kInfoBlue, kInfoBlue);
    Shape(dc,
          Offset(std::vector<POINT>{{12, 10},
                                    {17, 10},
                                    {17, 19},
                                    {18, 19},
                                    {18, 21},
                                    {12, 21},
                                    {12, 19},
                                    {13, 19},
                                    {13, 12},
                                    {12, 12}},
                 x, y),
          kInfoBlue, kInfoBlue);
}

void Exclamation(HDC dc, int x, int y) {
    const std::vector<POINT> triangle = Offset({{15, 1}, {30, 28}, {0, 28}}, x, y);
    Shape(dc, Offset(triangle, 2, 2), kShadow, kShadow);
    Shape(dc, triangle, kWarningYellow, kBlack);
    Shape(dc, Offset(std::vector<POINT>{{13, 9}, {17, 9}, {16, 20}, {14, 20}}, x, y), kBlack,
          kBlack);
    Shape(dc, Offset(Ellipse(15, 24, 1.6, 1.6), x, y), kBlack, kBlack);
}

} // namespace

namespace qx::user {

bool HasMessageBoxIcon(UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
    case MB_ICONQUESTION:
    case MB_ICONEXCLAMATION:
    case MB_ICONASTERISK:
        return true;
    default:
        return false;
    }
}

void DrawMessageBoxIcon(HDC dc, int x, int y, UINT type) {
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND:
        Stop(dc, x, y);
        break;
    case MB_ICONQUESTION:
        Question(dc, x, y);
        break;
    case MB_ICONEXCLAMATION:
        Exclamation(dc, x, y);
        break;
    case MB_ICONASTERISK:
        Information(dc, x, y);
        break;
    default:
        break;
    }
}

} // namespace qx::user

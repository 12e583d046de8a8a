#pragma once

#include <QSizeF>

// Pixel sizes of a rendered PDF page: the width follows the space the page gets at the
// device resolution, kept to 320..1800; the height follows the page's proportions,
// kept to 1..2400, so one page image stays within 1800 × 2400 × 4 bytes.
namespace CodePdfPageGeometry {

inline constexpr int kMinWidth = 320;
inline constexpr int kMaxWidth = 1800;
inline constexpr int kMaxHeight = 2400;

int targetWidth(double availableWidth, double devicePixelRatio);
int pixelHeight(int width, const QSizeF &pageSize);

} // namespace CodePdfPageGeometry

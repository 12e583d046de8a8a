#include "code/preview/code_pdf_page_geometry.h"

#include <algorithm>
#include <cmath>

namespace CodePdfPageGeometry {

int targetWidth(double availableWidth, double devicePixelRatio)
{
    // A ratio the screen could not give (0, NaN) counts as 1 rather than an empty render.
    const double ratio = std::isfinite(devicePixelRatio) && devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    const double width = std::isfinite(availableWidth) ? std::max(0.0, availableWidth) : 0.0;
    const double pixels = std::round(width * ratio);
    return int(std::clamp(pixels, double(kMinWidth), double(kMaxWidth)));
}

int pixelHeight(int width, const QSizeF &pageSize)
{
    if (pageSize.width() <= 0 || pageSize.height() <= 0)
        return 1;
    const double pixels = std::round(width * pageSize.height() / pageSize.width());
    return int(std::clamp(pixels, 1.0, double(kMaxHeight)));
}

} // namespace CodePdfPageGeometry

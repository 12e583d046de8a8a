#include "ui/collections/orvex_reflow_layout.h"

#include "common/qml_singleton.h"

#include <algorithm>
#include <cmath>

OrvexReflowLayout OrvexReflowLayout::compute(const Params &params)
{
    OrvexReflowLayout layout;
    const double base = params.itemWidth.value_or(params.minItemWidth);
    const int fitting = int(std::floor((params.width + params.spacing) / (base + params.spacing)));
    layout.columns = std::clamp(fitting, 1, std::max(1, params.maxColumns));
    layout.tileWidth = params.itemWidth.value_or((params.width - params.spacing * (layout.columns - 1)) / layout.columns);
    layout.rows = params.itemCount > 0 ? (params.itemCount + layout.columns - 1) / layout.columns : 1;
    layout.height = layout.rows * params.itemHeight + (layout.rows - 1) * params.runSpacing;
    layout.itemHeight = params.itemHeight;
    layout.spacing = params.spacing;
    layout.runSpacing = params.runSpacing;
    return layout;
}

QRectF OrvexReflowLayout::slot(int index) const
{
    const int column = index % columns;
    const int row = index / columns;
    return QRectF(column * (tileWidth + spacing), row * (itemHeight + runSpacing), tileWidth, itemHeight);
}

OrvexReflowMath *OrvexReflowMath::create(QQmlEngine *, QJSEngine *)
{
    static auto *math = new OrvexReflowMath();
    return shareSingletonWithQml(math);
}

QVariantMap OrvexReflowMath::layout(double width, int itemCount, double itemHeight, double itemWidth,
                                    double minItemWidth, int maxColumns, double spacing, double runSpacing) const
{
    OrvexReflowLayout::Params params;
    params.width = width;
    params.itemCount = itemCount;
    params.itemHeight = itemHeight;
    if (itemWidth >= 0)
        params.itemWidth = itemWidth;
    params.minItemWidth = minItemWidth;
    params.maxColumns = maxColumns;
    params.spacing = spacing;
    params.runSpacing = runSpacing;
    const OrvexReflowLayout result = OrvexReflowLayout::compute(params);
    return {
        {QStringLiteral("columns"), result.columns},
        {QStringLiteral("tileWidth"), result.tileWidth},
        {QStringLiteral("rows"), result.rows},
        {QStringLiteral("height"), result.height},
    };
}

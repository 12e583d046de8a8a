#include "products/overview/product_overview_grid.h"

#include "common/qml_singleton.h"

namespace ProductOverviewGridMath {

int columnsFor(double width)
{
    if (width >= 880)
        return 4;
    if (width >= 520)
        return 2;
    return 1;
}

QList<Cell> cells(int featureCount, int columns)
{
    QList<Cell> result;
    if (featureCount <= 0 || columns <= 0)
        return result;
    const int rows = (featureCount + columns - 1) / columns;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const int position = row * columns + column;
            Cell cell;
            if (position < featureCount) {
                cell.feature = position;
                cell.rightDivider = column != columns - 1;
                cell.bottomDivider = row != rows - 1;
            }
            result << cell;
        }
    }
    return result;
}

QString editableLabel(const QString &label, const QString &value)
{
    return label + QStringLiteral("：") + value + QStringLiteral("，点按修改");
}

} // namespace ProductOverviewGridMath

ProductOverviewGrid::ProductOverviewGrid(QObject *parent) : QObject(parent) {}

ProductOverviewGrid *ProductOverviewGrid::instance()
{
    static ProductOverviewGrid grid;
    return &grid;
}

ProductOverviewGrid *ProductOverviewGrid::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

int ProductOverviewGrid::columnsFor(double width) const { return ProductOverviewGridMath::columnsFor(width); }

QVariantList ProductOverviewGrid::cells(int featureCount, int columns) const
{
    QVariantList list;
    for (const ProductOverviewGridMath::Cell &slot : ProductOverviewGridMath::cells(featureCount, columns)) {
        list << QVariantMap{
            {QStringLiteral("feature"), slot.feature},
            {QStringLiteral("rightDivider"), slot.rightDivider},
            {QStringLiteral("bottomDivider"), slot.bottomDivider},
        };
    }
    return list;
}

QString ProductOverviewGrid::editableLabel(const QString &label, const QString &value) const
{
    return ProductOverviewGridMath::editableLabel(label, value);
}

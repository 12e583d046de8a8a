#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The feature grid of the product overviews: how many columns a width gives and which
// dividers each slot draws, so that neighbouring cells share one hairline and the
// frame's own border is never doubled.
namespace ProductOverviewGridMath {

struct Cell {
    int feature = -1; // index of the feature shown, or -1 for an empty slot
    bool rightDivider = false;
    bool bottomDivider = false;
    bool operator==(const Cell &) const = default;
};

// 4 from 880 wide, 2 from 520, else 1.
int columnsFor(double width);
// Every cell of the grid, row by row; no slots for no features.
QList<Cell> cells(int featureCount, int columns);
// What a screen reader says for an editable feature.
QString editableLabel(const QString &label, const QString &value);

} // namespace ProductOverviewGridMath

// The same rules for the grid's view.
class ProductOverviewGrid : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ProductOverviewGrid *instance();
    static ProductOverviewGrid *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE int columnsFor(double width) const;
    // [{feature, rightDivider, bottomDivider}, ...]
    Q_INVOKABLE QVariantList cells(int featureCount, int columns) const;
    Q_INVOKABLE QString editableLabel(const QString &label, const QString &value) const;

private:
    explicit ProductOverviewGrid(QObject *parent = nullptr);
};

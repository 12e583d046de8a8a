#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <vector>

// The soft glowing streaks under the words of a search text as it dissolves.
namespace OrvexSearchStreakGeometry {

struct Oval {
    QPointF centre;
    double width = 0;
    double height = 0;
    // Share of the strength this oval is drawn with.
    double weight = 0;
};

// Four ovals under every word (run of non-space characters), starting at `inset` and
// stopping once the runs reach 42 from the right edge. `widthOf` measures a run.
std::vector<Oval> ovals(const QString &text, const std::function<double(const QString &)> &widthOf,
                        double areaWidth, double areaHeight, double inset = 38);

} // namespace OrvexSearchStreakGeometry

class OrvexSearchStreaks : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY inputsChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY inputsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY inputsChanged)
    Q_PROPERTY(double strength READ strength WRITE setStrength NOTIFY inputsChanged)
    Q_PROPERTY(double textInset READ textInset WRITE setTextInset NOTIFY inputsChanged)

public:
    explicit OrvexSearchStreaks(QQuickItem *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    QFont font() const { return font_; }
    void setFont(const QFont &font);
    QColor color() const { return color_; }
    void setColor(const QColor &color);
    double strength() const { return strength_; }
    void setStrength(double strength);
    double textInset() const { return textInset_; }
    void setTextInset(double inset);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void inputsChanged();

private:
    std::vector<OrvexSearchStreakGeometry::Oval> currentOvals() const;

    QString text_;
    QFont font_;
    QColor color_ = Qt::white;
    double strength_ = 0;
    double textInset_ = 38;
};

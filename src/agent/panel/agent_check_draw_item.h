#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The success check that draws itself: the stroke from (0.14, 0.54) over (0.40, 0.80) to
// (0.88, 0.22) of the item, of which the first progress of its length is shown, 0.12 of
// the width thick with round ends. Nothing at progress 0 or less.
class AgentCheckDrawItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit AgentCheckDrawItem(QQuickItem *parent = nullptr);

    double progress() const { return progress_; }
    void setProgress(double progress);
    QColor color() const { return color_; }
    void setColor(const QColor &color);

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void progressChanged();
    void colorChanged();

private:
    double progress_ = 0;
    QColor color_;
};

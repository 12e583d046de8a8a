#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// The three-bar glyph of the reasoning chip: the first bar always strong, the second
// from level 0.5, the third from 0.99; weaker bars at 30 %.
class AgentEffortBars : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color MEMBER color_ NOTIFY changed)
    Q_PROPERTY(double level MEMBER level_ NOTIFY changed)
public:
    explicit AgentEffortBars(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
Q_SIGNALS:
    void changed();

private:
    QColor color_;
    double level_ = 1.0;
};

// The context ring: a track circle, the usage arc from the top clockwise, a centre disc.
class AgentContextRingPaint : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double progress MEMBER progress_ NOTIFY changed)
    Q_PROPERTY(QColor progressColor MEMBER progressColor_ NOTIFY changed)
    Q_PROPERTY(QColor trackColor MEMBER trackColor_ NOTIFY changed)
    Q_PROPERTY(QColor centerColor MEMBER centerColor_ NOTIFY changed)
public:
    explicit AgentContextRingPaint(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
Q_SIGNALS:
    void changed();

private:
    double progress_ = 0;
    QColor progressColor_;
    QColor trackColor_;
    QColor centerColor_;
};

// The reasoning track: its fill up to the knob, one dot per level, the knob, and while
// the top level is chosen the accent effect (mosaic and sparks) revealed from its right
// end. The four effect values are animated by the view.
class AgentReasoningTrackPaint : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double position MEMBER position_ NOTIFY changed)
    Q_PROPERTY(int levels MEMBER levels_ NOTIFY changed)
    Q_PROPERTY(QColor trackColor MEMBER trackColor_ NOTIFY changed)
    Q_PROPERTY(QColor fillColor MEMBER fillColor_ NOTIFY changed)
    Q_PROPERTY(QColor accentColor MEMBER accentColor_ NOTIFY changed)
    Q_PROPERTY(QColor idleDotColor MEMBER idleDotColor_ NOTIFY changed)
    Q_PROPERTY(QColor passedDotColor MEMBER passedDotColor_ NOTIFY changed)
    Q_PROPERTY(QColor knobColor MEMBER knobColor_ NOTIFY changed)
    Q_PROPERTY(QColor knobEdgeColor MEMBER knobEdgeColor_ NOTIFY changed)
    Q_PROPERTY(QColor shadowColor MEMBER shadowColor_ NOTIFY changed)
    Q_PROPERTY(double effectsSeconds MEMBER effectsSeconds_ NOTIFY changed)
    Q_PROPERTY(double reveal MEMBER reveal_ NOTIFY changed)
    Q_PROPERTY(double effectOpacity MEMBER effectOpacity_ NOTIFY changed)
    Q_PROPERTY(double dots MEMBER dots_ NOTIFY changed)
    Q_PROPERTY(bool reducedMotion MEMBER reducedMotion_ NOTIFY changed)
public:
    explicit AgentReasoningTrackPaint(QQuickItem *parent = nullptr);
    void paint(QPainter *painter) override;
Q_SIGNALS:
    void changed();

private:
    void paintMaxEffect(QPainter *painter, double knobX) const;

    double position_ = 0;
    int levels_ = 0;
    QColor trackColor_, fillColor_, accentColor_, idleDotColor_, passedDotColor_, knobColor_, knobEdgeColor_,
        shadowColor_;
    double effectsSeconds_ = 0;
    double reveal_ = 0;
    double effectOpacity_ = 0;
    double dots_ = 0;
    bool reducedMotion_ = false;
};

#pragma once

#include <QAbstractAnimation>
#include <QColor>
#include <QList>
#include <QMetaProperty>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// One strands view's frames: reads the shared clock once per frame while running and
// writes the shader's thirteen vectors (u0 to u12) straight into its effect, so the
// frames of a running view run no script and leave nothing for the script engine to
// collect.
class OrvexStrandsFrame : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The ShaderEffect that draws the strands; its size is the inputs' size.
    Q_PROPERTY(QQuickItem *effect READ effect WRITE setEffect NOTIFY inputsChanged)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    // Seconds on the shared clock; set while stopped for a still frame.
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(int integerParameter READ integerParameter WRITE setIntegerParameter NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList colors READ colors WRITE setColors NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList shape READ shape WRITE setShape NOTIFY inputsChanged)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY inputsChanged)

public:
    explicit OrvexStrandsFrame(QObject *parent = nullptr);
    ~OrvexStrandsFrame() override;

    QQuickItem *effect() const { return effect_; }
    void setEffect(QQuickItem *effect);
    bool running() const { return clock_.state() == QAbstractAnimation::Running; }
    void setRunning(bool running);
    double time() const { return time_; }
    void setTime(double time);
    int integerParameter() const { return integerParameter_; }
    void setIntegerParameter(int value);
    QVariantList colors() const { return colorValues_; }
    void setColors(const QVariantList &colors);
    QVariantList shape() const { return shapeValues_; }
    void setShape(const QVariantList &shape);
    bool dark() const { return dark_; }
    void setDark(bool dark);

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void inputsChanged();
    void runningChanged();
    void timeChanged();

private:
    // Ticks once per frame of the scene's animation driver, for as long as it runs.
    class Clock : public QAbstractAnimation {
    public:
        explicit Clock(OrvexStrandsFrame *frame) : QAbstractAnimation(frame), frame_(frame) {}
        int duration() const override { return -1; }

    protected:
        void updateCurrentTime(int) override;

    private:
        OrvexStrandsFrame *frame_;
    };

    void inputChanged();
    void write();

    Clock clock_{this};
    QPointer<QQuickItem> effect_;
    QList<QMetaProperty> vectors_;
    bool complete_ = false;
    double time_;
    int integerParameter_ = 3;
    QVariantList colorValues_;
    QList<QColor> colours_;
    QVariantList shapeValues_;
    QList<double> shapeNumbers_;
    bool dark_ = false;
};

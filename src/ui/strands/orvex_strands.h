#pragma once

#include <QColor>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

class QJSEngine;
class QQmlEngine;

// The shader inputs of one strands paint: 51 values in a fixed layout.
struct OrvexStrandsInputs {
    static constexpr int kCount = 51;
    static constexpr int kShapeCount = 19;
    static constexpr int kColourSlots = 9;

    // Builds the layout: size, time, the integer parameter and colour count, the 19
    // shape parameters (three adjusted and one replaced in the light theme), then nine
    // RGB colour slots (the first colour repeated past the end of the list).
    static QList<float> build(double width, double height, double timeSeconds, int integerParameter,
                              const QList<QColor> &colours, const QList<double> &shape, bool dark);

    // The same values packed four to a vector, as the shader reads them.
    static constexpr int kVectorCount = (kCount + 3) / 4;
    static QVariantList pack(const QList<float> &inputs);

    // A view's colour list (colours or their names) and shape list as build() takes them.
    static QList<QColor> coloursOf(const QVariantList &values);
    static QList<double> numbersOf(const QVariantList &values);
};

// Shared state of every strands view: the clock all views read (so they stay in
// phase), and the one-time load of the shader program.
class OrvexStrandsEngine : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool loaded READ loaded NOTIFY stateChanged)
    Q_PROPERTY(bool failed READ failed NOTIFY stateChanged)
    Q_PROPERTY(QString shaderUrl READ shaderUrl CONSTANT)
    Q_PROPERTY(bool warmUpAllowed READ warmUpAllowed CONSTANT)

public:
    static OrvexStrandsEngine *instance();
    static OrvexStrandsEngine *create(QQmlEngine *, QJSEngine *);

    // Seconds on the shared clock, which starts at its first reading.
    Q_INVOKABLE double now();

    // Loads the shader program once per process; later calls give the same outcome,
    // a failure included (it is not retried during the run).
    QCoro::Task<bool> precache();
    Q_INVOKABLE void requestPrecache() { precache(); }

    bool loaded() const { return state_ == State::Loaded; }
    bool failed() const { return state_ == State::Failed; }
    QString shaderUrl() const;
    // The start-up warm-up is skipped when the test marker is exactly "true".
    bool warmUpAllowed() const;

    // Test support: where the program is read from.
    void setShaderPathForTesting(const QString &path);

Q_SIGNALS:
    void stateChanged();

private:
    enum class State { Idle, Loading, Loaded, Failed };
    explicit OrvexStrandsEngine(QObject *parent = nullptr);
    QCoro::Task<> load();

    State state_ = State::Idle;
    QString shaderPath_;
    qint64 clockStartNs_ = -1;
};

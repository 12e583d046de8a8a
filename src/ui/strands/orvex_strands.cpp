/*
 * Turns a strands view's properties into the flat list of floats its shader reads, and keeps the
 * clock and shader load state that the views share. A paint's values go through build() and then
 * pack(), after coloursOf() and numbersOf() have converted the QML lists. The engine goes from
 * Idle through Loading to Loaded or Failed. stateChanged reports those moves to QML and also wakes
 * the coroutines waiting in precache().
 */
#include "ui/strands/orvex_strands.h"

#include "common/environment.h"
#include "common/qml_singleton.h"
#include "common/signal_await.h"

#include <QElapsedTimer>
#include <QFile>
#include <QVector4D>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

QList<float> OrvexStrandsInputs::build(double width, double height, double timeSeconds, int integerParameter,
                                       const QList<QColor> &colours, const QList<double> &shape, bool dark)
{
    QList<float> in(kCount, 0.0f);
    in[0] = float(width);
    in[1] = float(height);
    in[2] = float(timeSeconds);
    in[3] = float(integerParameter);
    in[4] = float(colours.size());
    // Shape fills indexes 5 to 23. A short list leaves the rest at 0, and entries past the
    // nineteenth are ignored.
    for (int i = 0; i < kShapeCount; ++i)
        in[5 + i] = i < shape.size() ? float(shape[i]) : 0.0f;
    if (!dark) {
        in[8] *= 1.15f;  // shape parameter 4
        in[9] *= 0.7f;   // shape parameter 5
        in[13] *= 0.75f; // shape parameter 9
    }
    // This is shape parameter 10, overwritten in both themes, so the value a caller passes for it
    // has no effect.
    in[14] = dark ? 1.5f : 2.25f;
    // Two colours A and B fill the slots as A, B, A, A and so on: past the end the first repeats,
    // the list does not cycle. An empty list gives black, which also keeps first() from being
    // called on it.
    for (int slot = 0; slot < kColourSlots; ++slot) {
        const QColor colour = colours.isEmpty() ? QColor(Qt::black)
                              : slot < colours.size() ? colours[slot]
                                                      : colours.first();
        in[24 + slot * 3] = float(colour.redF());
        in[25 + slot * 3] = float(colour.greenF());
        in[26 + slot * 3] = float(colour.blueF());
    }
    return in;
}

QVariantList OrvexStrandsInputs::pack(const QList<float> &inputs)
{
    QVariantList vectors;
    for (int i = 0; i < kCount; i += 4) {
        // 51 values need 13 vectors, so the last one covers indexes 48 to 51 and its final
        // component is padded with 0.
        auto at = [&](int k) { return k < inputs.size() ? inputs[k] : 0.0f; };
        vectors.append(QVariant::fromValue(QVector4D(at(i), at(i + 1), at(i + 2), at(i + 3))));
    }
    return vectors;
}

QList<QColor> OrvexStrandsInputs::coloursOf(const QVariantList &values)
{
    QList<QColor> colours;
    for (const QVariant &colour : values)
        colours.append(colour.value<QColor>());
    return colours;
}

QList<double> OrvexStrandsInputs::numbersOf(const QVariantList &values)
{
    QList<double> numbers;
    for (const QVariant &value : values)
        numbers.append(value.toDouble());
    return numbers;
}

OrvexStrandsEngine::OrvexStrandsEngine(QObject *parent)
    : QObject(parent), shaderPath_(QStringLiteral(":/OrvexDeck/assets/shaders/strands.frag.qsb"))
{
}

OrvexStrandsEngine *OrvexStrandsEngine::instance()
{
    static auto *engine = new OrvexStrandsEngine();
    return engine;
}

OrvexStrandsEngine *OrvexStrandsEngine::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

double OrvexStrandsEngine::now()
{
    static QElapsedTimer clock;
    // The clock is invalid until started, so the first caller starts it and reads a time close to
    // 0.
    if (!clock.isValid())
        clock.start();
    return clock.nsecsElapsed() / 1e9;
}

QString OrvexStrandsEngine::shaderUrl() const
{
    return shaderPath_.startsWith(u':') ? QStringLiteral("qrc") + shaderPath_ : QStringLiteral("file://") + shaderPath_;
}

bool OrvexStrandsEngine::warmUpAllowed() const
{
    return OrvexEnvironment::testRunnerMarkerValue() != QLatin1String("true");
}

void OrvexStrandsEngine::setShaderPathForTesting(const QString &path)
{
    shaderPath_ = path;
    // Back to Idle, so the next precache() reads the new path instead of returning the earlier
    // outcome.
    state_ = State::Idle;
    Q_EMIT stateChanged();
}

QCoro::Task<bool> OrvexStrandsEngine::precache()
{
    // load() runs up to its first co_await before returning, so the state is already Loading when
    // the loop below tests it. The coroutine carries on although its task is dropped here.
    if (state_ == State::Idle)
        load();
    // The engine may be destroyed while this is suspended, so self is tested before each use. The
    // state is tested again after every signal, since a signal alone does not mean that loading
    // has ended.
    QPointer<OrvexStrandsEngine> self(this);
    while (self && self->state_ == State::Loading)
        co_await nextSignal(self.data(), &OrvexStrandsEngine::stateChanged);
    co_return self && self->state_ == State::Loaded;
}

QCoro::Task<> OrvexStrandsEngine::load()
{
    state_ = State::Loading;
    Q_EMIT stateChanged();
    // The worker gets its own copy of the path and never touches the engine's members.
    const QString path = shaderPath_;
    // Reading and decoding the baked program is file work: keep it off the UI thread.
    // The future is a named local: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<bool> reading = QtConcurrent::run([path] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // A baked program is a compressed stream; an empty or undecodable file is no program.
        const QByteArray baked = file.readAll();
        return !baked.isEmpty() && !qUncompress(baked).isEmpty();
    });
    const bool valid = co_await reading;
    state_ = valid ? State::Loaded : State::Failed;
    Q_EMIT stateChanged();
}


#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Timing of the search field's clear effect, from m = milliseconds since the clear
// began (0..500): the cleared text slides, blurs and fades out over the first 200 ms
// on the page curve while the placeholder drops back in; soft streaks glow from 50 ms,
// at full strength at 117.5 ms, and are gone at 500 ms.
namespace OrvexDissolveTimeline {

inline constexpr int kDurationMs = 500;
inline constexpr int kTextMotionMs = 200;
inline constexpr int kGlowStartMs = 50;

// The text motion's progress, 0..1, on the page curve.
double textProgress(double elapsedMs);
// The streaks' strength, 0..1; 0 when no effect runs.
double glowStrength(double elapsedMs, bool running);

} // namespace OrvexDissolveTimeline

// The same timing for the field's view.
class OrvexDissolveTiming : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static OrvexDissolveTiming *instance();
    static OrvexDissolveTiming *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE double textProgress(double elapsedMs) const { return OrvexDissolveTimeline::textProgress(elapsedMs); }
    Q_INVOKABLE double glowStrength(double elapsedMs, bool running) const
    {
        return OrvexDissolveTimeline::glowStrength(elapsedMs, running);
    }

private:
    explicit OrvexDissolveTiming(QObject *parent = nullptr);
};

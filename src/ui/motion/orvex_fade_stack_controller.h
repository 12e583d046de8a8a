#pragma once

#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <map>

class QVariantAnimation;

// The cross-fade logic of OrvexFadeIndexedStack: which children are drawn (the
// visible layers), how opaque each one is, in which order they are drawn and which
// one is current. One animation (0..1, page curve per layer) drives every fade; a new
// index in the middle of a fade continues from the opacities reached so far.
//
// The per-child lists (opacities, shown, zOrders) are indexed by child index and
// notify on change, so QML layers bind to them directly.
class OrvexFadeStackController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT

    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(int duration READ duration WRITE setDuration NOTIFY durationChanged)
    Q_PROPERTY(int effectiveDuration READ effectiveDuration NOTIFY durationChanged)
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY layersChanged)
    Q_PROPERTY(QList<int> visibleLayers READ visibleLayers NOTIFY layersChanged)
    Q_PROPERTY(QList<int> drawingOrder READ drawingOrder NOTIFY layersChanged)
    Q_PROPERTY(QList<int> zOrders READ zOrders NOTIFY layersChanged)
    Q_PROPERTY(QList<bool> shown READ shown NOTIFY layersChanged)
    Q_PROPERTY(QList<qreal> opacities READ opacities NOTIFY opacitiesChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY opacitiesChanged)
    Q_PROPERTY(bool fading READ fading NOTIFY fadingChanged)

public:
    static constexpr int kDefaultDurationMs = 250;

    explicit OrvexFadeStackController(QObject *parent = nullptr);
    ~OrvexFadeStackController() override;

    // QML creation: the first index is taken as the starting child, not as a change.
    void classBegin() override;
    void componentComplete() override;

    int count() const { return count_; }
    void setCount(int count);

    // The child to show; a change fades to it (or switches at once when the
    // effective duration is zero).
    int index() const { return index_; }
    void setIndex(int index);

    // The requested fade length; the one used is OrvexPageMotion::durationOf(duration).
    int duration() const { return duration_; }
    void setDuration(int durationMs);
    int effectiveDuration() const;

    int currentIndex() const { return currentIndex_; }
    QList<int> visibleLayers() const { return visible_; }
    // Child indices from bottom to top: children that are not drawn in child order,
    // then the visible layers other than the current one in visible order, then the
    // current one.
    QList<int> drawingOrder() const;
    // For each child index, its position in drawingOrder (usable as z).
    QList<int> zOrders() const;
    QList<bool> shown() const;
    QList<qreal> opacities() const;
    qreal progress() const { return value_; }
    bool fading() const;

    Q_INVOKABLE qreal opacityAt(int child) const;
    Q_INVOKABLE bool isVisibleLayer(int child) const { return visible_.contains(child); }
    Q_INVOKABLE bool isCurrent(int child) const { return child == currentIndex_; }

    // Moves a running fade to the given progress (0..1); 1 completes it. Lets tests
    // and tools drive the fade without waiting for the clock.
    Q_INVOKABLE void seek(qreal progress);

Q_SIGNALS:
    void countChanged();
    void indexChanged();
    void durationChanged();
    void layersChanged();
    void opacitiesChanged();
    void fadingChanged();
    // A change of index has finished: the fade completed, or the switch happened at
    // once because the effective duration is zero.
    void settled();

private:
    // One layer's opacity: from -> to along the page curve as the animation runs.
    struct Fade {
        qreal from = 1.0;
        qreal to = 1.0;
    };

    void applyParameters();
    void retarget(int target);
    void settleOn(int index);
    void onAnimationFinished();
    void onPlatformChanged();
    void stopAnimation();
    qreal sample(int child) const;

    QVariantAnimation *animation_ = nullptr;
    bool complete_ = true;
    bool stopping_ = false;
    int count_ = 0;
    int index_ = 0;
    int duration_ = kDefaultDurationMs;
    int currentIndex_ = 0;
    qreal value_ = 1.0;
    QList<int> visible_;
    std::map<int, Fade> fades_;
};

/*
 * Cross-fades between the children of a stack and reports each child's opacity, drawing position
 * and visibility. A new index starts one animation from 0 to 1; every visible layer has its own
 * start and end opacity and follows that shared progress through the page curve. A switch during a
 * fade starts from the opacities just reached, so layers do not jump. When the animation ends,
 * only the current child stays visible and settled is emitted.
 */
#include "ui/motion/orvex_fade_stack_controller.h"

#include "ui/motion/orvex_page_motion.h"

#include <QEasingCurve>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// A layer whose sample is at or below this has faded out and is no longer drawn.
constexpr qreal kFadedOut = 0.001;

const QEasingCurve &pageCurve()
{
    static const QEasingCurve curve = OrvexPageMotion::pageCurve();
    return curve;
}

} // namespace

OrvexFadeStackController::OrvexFadeStackController(QObject *parent)
    : QObject(parent), animation_(new QVariantAnimation(this))
{
    // The animation keeps its default linear easing, because sample applies the page curve; easing
    // here too would apply a curve twice.
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    animation_->setDuration(effectiveDuration());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        value_ = std::clamp(value.toReal(), 0.0, 1.0);
        Q_EMIT opacitiesChanged();
    });
    connect(animation_, &QVariantAnimation::finished, this, &OrvexFadeStackController::onAnimationFinished);
    connect(OrvexPageMotion::instance(), &OrvexPageMotion::changed, this, &OrvexFadeStackController::onPlatformChanged);
    settleOn(index_);
}

OrvexFadeStackController::~OrvexFadeStackController() { stopAnimation(); }

// Until componentComplete, the index and duration setters only store and announce their values, so
// initial bindings start no fade; the controller then settles directly on the final index.
void OrvexFadeStackController::classBegin() { complete_ = false; }

void OrvexFadeStackController::componentComplete()
{
    complete_ = true;
    animation_->setDuration(effectiveDuration());
    settleOn(index_);
}

void OrvexFadeStackController::setCount(int count)
{
    count = std::max(0, count);
    if (count == count_)
        return;
    count_ = count;
    Q_EMIT countChanged();
    Q_EMIT layersChanged();
    Q_EMIT opacitiesChanged();
}

void OrvexFadeStackController::setIndex(int index)
{
    if (index == index_)
        return;
    index_ = index;
    Q_EMIT indexChanged();
    if (complete_)
        applyParameters();
}

void OrvexFadeStackController::setDuration(int durationMs)
{
    durationMs = std::max(0, durationMs);
    if (durationMs == duration_)
        return;
    duration_ = durationMs;
    Q_EMIT durationChanged();
    if (complete_)
        applyParameters();
}

int OrvexFadeStackController::effectiveDuration() const { return OrvexPageMotion::durationOf(duration_); }

bool OrvexFadeStackController::fading() const { return animation_->state() == QAbstractAnimation::Running; }

// At rest on one child: the start state, and a switch without a fade.
void OrvexFadeStackController::settleOn(int index)
{
    stopAnimation();
    currentIndex_ = index;
    visible_ = {index};
    fades_ = {{index, Fade{}}};
    value_ = 1.0;
    Q_EMIT layersChanged();
    Q_EMIT opacitiesChanged();
    Q_EMIT fadingChanged();
}

void OrvexFadeStackController::applyParameters()
{
    animation_->setDuration(effectiveDuration());
    // A change of duration alone ends here, without a switch.
    if (index_ == currentIndex_)
        return;
    if (effectiveDuration() == 0) {
        settleOn(index_);
        // A switch without a fade has finished as soon as it happened; owners that
        // release the outgoing child on settle must hear of it too.
        Q_EMIT settled();
    } else {
        retarget(index_);
    }
}

qreal OrvexFadeStackController::sample(int child) const
{
    const auto it = fades_.find(child);
    if (it == fades_.end())
        return 0.0;
    const Fade &fade = it->second;
    const qreal eased = pageCurve().valueForProgress(value_);
    // At an eased progress of 0.25, a layer going from 0.6 to 0 stands at 0.45. The clamp keeps
    // the opacity valid if the curve overshoots.
    return std::clamp(fade.from + (fade.to - fade.from) * eased, 0.0, 1.0);
}

void OrvexFadeStackController::retarget(int target)
{
    // Sampled before anything else changes, since the samples depend on value_ and fades_, both
    // replaced below.
    std::map<int, qreal> samples;
    for (int layer : visible_)
        samples[layer] = sample(layer);
    // Adds 0 only for a target that was not visible; one still fading out keeps its sample and
    // rises from there.
    samples.try_emplace(target, 0.0);

    stopAnimation();
    currentIndex_ = target;

    // If layers 0 and 1 stand at 0.7 and 0.3 when 2 becomes the target, the list is 0, 1, 2: the
    // old two fade from those values to 0 while 2 rises from 0.
    QList<int> layers;
    for (int layer : visible_) {
        if (layer != target && samples[layer] > kFadedOut)
            layers.append(layer);
    }
    layers.append(target);

    fades_.clear();
    for (int layer : layers)
        fades_[layer] = Fade{samples[layer], layer == target ? 1.0 : 0.0};
    visible_ = layers;
    value_ = 0.0;

    animation_->start();
    Q_EMIT layersChanged();
    Q_EMIT opacitiesChanged();
    Q_EMIT fadingChanged();
}

void OrvexFadeStackController::onAnimationFinished()
{
    // stopping_ is set while stopAnimation runs, so an interrupted fade is not reported as
    // settled.
    if (stopping_)
        return;
    value_ = 1.0;
    if (visible_.size() > 1) {
        visible_ = {currentIndex_};
        fades_ = {{currentIndex_, Fade{}}};
        Q_EMIT layersChanged();
    }
    Q_EMIT opacitiesChanged();
    Q_EMIT fadingChanged();
    Q_EMIT settled();
}

void OrvexFadeStackController::onPlatformChanged()
{
    // The effective duration can change while duration_ stays the same; comparing it avoids a
    // signal when this change did not affect it.
    if (animation_->duration() == effectiveDuration())
        return;
    animation_->setDuration(effectiveDuration());
    Q_EMIT durationChanged();
}

void OrvexFadeStackController::stopAnimation()
{
    if (animation_->state() == QAbstractAnimation::Stopped)
        return;
    stopping_ = true;
    animation_->stop();
    stopping_ = false;
}

void OrvexFadeStackController::seek(qreal progress)
{
    if (!fading())
        return;
    const int duration = animation_->duration();
    // For a duration of 200, progress 0.25 moves the fade to time 50; progress 1 reaches the end
    // and finishes it.
    animation_->setCurrentTime(qRound(std::clamp(progress, 0.0, 1.0) * duration));
}

QList<int> OrvexFadeStackController::drawingOrder() const
{
    // Hidden children come first, then the outgoing layers, then the current child on top. Of four
    // children with 1 and 3 visible and 1 current, the order is 0, 2, 3, 1. Indices outside the
    // count are skipped, as the index may be set before the children exist.
    QList<int> order;
    order.reserve(count_);
    for (int child = 0; child < count_; ++child) {
        if (!visible_.contains(child))
            order.append(child);
    }
    for (int layer : visible_) {
        if (layer != currentIndex_ && layer >= 0 && layer < count_)
            order.append(layer);
    }
    if (currentIndex_ >= 0 && currentIndex_ < count_)
        order.append(currentIndex_);
    return order;
}

QList<int> OrvexFadeStackController::zOrders() const
{
    const QList<int> order = drawingOrder();
    QList<int> z(count_, 0);
    // Inverts the order into one position per child: 0, 2, 3, 1 becomes 0, 3, 1, 2.
    for (int position = 0; position < order.size(); ++position)
        z[order[position]] = position;
    return z;
}

QList<bool> OrvexFadeStackController::shown() const
{
    QList<bool> result(count_, false);
    for (int layer : visible_) {
        if (layer >= 0 && layer < count_)
            result[layer] = true;
    }
    return result;
}

QList<qreal> OrvexFadeStackController::opacities() const
{
    QList<qreal> result(count_, 0.0);
    for (int child = 0; child < count_; ++child)
        result[child] = opacityAt(child);
    return result;
}

qreal OrvexFadeStackController::opacityAt(int child) const { return sample(child); }

/*
 * Feeds a view's inputs to its effect as direct property writes. Setters store a value and go
 * through inputChanged(), while clock ticks go through setTime(); both end in write(), which
 * rebuilds and sends the full set of vectors. write() does nothing until componentComplete() has
 * run and an effect is set, so properties may be assigned in any order during creation.
 */
#include "ui/strands/orvex_strands_frame.h"

#include "ui/strands/orvex_strands.h"

#include <QQuickItem>

OrvexStrandsFrame::OrvexStrandsFrame(QObject *parent)
    : QObject(parent), time_(OrvexStrandsEngine::instance()->now())
{
    // running has no field of its own but is read from the clock's state, so its change signal
    // follows that state.
    connect(&clock_, &QAbstractAnimation::stateChanged, this, &OrvexStrandsFrame::runningChanged);
}

OrvexStrandsFrame::~OrvexStrandsFrame()
{
    // A running clock reports its stop while it is destroyed, after this object's part.
    disconnect(&clock_, nullptr, this, nullptr);
}

void OrvexStrandsFrame::Clock::updateCurrentTime(int)
{
    // The animation's own time is ignored: the shared clock keeps going while this view is
    // stopped, so a restarted view rejoins the others in phase.
    frame_->setTime(OrvexStrandsEngine::instance()->now());
}

void OrvexStrandsFrame::setEffect(QQuickItem *effect)
{
    if (effect_ == effect)
        return;
    // Without this, size changes of the old effect would still trigger writes to the new one.
    if (effect_)
        disconnect(effect_, nullptr, this, nullptr);
    effect_ = effect;
    vectors_.clear();
    if (effect) {
        const QMetaObject *meta = effect->metaObject();
        // Looking the properties up once spares each frame a search by name. A name the effect
        // lacks still adds an invalid entry, so vectors_[i] always stands for "u" plus i.
        for (int i = 0; i < OrvexStrandsInputs::kVectorCount; ++i)
            vectors_.append(meta->property(meta->indexOfProperty(QByteArray("u" + QByteArray::number(i)))));
        connect(effect, &QQuickItem::widthChanged, this, &OrvexStrandsFrame::write);
        connect(effect, &QQuickItem::heightChanged, this, &OrvexStrandsFrame::write);
    }
    inputChanged();
}

void OrvexStrandsFrame::setRunning(bool running)
{
    if (running)
        clock_.start();
    else
        clock_.stop();
}

void OrvexStrandsFrame::setTime(double time)
{
    if (time == time_)
        return;
    time_ = time;
    // Calls write() directly, so a tick does not also announce inputsChanged for inputs that
    // stayed the same.
    write();
    Q_EMIT timeChanged();
}

void OrvexStrandsFrame::setIntegerParameter(int value)
{
    if (value == integerParameter_)
        return;
    integerParameter_ = value;
    inputChanged();
}

void OrvexStrandsFrame::setColors(const QVariantList &colors)
{
    if (colors == colorValues_)
        return;
    // The raw list is kept for comparing and reading back; the converted one saves write() from
    // unpacking variants on every frame.
    colorValues_ = colors;
    colours_ = OrvexStrandsInputs::coloursOf(colors);
    inputChanged();
}

void OrvexStrandsFrame::setShape(const QVariantList &shape)
{
    if (shape == shapeValues_)
        return;
    shapeValues_ = shape;
    shapeNumbers_ = OrvexStrandsInputs::numbersOf(shape);
    inputChanged();
}

void OrvexStrandsFrame::setDark(bool dark)
{
    if (dark == dark_)
        return;
    dark_ = dark;
    inputChanged();
}

void OrvexStrandsFrame::componentComplete()
{
    complete_ = true;
    write();
}

void OrvexStrandsFrame::inputChanged()
{
    write();
    Q_EMIT inputsChanged();
}

void OrvexStrandsFrame::write()
{
    if (!complete_ || !effect_)
        return;
    const QVariantList packed = OrvexStrandsInputs::pack(OrvexStrandsInputs::build(
        effect_->width(), effect_->height(), time_, integerParameter_, colours_, shapeNumbers_, dark_));
    for (qsizetype i = 0; i < vectors_.size() && i < packed.size(); ++i)
        vectors_[i].write(effect_, packed[i]);
}

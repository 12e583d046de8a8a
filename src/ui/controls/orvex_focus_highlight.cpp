#include "ui/controls/orvex_focus_highlight.h"

#include "common/qml_singleton.h"

#include <QCoreApplication>
#include <QEvent>
#include <QInputDevice>
#include <QPointerEvent>
#include <QPointingDevice>

namespace {

bool isTouchLike(const QPointingDevice *device)
{
    if (!device)
        return false;
    switch (device->type()) {
    case QInputDevice::DeviceType::TouchScreen:
    case QInputDevice::DeviceType::Stylus:
    case QInputDevice::DeviceType::Airbrush:
        return true;
    default:
        return false;
    }
}

} // namespace

OrvexFocusHighlight::OrvexFocusHighlight(QObject *parent) : QObject(parent)
{
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    active_ = false;
#endif
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

OrvexFocusHighlight *OrvexFocusHighlight::instance()
{
    static auto *tracker = new OrvexFocusHighlight();
    return tracker;
}

OrvexFocusHighlight *OrvexFocusHighlight::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

bool OrvexFocusHighlight::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        setActive(true);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
    case QEvent::TabletPress:
        // A mouse press synthesised from touch carries the touch screen as its device.
        setActive(!isTouchLike(static_cast<QPointerEvent *>(event)->pointingDevice()));
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void OrvexFocusHighlight::setActive(bool value)
{
    if (active_ == value)
        return;
    active_ = value;
    Q_EMIT activeChanged();
}

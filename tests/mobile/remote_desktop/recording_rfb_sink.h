#pragma once

#include "workbench/remote_desktop/rfb_input_sink.h"
#include "workbench/remote_desktop/rfb_keysyms.h"

#include <QObject>
#include <QString>
#include <QStringList>

// Stands in for the RFB client: records every event as the client would put it on the
// wire, one line each ("pointer 400,640 mask 1", "key 0xffe3 down"). A wheel step is
// the press and the release the client sends; text is typed keysym by keysym.
class RecordingRfbSink : public QObject, public RfbInputSink {
    Q_OBJECT
public:
    explicit RecordingRfbSink(QSize screen = QSize(1920, 1080)) : screen_(screen) {}

    bool acceptsInput() const override { return connected; }
    QSize screenSize() const override { return screen_; }
    void sendPointer(int x, int y, int buttonMask) override
    {
        events << QStringLiteral("pointer %1,%2 mask %3").arg(x).arg(y).arg(buttonMask);
        heldMask_ = buttonMask;
    }
    void sendScroll(int x, int y, bool up) override
    {
        const int wheel = up ? 8 : 16;
        sendPointer(x, y, heldMask_ | wheel);
        sendPointer(x, y, heldMask_ & ~wheel);
    }
    void sendKey(quint32 keysym, bool down) override
    {
        events << QStringLiteral("key 0x%1 %2").arg(keysym, 0, 16).arg(down ? QStringLiteral("down") : QStringLiteral("up"));
    }
    void sendText(const QString &text) override
    {
        for (const quint32 keysym : rfbKeysymsForText(text)) {
            sendKey(keysym, true);
            sendKey(keysym, false);
        }
    }

    void setScreen(QSize screen) { screen_ = screen; }
    // Takes the events recorded so far.
    QStringList take()
    {
        const QStringList taken = events;
        events.clear();
        return taken;
    }

    QStringList events;
    bool connected = true;

private:
    QSize screen_;
    int heldMask_ = 0;
};

inline QString pointerEvent(int x, int y, int mask) { return QStringLiteral("pointer %1,%2 mask %3").arg(x).arg(y).arg(mask); }
inline QString keyEvent(quint32 keysym, bool down)
{
    return QStringLiteral("key 0x%1 %2").arg(keysym, 0, 16).arg(down ? QStringLiteral("down") : QStringLiteral("up"));
}

#pragma once

#include <QSize>
#include <QString>

// Where the desktop views send what the user does: the RFB client, or a recording
// stand-in in tests. Pointer buttons are RFB mask bits (1 left, 2 middle, 4 right,
// 8 wheel up, 16 wheel down); keys are X keysyms.
class RfbInputSink {
public:
    virtual ~RfbInputSink() = default;

    // Whether events sent now reach the remote desktop (the client drops them otherwise).
    virtual bool acceptsInput() const = 0;
    // The remote screen's size; empty before it is known.
    virtual QSize screenSize() const = 0;
    virtual void sendPointer(int x, int y, int buttonMask) = 0;
    virtual void sendScroll(int x, int y, bool up) = 0;
    virtual void sendKey(quint32 keysym, bool down) = 0;
    virtual void sendText(const QString &text) = 0;
};

#pragma once

#include <QObject>

#include <functional>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class RfbInputSink;

// What the phone's keyboard row sends to the remote desktop: the one-shot Ctrl, Alt
// and Shift latches, and the key and text sequences they wrap. A latch applies to the
// next key or text and is released after it; latching alone sends nothing. While the
// client does not take input nothing goes out, and the latches are cleared all the same.
class MobileRemoteKeySender : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The RFB client (or any object that is an RfbInputSink).
    Q_PROPERTY(QObject *client READ client WRITE setClient NOTIFY clientChanged)
    Q_PROPERTY(bool ctrl READ ctrl NOTIFY latchesChanged)
    Q_PROPERTY(bool alt READ alt NOTIFY latchesChanged)
    Q_PROPERTY(bool shift READ shift NOTIFY latchesChanged)

public:
    enum Latch { Ctrl, Alt, Shift };
    Q_ENUM(Latch)

    // The X keysyms of the row's keys.
    enum Keysym : quint32 {
        ControlL = 0xFFE3,
        AltL = 0xFFE9,
        ShiftL = 0xFFE1,
        Escape = 0xFF1B,
        Tab = 0xFF09,
        Return = 0xFF0D,
        BackSpace = 0xFF08,
    };
    Q_ENUM(Keysym)

    explicit MobileRemoteKeySender(QObject *parent = nullptr) : QObject(parent) {}

    QObject *client() const { return client_; }
    void setClient(QObject *client);

    bool ctrl() const { return ctrl_; }
    bool alt() const { return alt_; }
    bool shift() const { return shift_; }

    Q_INVOKABLE void toggleLatch(Latch latch);
    // The key pressed and released inside the latched modifiers.
    Q_INVOKABLE void pressKey(quint32 keysym);
    // Types the text inside the latched modifiers. False for an empty text, which sends
    // nothing and keeps the latches; true once the text is taken (the field empties).
    Q_INVOKABLE bool sendText(const QString &text);

Q_SIGNALS:
    void clientChanged();
    void latchesChanged();

private:
    RfbInputSink *sink() const;
    void sendWrapped(const std::function<void(RfbInputSink &)> &send);
    void clearLatches();

    QPointer<QObject> client_;
    bool ctrl_ = false;
    bool alt_ = false;
    bool shift_ = false;
};

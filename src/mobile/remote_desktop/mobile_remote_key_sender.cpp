/*
 * Turns taps on the phone's key row into key events for a remote desktop. Latches only set flags;
 * pressKey and sendText both go through sendWrapped, which presses the latched modifiers, sends
 * the payload, releases them and clears the flags.
 */
#include "mobile/remote_desktop/mobile_remote_key_sender.h"

#include "workbench/remote_desktop/rfb_input_sink.h"

#include <QList>

void MobileRemoteKeySender::setClient(QObject *client)
{
    if (client_ == client)
        return;
    client_ = client;
    Q_EMIT clientChanged();
}

// The client is stored as a plain QObject, so the input interface is looked up at run time; a
// destroyed or unsuitable client gives null.
RfbInputSink *MobileRemoteKeySender::sink() const { return dynamic_cast<RfbInputSink *>(client_.data()); }

void MobileRemoteKeySender::toggleLatch(Latch latch)
{
    bool &flag = latch == Ctrl ? ctrl_ : latch == Alt ? alt_ : shift_;
    flag = !flag;
    Q_EMIT latchesChanged();
}

void MobileRemoteKeySender::sendWrapped(const std::function<void(RfbInputSink &)> &send)
{
    RfbInputSink *target = sink();
    if (target && target->acceptsInput()) {
        QList<quint32> modifiers;
        if (ctrl_)
            modifiers.append(ControlL);
        if (alt_)
            modifiers.append(AltL);
        if (shift_)
            modifiers.append(ShiftL);
        // Modifiers go down before the payload and come up in reverse: with Ctrl and Shift
        // latched, Tab is sent as Ctrl down, Shift down, Tab down, Tab up, Shift up, Ctrl up.
        for (const quint32 modifier : modifiers)
            target->sendKey(modifier, true);
        send(*target);
        for (auto it = modifiers.crbegin(); it != modifiers.crend(); ++it)
            target->sendKey(*it, false);
    }
    clearLatches();
}

void MobileRemoteKeySender::clearLatches()
{
    if (!ctrl_ && !alt_ && !shift_)
        return;
    ctrl_ = alt_ = shift_ = false;
    Q_EMIT latchesChanged();
}

void MobileRemoteKeySender::pressKey(quint32 keysym)
{
    sendWrapped([keysym](RfbInputSink &target) {
        target.sendKey(keysym, true);
        target.sendKey(keysym, false);
    });
}

bool MobileRemoteKeySender::sendText(const QString &text)
{
    if (text.isEmpty())
        return false;
    sendWrapped([&text](RfbInputSink &target) { target.sendText(text); });
    return true;
}

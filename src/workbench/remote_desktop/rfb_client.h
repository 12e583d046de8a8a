#pragma once

#include "workbench/remote_desktop/rfb_connection_state.h"
#include "workbench/remote_desktop/rfb_framebuffer.h"
#include "workbench/remote_desktop/rfb_input_sink.h"

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QSslSocket;
class SocketReader;

// The viewer side of RFB (RFC 6143) for one connection attempt to a VNC server behind
// a local port (the remote desktop's SSH tunnel on 127.0.0.1). It speaks 3.3 or 3.8,
// authenticates with None, VNC authentication or VeNCrypt Plain (in the clear or over
// TLS), asks for 32-bit true colour in Raw, CopyRect and DesktopSize, keeps the remote
// screen and turns every finished update into a picture (`frame`). Listeners hear of
// every change through `changed`. A new attempt uses a new client.
//
// The object must not be deleted from inside one of its own notifications; use
// deleteLater(). dispose() (also run by the destructor) silences it for good.
class RfbClient : public QObject, public RfbInputSink {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The remote desktop session makes its RFB clients.")
    Q_PROPERTY(RfbConnectionState::Value state READ state NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(int framebufferWidth READ framebufferWidth NOTIFY changed)
    Q_PROPERTY(int framebufferHeight READ framebufferHeight NOTIFY changed)
    Q_PROPERTY(bool hasFrame READ hasFrame NOTIFY changed)
    Q_PROPERTY(int port READ port CONSTANT)

public:
    RfbClient(QString password, int port, QObject *parent = nullptr);
    ~RfbClient() override;

    // Why a server was refused when its certificate is not trusted, or its screen is
    // larger than the client can hold.
    static QString untrustedCertificateMessage();
    static QString screenTooLargeMessage(int width, int height);

    // Connects to 127.0.0.1 at the port and runs the handshake. Completes when the
    // handshake has ended, never with an error: a failure shows in `state` and
    // `errorMessage`. Once connected, the client receives updates on its own.
    QCoro::Task<> connect();

    // A pointer event at (x, y) on the remote screen (clamped to it) with the buttons
    // of `buttonMask` held: 1 left, 2 middle, 4 right, 8 wheel up, 16 wheel down.
    Q_INVOKABLE void sendPointer(int x, int y, int buttonMask) override;
    // A key press or release of an X keysym; 0 sends nothing.
    Q_INVOKABLE void sendKey(quint32 keysym, bool down) override;
    // One wheel step at (x, y), the buttons held so far staying held.
    Q_INVOKABLE void sendScroll(int x, int y, bool up) override;
    // Types `text` as key presses and releases (rfbKeysymsForText).
    Q_INVOKABLE void sendText(const QString &text) override;
    // Closes the connection and drops the picture; no listener is called after it.
    Q_INVOKABLE void dispose();

    RfbConnectionState::Value state() const { return state_; }
    QString errorMessage() const { return errorMessage_; }
    int framebufferWidth() const { return framebufferWidth_; }
    int framebufferHeight() const { return framebufferHeight_; }
    bool acceptsInput() const override { return state_ == RfbConnectionState::Connected && !disposed_; }
    QSize screenSize() const override { return QSize(framebufferWidth_, framebufferHeight_); }
    int port() const { return port_; }
    // The latest complete update, or a null image before the first.
    QImage frame() const { return frame_; }
    bool hasFrame() const { return !frame_.isNull(); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> handshake();
    QCoro::Task<std::optional<quint32>> negotiateVeNCrypt();
    QCoro::Task<> upgradeToTls();
    QCoro::Task<QString> readReason();
    QCoro::Task<quint8> readU8();
    QCoro::Task<quint32> readU32();
    QCoro::Task<> messageLoop();
    QCoro::Task<> readFramebufferUpdate();
    QCoro::Task<> applyRaw(int x, int y, int width, int height);
    QCoro::Task<> readPixels(uchar *destination, qint64 pixelCount);
    void resizeScreen(int width, int height);
    void present();
    void fail(const QString &message);
    void notify();
    void send(const QByteArray &message);
    void sendPlainCredentials();
    QString connectionFailedMessage() const;

    QString password_;
    int port_;
    RfbConnectionState::Value state_ = RfbConnectionState::Connecting;
    QString errorMessage_;
    QSslSocket *socket_ = nullptr;
    std::unique_ptr<SocketReader> reader_;
    int framebufferWidth_ = 0;
    int framebufferHeight_ = 0;
    RfbFramebuffer framebuffer_;
    QImage frame_;
    int lastButtonMask_ = 0;
    bool started_ = false;
    bool disposed_ = false;
};

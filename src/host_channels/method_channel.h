#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <qcoro/qcorotask.h>

#include <functional>

// Named method channels between the application and its host program. A call has a
// method name and arguments (null, booleans, integers, strings, lists, string-keyed
// maps) and is answered with a value, an error, or "not implemented". A channel with
// no handler installed answers MissingHandler.
//
// Calls go both ways. The host serves the channels the application calls
// (setHandler / invoke); the application serves calls that the host side makes to it
// (setApplicationHandler / invokeApplication), such as a native tab bar reporting a tap.
struct MethodCallError {
    QString code;
    QString message;
    QVariant details;
};

struct MethodCallResult {
    enum class Kind { Value, Error, NotImplemented, MissingHandler };

    Kind kind = Kind::Value;
    QVariant value;
    MethodCallError error;

    static MethodCallResult success(QVariant value = {}) { return {Kind::Value, std::move(value), {}}; }
    static MethodCallResult failure(MethodCallError error) { return {Kind::Error, {}, std::move(error)}; }
    static MethodCallResult notImplemented() { return {Kind::NotImplemented, {}, {}}; }
    static MethodCallResult missingHandler() { return {Kind::MissingHandler, {}, {}}; }

    bool isValue() const { return kind == Kind::Value; }
};

class MethodChannelRegistry {
public:
    using Handler = std::function<QCoro::Task<MethodCallResult>(const QString &method, const QVariant &arguments)>;

    void setHandler(const QString &channel, Handler handler);

    QCoro::Task<MethodCallResult> invoke(const QString &channel, const QString &method,
                                         const QVariant &arguments = {}) const;

    // The application's side of a channel: one handler per channel, the latest one
    // installed. The answer identifies the installation, so an owner that goes later
    // removes only its own handler, never one installed after it.
    quint64 setApplicationHandler(const QString &channel, Handler handler);
    void removeApplicationHandler(const QString &channel, quint64 installation);
    bool hasApplicationHandler(const QString &channel) const { return applicationHandlers_.contains(channel); }

    // A call from the host side to the application.
    QCoro::Task<MethodCallResult> invokeApplication(const QString &channel, const QString &method,
                                                    const QVariant &arguments = {}) const;

private:
    struct ApplicationHandler {
        quint64 installation = 0;
        Handler handler;
    };

    QHash<QString, Handler> handlers_;
    QHash<QString, ApplicationHandler> applicationHandlers_;
    quint64 nextInstallation_ = 1;
};

// Channel names shared by the host and the application.
namespace OrvexChannels {
inline const QString window = QStringLiteral("orvexdeck/window");
inline const QString wifi = QStringLiteral("orvexdeck/wifi");
inline const QString nativeShell = QStringLiteral("orvexdeck/native_shell");
inline const QString mobileNetwork = QStringLiteral("orvexdeck/mobile_network");
} // namespace OrvexChannels

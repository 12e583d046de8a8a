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

private:
    QHash<QString, Handler> handlers_;
};

// Channel names shared by the host and the application.
namespace OrvexChannels {
inline const QString window = QStringLiteral("orvexdeck/window");
inline const QString wifi = QStringLiteral("orvexdeck/wifi");
} // namespace OrvexChannels

#pragma once

#include "mobile/dialogs/mobile_sheet_action.h"
#include "ui/modal/orvex_modal_route.h"

#include <QJSValue>
#include <QObject>
#include <QQuickItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <optional>

class QJSEngine;
class QQmlComponent;
class QQmlEngine;

// The phone's iOS-look choice sheet, alert and one-line prompt. While the native shell
// is active each asks it first (MobileNativeDialogs); otherwise, or when it gives no
// usable answer, an in-app view opens on OrvexModalHost. `context` is the calling view:
// once it is gone (or hidden) the dialog gives nothing, and a choice made in an in-app
// view that outlived it is dropped. Sheets and alerts give the chosen action's value,
// an invalid QVariant when cancelled.
QCoro::Task<QVariant> showMobileActionSheet(QQuickItem *context, QString title, QList<MobileSheetAction> actions,
                                            std::optional<QString> message = std::nullopt);
QCoro::Task<QVariant> showMobileAlert(QQuickItem *context, QString title, QString message, QString cancelLabel,
                                      QList<MobileSheetAction> actions);

struct MobileTextPromptOptions {
    std::optional<QString> initialText;
    bool obscureText = false;
    QString fieldKey = QStringLiteral("mobile-text-prompt-field");
    QString confirmKey = QStringLiteral("mobile-text-prompt-confirm");
};
// The entered text exactly as typed (possibly empty), or none when cancelled.
QCoro::Task<std::optional<QString>> showMobileTextPrompt(QQuickItem *context, QString title, QString placeholder,
                                                         QString confirmLabel, MobileTextPromptOptions options = {});

// A dialog opened from a view: it finishes once with the dialog's result (undefined
// when cancelled) and calls the callbacks given to whenFinished.
class MobileDialogRequest : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by MobileDialogs.")
    Q_PROPERTY(bool finished READ isFinished NOTIFY finishedChanged)

public:
    using QObject::QObject;
    bool isFinished() const { return finished_; }
    QVariant result() const { return result_; }
    void finish(const QVariant &result);
    Q_INVOKABLE void whenFinished(const QJSValue &callback);

Q_SIGNALS:
    void finishedChanged();

private:
    void call(QJSValue callback) const;

    bool finished_ = false;
    QVariant result_;
    QList<QJSValue> callbacks_;
};

// The three dialogs for views. Actions are plain objects {label, value, destructive,
// isDefault, key}; the prompt's options are {initialText, obscureText, fieldKey,
// confirmKey}.
//   MobileDialogs.showTextPrompt(page, "修改用户名", "用户名", "保存", { initialText: name })
//       .whenFinished(text => { … })
class MobileDialogs : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static MobileDialogs *instance();
    static MobileDialogs *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE MobileDialogRequest *showActionSheet(QQuickItem *context, const QString &title,
                                                     const QVariantList &actions, const QVariant &message = {});
    Q_INVOKABLE MobileDialogRequest *showAlert(QQuickItem *context, const QString &title, const QString &message,
                                               const QString &cancelLabel, const QVariantList &actions);
    Q_INVOKABLE MobileDialogRequest *showTextPrompt(QQuickItem *context, const QString &title,
                                                    const QString &placeholder, const QString &confirmLabel,
                                                    const QVariantMap &options = {});
    // The phone modal sheet (MobileModalSheet) around what `content` makes; options:
    // isIOS, chooser (at most 72 % high), iosRadius (32 unless told), properties (of the content). The content closes
    // the route with its result (OrvexModalRoute.close(value)); a drag down or a tap
    // outside closes it with none. Once the calling view is gone, route.ownerAlive is
    // false and the caller drops the result.
    Q_INVOKABLE OrvexModalRoute *showModalSheet(QQuickItem *context, QQmlComponent *content,
                                                const QVariantMap &options = {});

private:
    explicit MobileDialogs(QObject *parent = nullptr);
};

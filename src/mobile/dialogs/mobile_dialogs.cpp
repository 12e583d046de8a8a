/*
 * Runs the phone's choice sheets, alerts, text prompts and modal sheets. The first three ask the
 * native side and fall back to a QML view on the modal host when it has no usable answer; modal
 * sheets go straight to the host. Coroutines carry the result, and for calls from QML a
 * MobileDialogRequest receives it and passes it to the script callbacks. The calling view is held
 * through a QPointer across each wait, because it may be destroyed meanwhile.
 */
#include "mobile/dialogs/mobile_dialogs.h"

#include "common/qml_singleton.h"
#include "common/signal_await.h"
#include "mobile/dialogs/mobile_native_dialogs.h"
#include "ui/modal/orvex_modal_host.h"

#include <QColor>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>

namespace {

// The dim behind the in-app iOS dialogs (no blur, as the system's own) and the sheets.
const QColor kDialogBarrier = QColor::fromRgba(0x66000000);
// Alpha comes first in these values: 0x66 is 102 of 255, or 40 % black, and 0x52 is 82 of 255,
// about 32 %.
const QColor kSheetBarrier = QColor::fromRgba(0x52000000);

// False once the view is destroyed, hidden (also through a hidden parent) or outside a window. The
// QPointer test must come first, as it guards the two calls after it.
bool isShown(const QPointer<QQuickItem> &context)
{
    return context && context->isVisible() && context->window();
}

// The in-app actions: what the buttons show and the index they close with.
QVariantList viewActions(const QList<MobileSheetAction> &actions)
{
    // The index is the action's place in the list, which actionValue later uses to find the value;
    // the value itself is not given to the view. Keep both on the same unchanged list.
    QVariantList list;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const MobileSheetAction &action = actions.at(i);
        list.append(QVariantMap{{QStringLiteral("label"), action.label},
                                {QStringLiteral("destructive"), action.destructive},
                                {QStringLiteral("isDefault"), action.isDefault},
                                {QStringLiteral("key"), action.key},
                                {QStringLiteral("index"), int(i)}});
    }
    return list;
}

// Opens the view as a route owned by the calling view and gives its result; none when
// the route could not open or the calling view went while it was open.
QCoro::Task<QVariant> openInAppDialog(QPointer<QQuickItem> context, QString viewFile, QVariantMap properties)
{
    OrvexModalHost *host = OrvexModalHost::instance();
    // The component needs the overlay's QML engine. Without an overlay there is nowhere to open,
    // and the result reads as a cancel.
    QQmlEngine *engine = host->overlay() ? qmlEngine(host->overlay()) : nullptr;
    if (!engine)
        co_return QVariant();
    auto *component = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/OrvexDeck/") + viewFile));
    const QVariantMap options{{QStringLiteral("properties"), properties},
                              {QStringLiteral("barrierColor"), kDialogBarrier},
                              {QStringLiteral("owner"), QVariant::fromValue<QObject *>(context.data())}};
    QPointer<OrvexModalRoute> route = host->showOrvexDialog(component, options);
    // The view's component must last as long as the open route, so the route becomes its parent
    // and deletes it. When no route opened, or it has already finished, nothing would take it
    // over, so it is deleted here.
    if (route && !route->isFinished())
        component->setParent(route);
    else
        component->deleteLater();
    // Wait only for a route that is still open: one that finished while opening has already
    // emitted its signal, and waiting for the next could last forever.
    if (route && !route->isFinished())
        co_await nextSignal(route.data(), &OrvexModalRoute::finished);
    // Checked anew after the wait, during which both the route and the calling view may have been
    // destroyed. A result whose view is gone is dropped.
    if (!route || !route->ownerAlive() || !context)
        co_return QVariant();
    co_return route->result();
}

// Turns the index a dialog closed with into the action's value. With three actions, index 2 gives
// the third value, while 3, -1 or no index gives an invalid QVariant, which callers read as
// cancelled.
QVariant actionValue(const QList<MobileSheetAction> &actions, const QVariant &index)
{
    if (!index.isValid() || index.isNull())
        return QVariant();
    const int at = index.toInt();
    return at >= 0 && at < actions.size() ? actions.at(at).value : QVariant();
}

} // namespace

namespace {

// A sheet's or an alert's run: the native answer when there is a usable one, else the
// in-app view (while the caller is shown); either gives the chosen action's value.
QCoro::Task<QVariant> chooseAction(QPointer<QQuickItem> caller, QCoro::Task<MobileNativeAnswer> native,
                                   QList<MobileSheetAction> actions, QString viewFile, QVariantMap properties)
{
    // Cancelled and Chosen both end the run here. Only the remaining kind, no usable answer, goes
    // on to the in-app view, so a user who cancelled natively is not asked a second time.
    const MobileNativeAnswer answer = co_await std::move(native);
    if (answer.kind == MobileNativeAnswer::Kind::Cancelled)
        co_return QVariant();
    if (answer.kind == MobileNativeAnswer::Kind::Chosen)
        co_return actionValue(actions, answer.value);
    // Tested after the native wait and not at the start, since the view may have been hidden or
    // destroyed in between.
    if (!isShown(caller))
        co_return QVariant();
    properties.insert(QStringLiteral("actions"), viewActions(actions));
    auto open = openInAppDialog(caller, std::move(viewFile), std::move(properties));
    const QVariant index = co_await std::move(open);
    co_return actionValue(actions, index);
}

} // namespace

QCoro::Task<QVariant> showMobileActionSheet(QQuickItem *context, QString title, QList<MobileSheetAction> actions,
                                            std::optional<QString> message)
{
    // Taken before the first wait; the raw pointer must not be used after one, as it may dangle by
    // then.
    QPointer<QQuickItem> caller(context);
    auto native = MobileNativeDialogs::actionSheet(title, message, actions);
    // The in-app view gets an empty string for a missing message, while the native side gets null.
    QVariantMap properties{{QStringLiteral("title"), title}, {QStringLiteral("message"), message.value_or(QString())}};
    auto choose = chooseAction(caller, std::move(native), actions, QStringLiteral("MobileActionSheetView.qml"),
                               std::move(properties));
    co_return co_await std::move(choose);
}

QCoro::Task<QVariant> showMobileAlert(QQuickItem *context, QString title, QString message, QString cancelLabel,
                                      QList<MobileSheetAction> actions)
{
    // Works as the action sheet does, with the caller's own cancel label passed to both the native
    // and the in-app form.
    QPointer<QQuickItem> caller(context);
    auto native = MobileNativeDialogs::alert(title, message, cancelLabel, actions);
    QVariantMap properties{{QStringLiteral("title"), title},
                           {QStringLiteral("message"), message},
                           {QStringLiteral("cancelLabel"), cancelLabel}};
    auto choose = chooseAction(caller, std::move(native), actions, QStringLiteral("MobileAlertView.qml"),
                               std::move(properties));
    co_return co_await std::move(choose);
}

QCoro::Task<std::optional<QString>> showMobileTextPrompt(QQuickItem *context, QString title, QString placeholder,
                                                         QString confirmLabel, MobileTextPromptOptions options)
{
    // Doesn't go through chooseAction, because the answer here is the text itself and not an index
    // into a list. The three outcomes are handled in the same order.
    QPointer<QQuickItem> caller(context);
    auto native = MobileNativeDialogs::textPrompt(title, placeholder, options.initialText, options.obscureText,
                                                  confirmLabel);
    const MobileNativeAnswer answer = co_await std::move(native);
    if (answer.kind == MobileNativeAnswer::Kind::Cancelled)
        co_return std::nullopt;
    if (answer.kind == MobileNativeAnswer::Kind::Chosen)
        co_return answer.value.toString();
    if (!isShown(caller))
        co_return std::nullopt;
    // The two keys go only to the in-app view; the native call above does not take them.
    QVariantMap properties{{QStringLiteral("title"), title},
                           {QStringLiteral("placeholder"), placeholder},
                           {QStringLiteral("confirmLabel"), confirmLabel},
                           {QStringLiteral("initialText"), options.initialText.value_or(QString())},
                           {QStringLiteral("obscureText"), options.obscureText},
                           {QStringLiteral("fieldKey"), options.fieldKey},
                           {QStringLiteral("confirmKey"), options.confirmKey}};
    auto open = openInAppDialog(caller, QStringLiteral("MobileTextPromptView.qml"), std::move(properties));
    const QVariant text = co_await std::move(open);
    // Only a missing result means cancelled. An empty string is valid and not null, so it is
    // returned as entered text.
    if (!text.isValid() || text.isNull())
        co_return std::nullopt;
    co_return text.toString();
}

// Only the first call counts; later ones leave the result as it is and call nothing.
void MobileDialogRequest::finish(const QVariant &result)
{
    if (finished_)
        return;
    // Flag and result are set before the signal, so its handlers already see the finished state.
    finished_ = true;
    result_ = result;
    Q_EMIT finishedChanged();
    // The list is emptied before the calls. A callback that calls whenFinished again finds
    // finished_ set and runs at once, so the list being walked does not change.
    const QList<QJSValue> callbacks = std::exchange(callbacks_, {});
    for (const QJSValue &callback : callbacks)
        call(callback);
}

// Before the end, callbacks are kept and later run in the order they were added; after it, they
// run at once within this call. A value that is not a function is ignored.
void MobileDialogRequest::whenFinished(const QJSValue &callback)
{
    if (!callback.isCallable())
        return;
    if (finished_)
        call(callback);
    else
        callbacks_.append(callback);
}

void MobileDialogRequest::call(QJSValue callback) const
{
    // The request has an engine only once it has been exposed to one, so the overlay's engine is
    // the fallback for converting the result. With neither, the callback gets undefined.
    QJSEngine *engine = qjsEngine(this);
    if (!engine && OrvexModalHost::instance()->overlay())
        engine = qmlEngine(OrvexModalHost::instance()->overlay());
    const QJSValue answer = callback.call({engine ? engine->toScriptValue(result_) : QJSValue()});
    // A script error comes back as a value, not as a C++ exception; it is logged and the remaining
    // callbacks still run.
    if (answer.isError())
        qWarning().noquote() << "OrvexDeck: a dialog's finish callback failed:" << answer.toString();
}

namespace {

// Runs the dialog and hands its result to the request (which the engine owns).
QCoro::Task<> runRequest(QPointer<MobileDialogRequest> request, QCoro::Task<QVariant> dialog)
{
    const QVariant result = co_await std::move(dialog);
    // The request may have been deleted during the wait, in which case the result is dropped.
    if (request)
        request->finish(result);
}

// Keeps a cancelled prompt apart from an empty one: none becomes an invalid QVariant, while ""
// stays a valid, empty string.
QCoro::Task<QVariant> promptAsVariant(QCoro::Task<std::optional<QString>> prompt)
{
    const std::optional<QString> text = co_await std::move(prompt);
    co_return text ? QVariant(*text) : QVariant();
}

MobileDialogRequest *startRequest(QCoro::Task<QVariant> dialog)
{
    auto *request = new MobileDialogRequest();
    QQmlEngine::setObjectOwnership(request, QQmlEngine::JavaScriptOwnership);
    // The engine may collect the request while the dialog runs; keep it until it finishes.
    request->setParent(MobileDialogs::instance());
    // Must be connected before runRequest: a dialog that is already done finishes the request
    // inside that call, and a later connection would miss the signal and leave the request
    // parented for good. Clearing the parent hands it back to the script engine's collector.
    QObject::connect(request, &MobileDialogRequest::finishedChanged, request, [request] {
        request->setParent(nullptr);
    });
    // The returned task is dropped on purpose; a QCoro coroutine runs on without it.
    runRequest(request, std::move(dialog));
    return request;
}

} // namespace

MobileDialogs::MobileDialogs(QObject *parent) : QObject(parent) {}

MobileDialogs *MobileDialogs::instance()
{
    // Created on first use and never deleted, so it can be the parent of running requests at any
    // time.
    static auto *dialogs = new MobileDialogs();
    return dialogs;
}

MobileDialogs *MobileDialogs::create(QQmlEngine *, QJSEngine *) { return shareSingletonWithQml(instance()); }

MobileDialogRequest *MobileDialogs::showActionSheet(QQuickItem *context, const QString &title,
                                                    const QVariantList &actions, const QVariant &message)
{
    // A script's undefined or null, or an omitted argument, means no message; an empty string is
    // still passed on as one.
    const std::optional<QString> text = message.isValid() && !message.isNull() ? std::optional(message.toString())
                                                                               : std::nullopt;
    return startRequest(showMobileActionSheet(context, title, MobileSheetAction::listFromVariant(actions), text));
}

MobileDialogRequest *MobileDialogs::showAlert(QQuickItem *context, const QString &title, const QString &message,
                                              const QString &cancelLabel, const QVariantList &actions)
{
    return startRequest(
        showMobileAlert(context, title, message, cancelLabel, MobileSheetAction::listFromVariant(actions)));
}

MobileDialogRequest *MobileDialogs::showTextPrompt(QQuickItem *context, const QString &title,
                                                   const QString &placeholder, const QString &confirmLabel,
                                                   const QVariantMap &options)
{
    MobileTextPromptOptions prompt;
    const QVariant initial = options.value(QStringLiteral("initialText"));
    if (initial.isValid() && !initial.isNull())
        prompt.initialText = initial.toString();
    prompt.obscureText = options.value(QStringLiteral("obscureText")).toBool();
    // The keys are replaced only when given. Reading a missing option would yield an empty string
    // and wipe out the struct's default.
    if (options.contains(QStringLiteral("fieldKey")))
        prompt.fieldKey = options.value(QStringLiteral("fieldKey")).toString();
    if (options.contains(QStringLiteral("confirmKey")))
        prompt.confirmKey = options.value(QStringLiteral("confirmKey")).toString();
    return startRequest(promptAsVariant(showMobileTextPrompt(context, title, placeholder, confirmLabel, prompt)));
}

// Unlike the other dialogs this returns the open route at once and waits for nothing; the caller
// follows the route for the result.
OrvexModalRoute *MobileDialogs::showModalSheet(QQuickItem *context, QQmlComponent *content, const QVariantMap &options)
{
    OrvexModalHost *host = OrvexModalHost::instance();
    QQmlEngine *engine = host->overlay() ? qmlEngine(host->overlay()) : nullptr;
    auto *sheet = engine ? new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/OrvexDeck/MobileModalSheet.qml"))) : nullptr;
    QVariantMap properties{{QStringLiteral("isIOS"), options.value(QStringLiteral("isIOS")).toBool()},
                           {QStringLiteral("chooser"), options.value(QStringLiteral("chooser")).toBool()},
                           {QStringLiteral("contentComponent"), QVariant::fromValue<QObject *>(content)},
                           {QStringLiteral("contentProperties"), options.value(QStringLiteral("properties"))}};
    // Passed only when set, so that otherwise the sheet's own radius applies and not 0.
    if (options.contains(QStringLiteral("iosRadius")))
        properties.insert(QStringLiteral("iosRadius"), options.value(QStringLiteral("iosRadius")).toDouble());
    OrvexModalRoute *route = host->showOrvexDialog(sheet, {{QStringLiteral("properties"), properties},
                                                           {QStringLiteral("barrierColor"), kSheetBarrier},
                                                           {QStringLiteral("owner"), QVariant::fromValue<QObject *>(context)}});
    // Same ownership rule as in openInAppDialog: an open route keeps the component, otherwise it
    // is deleted. Without an engine there is no component to hand over.
    if (sheet) {
        if (route && !route->isFinished())
            sheet->setParent(route);
        else
            sheet->deleteLater();
    }
    return route;
}

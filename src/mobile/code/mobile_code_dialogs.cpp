/*
 * Turns the Code section's questions to the user into awaitable tasks: a dialog or sheet is opened
 * as a modal route, the coroutine sleeps until that route finishes, and the value it closed with
 * becomes a plain answer. The iOS look goes through the phone's shared action sheet, alert and
 * text prompt; the other look loads QML views of this section. Both looks meet in the same answer
 * types, so callers see no difference. The calling view is held by a weak pointer across the
 * waits, and a cancelled, unopened or orphaned dialog ends as no answer or false.
 */
#include "mobile/code/mobile_code_dialogs.h"

#include "common/signal_await.h"
#include "mobile/dialogs/mobile_dialogs.h"
#include "ui/modal/orvex_modal_host.h"

#include <QColor>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

namespace {

// The colour is read as alpha, red, green, blue: alpha 0x52 is 82 of 255, so the barrier is black
// at about 32 percent.
const QColor kCodeDialogBarrier = QColor::fromRgba(0x52000000);

// One of the section's views, made in the modal layer's engine; none without that layer.
QQmlComponent *codeView(const QString &viewFile)
{
    // The component is created without a parent, so whoever calls this must dispose of it; here
    // resultOf does that for both callers. An overlay that belongs to no engine gives null too.
    QQuickItem *overlay = OrvexModalHost::instance()->overlay();
    QQmlEngine *engine = overlay ? qmlEngine(overlay) : nullptr;
    return engine ? new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/OrvexDeck/") + viewFile)) : nullptr;
}

// The value the route closed with; none when it did not open or the caller went. The
// component and the companion go with the route.
QCoro::Task<QVariant> resultOf(QPointer<OrvexModalRoute> route, QPointer<QQuickItem> context, QQmlComponent *component,
                               QObject *companion)
{
    // A route that is already finished would not signal again, so waiting is only for one still
    // open.
    if (route && !route->isFinished()) {
        // Parenting to the route ties both lifetimes to it: the view's component and the companion
        // must last while the sheet shows them, and go when the route is deleted.
        component->setParent(route);
        if (companion)
            companion->setParent(route);
        co_await nextSignal(route.data(), &OrvexModalRoute::finished);
    } else {
        // No route will take them over here, so they are released directly; without this both
        // would leak.
        component->deleteLater();
        if (companion)
            companion->deleteLater();
    }
    // Everything may have changed during the wait, so the weak pointers are tested again before
    // the route is read. A result whose caller has gone is dropped, even if the user did choose
    // something.
    if (!route || !route->ownerAlive() || !context)
        co_return QVariant();
    co_return route->result();
}

// Opens one of the section's Android dialogs as a route owned by the caller and gives the
// value it closed with; none when it could not open or the caller went.
QCoro::Task<QVariant> openCodeDialog(QPointer<QQuickItem> context, QString viewFile, QVariantMap properties)
{
    // A destroyed caller reads as null here, and then no component is made, so the early return
    // below has nothing to free.
    QQmlComponent *component = context ? codeView(viewFile) : nullptr;
    if (!component)
        co_return QVariant();
    // The caller's view goes along as the route's owner, which is what resultOf later asks about
    // through ownerAlive.
    QPointer<OrvexModalRoute> route = OrvexModalHost::instance()->showOrvexDialog(
        component, {{QStringLiteral("properties"), properties},
                    {QStringLiteral("barrierColor"), kCodeDialogBarrier},
                    {QStringLiteral("owner"), QVariant::fromValue<QObject *>(context.data())}});
    auto waiting = resultOf(route, context, component, nullptr);
    co_return co_await waiting;
}

// Tells "no answer" from an answer: an invalid or null variant gives none, while an empty string
// that was really submitted stays a value.
std::optional<QString> textOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

namespace MobileCodeDialogs {

// Takes over the companion on both paths: it is deleted here when there is no component, and
// otherwise handed to resultOf, which parents it to the route or deletes it. The caller must not
// delete it itself.
QCoro::Task<QVariant> showSheet(QQuickItem *context, QString viewFile, QVariantMap options, QObject *companion)
{
    QPointer<QQuickItem> caller(context);
    QPointer<QObject> kept(companion);
    QQmlComponent *component = caller ? codeView(viewFile) : nullptr;
    if (!component) {
        if (kept)
            kept->deleteLater();
        co_return QVariant();
    }
    // If no route comes back, or one that has already finished, resultOf frees the component and
    // the companion, so nothing needs cleaning up here.
    QPointer<OrvexModalRoute> route = MobileDialogs::instance()->showModalSheet(caller, component, options);
    auto waiting = resultOf(route, caller, component, kept);
    co_return co_await waiting;
}

// Both looks give back the value of the chosen row, not its label, so callers branch on values
// that don't change with the wording. The icon is used by the Android rows alone.
QCoro::Task<std::optional<QString>> choose(QQuickItem *context, bool isIOS, QString title,
                                           std::optional<QString> message, QList<Choice> choices)
{
    QPointer<QQuickItem> caller(context);
    if (isIOS) {
        QList<MobileSheetAction> actions;
        // The last field is the action's key, built from the value: "rename" gives
        // "mobile-code-sheet-rename". Values must therefore differ within one list.
        for (const Choice &choice : choices)
            actions.append(MobileSheetAction{choice.label, choice.value, choice.destructive, false,
                                             QStringLiteral("mobile-code-sheet-") + choice.value});
        auto showing = showMobileActionSheet(caller, title, actions, message);
        co_return textOf(co_await showing);
    }
    QVariantList rows;
    for (const Choice &choice : choices)
        rows.append(QVariantMap{{QStringLiteral("label"), choice.label},
                                {QStringLiteral("value"), choice.value},
                                {QStringLiteral("icon"), choice.icon},
                                {QStringLiteral("destructive"), choice.destructive}});
    // The rows sit in a nested "properties" map, apart from the options for the sheet itself.
    auto opening = showSheet(caller, QStringLiteral("MobileCodeChoiceSheet.qml"),
                             {{QStringLiteral("isIOS"), false},
                              {QStringLiteral("chooser"), true},
                              {QStringLiteral("properties"), QVariantMap{{QStringLiteral("rows"), rows}}}});
    co_return textOf(co_await opening);
}

// The confirming action carries the value true. Cancelling, dismissing or losing the view leaves
// an invalid variant, and toBool turns that into false, so a destructive step can't start by
// default.
QCoro::Task<bool> confirm(QQuickItem *context, bool isIOS, QString actionLabel, QString message, QString title)
{
    QPointer<QQuickItem> caller(context);
    if (isIOS) {
        const QList<MobileSheetAction> actions{
            MobileSheetAction{actionLabel, true, true, false, QStringLiteral("mobile-code-confirm-action")}};
        auto showing = showMobileAlert(caller, title, message, QStringLiteral("取消"), actions);
        co_return (co_await showing).toBool();
    }
    // Only the confirming button is listed; the cancel label is passed on the iOS path alone.
    const QVariantList buttons{QVariantMap{{QStringLiteral("label"), actionLabel},
                                           {QStringLiteral("value"), true},
                                           {QStringLiteral("key"), QStringLiteral("mobile-code-confirm-action")},
                                           {QStringLiteral("destructive"), true}}};
    auto opening = openCodeDialog(caller, QStringLiteral("MobileCodeAlertDialog.qml"),
                                  {{QStringLiteral("title"), title}, {QStringLiteral("message"), message},
                                   {QStringLiteral("buttons"), buttons}});
    co_return (co_await opening).toBool();
}

// An empty text that was submitted comes back from the Android dialog as an empty string, not as
// none, so callers check for blank names themselves.
QCoro::Task<std::optional<QString>> promptName(QQuickItem *context, bool isIOS, QString title, QString confirmLabel,
                                               QString hint, QString initialText)
{
    QPointer<QQuickItem> caller(context);
    if (isIOS) {
        MobileTextPromptOptions options;
        options.initialText = initialText;
        options.fieldKey = QStringLiteral("mobile-code-name-field");
        options.confirmKey = QStringLiteral("mobile-code-name-confirm");
        auto prompting = showMobileTextPrompt(caller, title, hint, confirmLabel, options);
        co_return co_await prompting;
    }
    auto opening = openCodeDialog(caller, QStringLiteral("MobileCodeTextPromptDialog.qml"),
                                  {{QStringLiteral("title"), title}, {QStringLiteral("confirmLabel"), confirmLabel},
                                   {QStringLiteral("hint"), hint}, {QStringLiteral("initialText"), initialText}});
    co_return textOf(co_await opening);
}

// Offers replacing only when the existing item is a file, in the message as well as in the
// buttons; for a folder the choice is to keep both or cancel.
QCoro::Task<std::optional<CodeUploadConflictPolicy>> uploadConflict(QQuickItem *context, bool isIOS, QString name,
                                                                    bool existingIsFile)
{
    QPointer<QQuickItem> caller(context);
    const QString title = QStringLiteral("发现同名项目");
    const QString message =
        existingIsFile ? QStringLiteral("设备当前项目中已经有一个名为“") + name +
                             QStringLiteral("”的文件。你可以取消导入、保留两份，或用本机文件替换设备上的文件。")
                       : QStringLiteral("设备当前项目中已经有一个名为“") + name +
                             QStringLiteral("”的文件夹，不能用文件替换它。你可以取消导入，或保留两份。");
    // Both looks fill this with the same two strings, so the mapping to a policy below is written
    // once.
    QVariant answer;
    if (isIOS) {
        QList<MobileSheetAction> actions{MobileSheetAction{QStringLiteral("保留两份"), QStringLiteral("keepBoth"), false,
                                                           true, QStringLiteral("mobile-code-import-keep-both")}};
        if (existingIsFile)
            actions.append(MobileSheetAction{QStringLiteral("替换"), QStringLiteral("replace"), true, false,
                                             QStringLiteral("mobile-code-import-replace")});
        auto showing = showMobileAlert(caller, title, message, QStringLiteral("取消"), actions);
        answer = co_await showing;
    } else {
        QVariantList buttons{QVariantMap{{QStringLiteral("label"), QStringLiteral("保留两份")},
                                         {QStringLiteral("value"), QStringLiteral("keepBoth")},
                                         {QStringLiteral("key"), QStringLiteral("mobile-code-import-keep-both")}}};
        if (existingIsFile)
            buttons.append(QVariantMap{{QStringLiteral("label"), QStringLiteral("替换")},
                                       {QStringLiteral("value"), QStringLiteral("replace")},
                                       {QStringLiteral("key"), QStringLiteral("mobile-code-import-replace")},
                                       {QStringLiteral("destructive"), true}});
        auto opening = openCodeDialog(caller, QStringLiteral("MobileCodeAlertDialog.qml"),
                                      {{QStringLiteral("title"), title}, {QStringLiteral("message"), message},
                                       {QStringLiteral("buttons"), buttons}});
        answer = co_await opening;
    }
    // An empty optional equals neither string, so a cancel falls through both tests to the final
    // none.
    const auto value = textOf(answer);
    if (value == QStringLiteral("keepBoth"))
        co_return CodeUploadConflictPolicy::keepBoth;
    if (value == QStringLiteral("replace"))
        co_return CodeUploadConflictPolicy::replace;
    co_return std::nullopt;
}

} // namespace MobileCodeDialogs

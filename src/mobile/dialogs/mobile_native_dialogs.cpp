/*
 * Puts the phone's dialogs to the native shell over a method channel and sorts its replies into
 * chosen, cancelled or no usable answer. Each dialog builds a map of arguments and sends it
 * through askShell; sheets and alerts go by way of askChoice, which also checks the returned
 * index. A default-made MobileNativeAnswer stands for no usable answer and lets the caller open
 * its own view, so doubtful replies end there and not as a cancel.
 */
#include "mobile/dialogs/mobile_native_dialogs.h"

#include "host_channels/method_channel.h"
#include "mobile/native_shell/mobile_native_shell.h"

namespace {

// Used for sheets and prompts; an alert brings its own label.
const QString kCancelLabel = QStringLiteral("取消");

// Keeps the key in the map with an explicit null, so the shell can tell no text from an empty one.
QVariant textOrNull(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant::fromValue(nullptr);
}

// Neither the value nor the key of an action is sent. The shell replies with a position, so the
// order here must stay that of the caller's list.
QVariantList wireActions(const QList<MobileSheetAction> &actions)
{
    QVariantList list;
    for (const MobileSheetAction &action : actions)
        list.append(QVariantMap{{QStringLiteral("label"), action.label},
                                {QStringLiteral("destructive"), action.destructive},
                                {QStringLiteral("isDefault"), action.isDefault}});
    return list;
}

bool isNull(const QVariant &value) { return !value.isValid() || value.isNull(); }

// Looks at the stored type and not at whether the value converts: a double 1.0, a bool or the
// string "1" would all convert to 1 but are refused.
bool isInteger(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QCoro::Task<MethodCallResult> askShell(QString method, QVariantMap arguments)
{
    // Without a channel registry the call ends at once with a missing-handler result, and nothing
    // is sent.
    MethodChannelRegistry *channels = MobileNativeShell::channels();
    if (!channels)
        co_return MethodCallResult::missingHandler();
    auto call = channels->invoke(OrvexChannels::nativeShell, method, arguments);
    co_return co_await std::move(call);
}

// A sheet's or an alert's answer: an index into the actions, or null for cancel.
QCoro::Task<MobileNativeAnswer> askChoice(QString method, QVariantMap arguments, qsizetype actionCount)
{
    auto ask = askShell(std::move(method), std::move(arguments));
    const MethodCallResult result = co_await std::move(ask);
    // A call that brought back no value, such as one without a handler, is no answer rather than a
    // cancel.
    if (!result.isValue())
        co_return MobileNativeAnswer{};
    // Must come before the integer test, which null would fail; a cancel would then count as no
    // answer and open a second dialog.
    if (isNull(result.value))
        co_return MobileNativeAnswer{MobileNativeAnswer::Kind::Cancelled, {}};
    if (!isInteger(result.value))
        co_return MobileNativeAnswer{};
    // Compared at 64 bits before narrowing to int: 4294967296 would otherwise be cut to 0 and pick
    // the first action. With three actions, only 0 to 2 pass.
    const qlonglong index = result.value.toLongLong();
    if (index < 0 || index >= actionCount)
        co_return MobileNativeAnswer{};
    co_return MobileNativeAnswer{MobileNativeAnswer::Kind::Chosen, QVariant(int(index))};
}

} // namespace

QCoro::Task<MobileNativeAnswer> MobileNativeDialogs::actionSheet(QString title, std::optional<QString> message,
                                                                 QList<MobileSheetAction> actions)
{
    // With no active shell nothing is sent, and the caller goes on to its in-app view.
    if (!nativeShellActive())
        co_return MobileNativeAnswer{};
    QVariantMap arguments{{QStringLiteral("title"), title},
                          {QStringLiteral("message"), textOrNull(message)},
                          {QStringLiteral("cancelLabel"), kCancelLabel},
                          {QStringLiteral("actions"), wireActions(actions)}};
    // The count goes along so that askChoice can refuse an index beyond the list that was sent.
    auto ask = askChoice(QStringLiteral("showActionSheet"), std::move(arguments), actions.size());
    co_return co_await std::move(ask);
}

QCoro::Task<MobileNativeAnswer> MobileNativeDialogs::alert(QString title, QString message, QString cancelLabel,
                                                           QList<MobileSheetAction> actions)
{
    if (!nativeShellActive())
        co_return MobileNativeAnswer{};
    // An alert's message is a plain string, so it is sent as it is, even when empty, and not as
    // null.
    QVariantMap arguments{{QStringLiteral("title"), title},
                          {QStringLiteral("message"), message},
                          {QStringLiteral("cancelLabel"), cancelLabel},
                          {QStringLiteral("actions"), wireActions(actions)}};
    auto ask = askChoice(QStringLiteral("showAlert"), std::move(arguments), actions.size());
    co_return co_await std::move(ask);
}

QCoro::Task<MobileNativeAnswer> MobileNativeDialogs::textPrompt(QString title, QString placeholder,
                                                                std::optional<QString> initialText, bool obscureText,
                                                                QString confirmLabel)
{
    if (!nativeShellActive())
        co_return MobileNativeAnswer{};
    // This prompt takes no message, yet the key is still sent, as null.
    QVariantMap arguments{{QStringLiteral("title"), title},
                          {QStringLiteral("message"), QVariant::fromValue(nullptr)},
                          {QStringLiteral("placeholder"), placeholder},
                          {QStringLiteral("initialText"), textOrNull(initialText)},
                          {QStringLiteral("obscureText"), obscureText},
                          {QStringLiteral("confirmLabel"), confirmLabel},
                          {QStringLiteral("cancelLabel"), kCancelLabel}};
    // Asks the shell directly, since askChoice would refuse a text reply as not being an index.
    auto ask = askShell(QStringLiteral("showTextPrompt"), std::move(arguments));
    const MethodCallResult result = co_await std::move(ask);
    if (!result.isValue())
        co_return MobileNativeAnswer{};
    // Only null is a cancel; an empty string goes on and is returned as chosen text.
    if (isNull(result.value))
        co_return MobileNativeAnswer{MobileNativeAnswer::Kind::Cancelled, {}};
    // The text exactly as the shell gives it; an answer of another kind is no answer.
    if (result.value.typeId() != QMetaType::QString)
        co_return MobileNativeAnswer{};
    co_return MobileNativeAnswer{MobileNativeAnswer::Kind::Chosen, result.value};
}

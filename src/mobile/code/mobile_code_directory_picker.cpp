#include "mobile/code/mobile_code_directory_picker.h"

#include "code/code_workspace_session.h"
#include "common/signal_await.h"
#include "mobile/code/mobile_code_rules.h"
#include "mobile/dialogs/mobile_dialogs.h"
#include "ui/modal/orvex_modal_host.h"

#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

MobileCodeDirectoryPickerSetup::MobileCodeDirectoryPickerSetup(CodeWorkspaceSession *session, QString startPath,
                                                               MobileCodeDirectoryPickerTexts texts, QObject *parent)
    : QObject(parent), session_(session), startPath_(std::move(startPath)), texts_(std::move(texts))
{
}

QObject *MobileCodeDirectoryPickerSetup::session() const { return session_; }

bool MobileCodeDirectoryPickerSetup::allows(const QString &path) const
{
    return !texts_.canSelect || texts_.canSelect(path);
}

double MobileCodeDirectoryPickerSetup::sheetHeight(double screenHeight, double safeAreaPadding, bool isIOS) const
{
    return mobileCodePickerHeight(screenHeight, safeAreaPadding, isIOS);
}

QCoro::Task<std::optional<QString>> showMobileCodeDirectoryPicker(QQuickItem *context, QString initialPath, bool isIOS,
                                                                  CodeWorkspaceSession *session,
                                                                  MobileCodeDirectoryPickerTexts texts)
{
    QPointer<QQuickItem> caller(context);
    QPointer<CodeWorkspaceSession> workspace(session);
    OrvexModalHost *host = OrvexModalHost::instance();
    QQmlEngine *engine = host->overlay() ? qmlEngine(host->overlay()) : nullptr;
    if (!engine || !caller || !workspace)
        co_return std::nullopt;
    const QString start = initialPath.trimmed().isEmpty() ? workspace->rootPath() : initialPath.trimmed();
    auto *setup = new MobileCodeDirectoryPickerSetup(workspace, start, std::move(texts));
    auto *content = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/OrvexDeck/MobileCodeDirectoryPicker.qml")));
    const QVariantMap properties{{QStringLiteral("isIOS"), isIOS},
                                 {QStringLiteral("setup"), QVariant::fromValue<QObject *>(setup)}};
    QPointer<OrvexModalRoute> route = MobileDialogs::instance()->showModalSheet(
        caller, content, {{QStringLiteral("isIOS"), isIOS}, {QStringLiteral("properties"), properties},
                          {QStringLiteral("iosRadius"), 28}});
    if (route && !route->isFinished()) {
        content->setParent(route);
        setup->setParent(route);
        co_await nextSignal(route.data(), &OrvexModalRoute::finished);
    } else {
        content->deleteLater();
        setup->deleteLater();
    }
    if (!route || !route->ownerAlive() || !caller)
        co_return std::nullopt;
    const QVariant result = route->result();
    if (!result.isValid() || result.isNull())
        co_return std::nullopt;
    co_return result.toString();
}

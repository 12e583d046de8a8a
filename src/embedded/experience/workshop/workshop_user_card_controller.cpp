/*
 * Fills the card of one workshop author from two sources. The profile is fetched by load(), which
 * the panel and username setters queue through scheduleLoad(); the works, their number and their
 * likes are computed afresh from the panel's firmware list at each call. Because nothing from that
 * list is stored here, passing the panel's listChanged on as changed is enough to refresh them.
 * Both sources report through the single changed signal.
 */
#include "embedded/experience/workshop/workshop_user_card_controller.h"

#include "auth/client/auth_api.h"
#include "embedded/experience/gallery/embedded_firmware_icon.h"
#include "embedded/experience/workshop/embedded_workshop_panel_controller.h"
#include "embedded/experience/workshop/workshop_gallery_rules.h"

#include <algorithm>

WorkshopUserCardController::WorkshopUserCardController(QObject *parent)
    : QObject(parent)
{
}

WorkshopUserCardController::~WorkshopUserCardController() = default;

void WorkshopUserCardController::setPanel(EmbeddedWorkshopPanelController *panel)
{
    if (panel_ == panel)
        return;
    panel_ = panel;
    if (panel_)
        connect(panel_, &EmbeddedWorkshopPanelController::listChanged, this, &WorkshopUserCardController::changed);
    Q_EMIT changed();
    scheduleLoad();
}

void WorkshopUserCardController::setUsername(const QString &username)
{
    // A null name means "not set yet" and compares equal to an empty one, hence the extra isNull()
    // test: setting "" for the first time must still get through. It is then stored as a non-null
    // empty string, which load() accepts as set.
    if (username_ == username && !username_.isNull())
        return;
    username_ = username.isNull() ? QStringLiteral("") : username;
    Q_EMIT changed();
    scheduleLoad();
}

void WorkshopUserCardController::scheduleLoad()
{
    // Once QML has set both the panel and the name, whatever order it sets them in.
    if (loadScheduled_ || started_)
        return;
    loadScheduled_ = true;
    // Queued rather than called directly, so load() runs from the event loop after the current
    // setters have returned. With this object as context, the call is dropped if the controller is
    // destroyed first.
    QMetaObject::invokeMethod(this, [this] { load(); }, Qt::QueuedConnection);
}

bool WorkshopUserCardController::mine() const
{
    // The empty check keeps a panel without a signed-in user from matching a card whose name is
    // empty.
    return panel_ && !panel_->username().isEmpty() && panel_->username() == username_;
}

QString WorkshopUserCardController::handle() const
{
    return u'@' + username_ + (mine() ? QStringLiteral(" · 这是你") : QString());
}

QString WorkshopUserCardController::initial() const
{
    if (username_.isEmpty())
        return QStringLiteral("?");
    // Converted to UCS-4 first so that a character stored as a surrogate pair is taken whole
    // instead of being cut in half.
    const char32_t first = username_.toUcs4().constFirst();
    return QString::fromUcs4(&first, 1).toUpper();
}

QString WorkshopUserCardController::ageText() const
{
    if (!createdAt_)
        return QStringLiteral("…");
    return accountAgeText(*createdAt_, QDateTime::currentDateTimeUtc());
}

// Counts whole calendar months in UTC and takes one off when the day of the month has not been
// reached. From 2023-01-31 to 2025-04-30 that is 27 - 1 = 26 months, shown as "2 年 2 个月". From
// March 20 to April 1 it is 1 - 1 = 0 months, so the days are shown: "12 天".
QString WorkshopUserCardController::accountAgeText(const QDateTime &createdAt, const QDateTime &now)
{
    const QDate from = createdAt.toUTC().date();
    const QDate to = now.toUTC().date();
    int months = (to.year() - from.year()) * 12 + (to.month() - from.month());
    if (to.day() < from.day())
        --months;
    if (months >= 12) {
        const int years = months / 12;
        const int rest = months % 12;
        return QString::number(years) + QStringLiteral(" 年") + (rest > 0 ? u' ' + QString::number(rest) + QStringLiteral(" 个月") : QString());
    }
    if (months >= 1)
        return QString::number(months) + QStringLiteral(" 个月");
    const qint64 days = from.daysTo(to);
    return days >= 1 ? QString::number(days) + QStringLiteral(" 天") : QStringLiteral("不到 1 天");
}

namespace {

// The one filter behind the rows, the count and the likes, so the three agree for the same list.
// Works not approved are left out even on the user's own card. Newest come first, and the stable
// sort keeps works with equal dates in the panel's order.
QList<WorkshopFirmware> approvedWorksOf(const QList<WorkshopFirmware> &firmwares, const QString &username)
{
    QList<WorkshopFirmware> works;
    for (const WorkshopFirmware &firmware : firmwares)
        if (firmware.username == username && firmware.status == QLatin1String("approved"))
            works.append(firmware);
    std::stable_sort(works.begin(), works.end(),
                     [](const WorkshopFirmware &a, const WorkshopFirmware &b) { return a.createdAt > b.createdAt; });
    return works;
}

} // namespace

QVariantList WorkshopUserCardController::works() const
{
    QVariantList rows;
    if (!panel_)
        return rows;
    for (const WorkshopFirmware &firmware : approvedWorksOf(panel_->firmwares(), username_)) {
        rows.append(QVariantMap{
            {QStringLiteral("id"), firmware.id},
            {QStringLiteral("name"), firmware.name},
            {QStringLiteral("icon"), embeddedFirmwareIcon(firmware.name + u' ' + firmware.description)},
            {QStringLiteral("line"), formatWorkshopDate(firmware.createdAt) + QStringLiteral(" · 下载 ") + QString::number(firmware.downloads)},
            {QStringLiteral("likes"), firmware.likes},
            {QStringLiteral("liked"), firmware.likedByMe},
        });
    }
    return rows;
}

int WorkshopUserCardController::workCount() const
{
    return panel_ ? int(approvedWorksOf(panel_->firmwares(), username_).size()) : 0;
}

qint64 WorkshopUserCardController::likesTotal() const
{
    qint64 total = 0;
    if (panel_)
        for (const WorkshopFirmware &firmware : approvedWorksOf(panel_->firmwares(), username_))
            total += firmware.likes;
    return total;
}

void WorkshopUserCardController::like(const QString &firmwareId)
{
    if (panel_)
        panel_->likeFirmware(firmwareId);
}

// Runs its request at most once per controller. When the public profile cannot be had, the user's
// own card still tries for the avatar through the account; createdAt_ stays empty then, so the age
// line disappears as soon as loading_ is false.
QCoro::Task<> WorkshopUserCardController::load()
{
    if (started_ || !panel_ || username_.isNull())
        co_return;
    // Set before the first suspension, so a second call arriving during the request returns at the
    // top.
    started_ = true;
    AuthApi *account = panel_->authApi();
    const QString token = panel_->token();
    if (!account || token.isEmpty())
        co_return;
    loading_ = true;
    Q_EMIT changed();
    // The controller can be destroyed while the coroutine is suspended. The guard lives in the
    // coroutine frame, and no member may be touched after a co_await until it has been checked.
    QPointer<WorkshopUserCardController> self(this);
    std::optional<PublicProfile> profile;
    try {
        auto asking = account->publicProfile(token, username_);
        profile = co_await std::move(asking);
    } catch (const std::exception &) {
    }
    if (!self)
        co_return;
    // A failed request only leaves profile empty; the fallback sits after the handler because
    // co_await is not allowed inside a catch block.
    if (profile) {
        createdAt_ = profile->createdAt;
        bio_ = profile->bio;
        avatar_ = profile->avatar.value_or(QByteArray());
        loading_ = false;
        Q_EMIT changed();
        co_return;
    }
    if (mine()) {
        std::optional<QByteArray> own;
        try {
            auto fetching = account->getAvatar(token);
            own = co_await std::move(fetching);
        } catch (const std::exception &) {
        }
        if (!self)
            co_return;
        if (own)
            avatar_ = *own;
    }
    loading_ = false;
    Q_EMIT changed();
}

/*
 * Turns firmware records into the texts, pills, order and card sizes that the workshop shows. The
 * functions keep no state and do not call each other, so they can be used alone and in any order.
 * The gallery list is the longest path: it filters by scope and query into a new list, then sorts
 * that, and leaves the caller's list as it was. Unknown ids, chips and statuses are shown as text
 * instead of being dropped.
 */
#include "embedded/experience/workshop/workshop_gallery_rules.h"

#include <algorithm>
#include <cmath>

QString formatWorkshopSize(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    // The unit is chosen before rounding: 1536 bytes are 1.5 and give "2 KB", and 1048575 bytes
    // still give "1024 KB".
    if (bytes < 1024 * 1024)
        return QString::number(std::llround(double(bytes) / 1024.0)) + QStringLiteral(" KB");
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

QString formatWorkshopDate(const QDateTime &time)
{
    // Validity is tested first; a valid time must also lie at least one millisecond after the
    // epoch, so a zero timestamp counts as no date.
    if (!time.isValid() || time.toMSecsSinceEpoch() < 1)
        return QStringLiteral("社区固件");
    // The conversion comes before the day is taken, because near midnight the local day can differ
    // from the UTC one.
    const QDate day = time.toLocalTime().date();
    return QString::number(day.year()) + u'.' + QStringLiteral("%1").arg(day.month(), 2, 10, QLatin1Char('0')) + u'.'
        + QStringLiteral("%1").arg(day.day(), 2, 10, QLatin1Char('0'));
}

QString workshopChipLabel(const QString &chip)
{
    const std::optional<EmbeddedChipFamily> family = tryParseEmbeddedChipFamily(chip);
    return family ? embeddedChipFamilyLabel(*family) : chip.toUpper();
}

QList<WorkshopFirmware> visibleWorkshopFirmwares(const QList<WorkshopFirmware> &firmwares, const EmbeddedProduct &product,
                                                 WorkshopScope scope, const QString &query, WorkshopSort sort)
{
    QList<WorkshopFirmware> shown;
    for (const WorkshopFirmware &firmware : firmwares) {
        // Only the thisProduct scope looks at the product; with the other scope it has no effect
        // on the result.
        if (scope == WorkshopScope::thisProduct
            && !isWorkshopFirmwareFlashable(workshopFirmwareCompatibility(firmware, product)))
            continue;
        if (!query.isEmpty()) {
            // The record's side is lower-cased here but the query is not, so a query with capitals
            // would match no Latin text. The blanks keep the end of one field and the start of the
            // next from forming a false match.
            const QString haystack = (firmware.name + u' ' + firmware.description + u' ' + firmware.username + u' '
                                      + firmware.chip).toLower();
            if (!haystack.contains(query))
                continue;
        }
        shown.append(firmware);
    }
    const auto newer = [](const WorkshopFirmware &a, const WorkshopFirmware &b) { return a.createdAt > b.createdAt; };
    // Larger counts and later times come first. The sort is stable, so firmware that also share
    // their creation time keep the order of the input list.
    std::stable_sort(shown.begin(), shown.end(), [&](const WorkshopFirmware &a, const WorkshopFirmware &b) {
        switch (sort) {
        case WorkshopSort::downloads:
            if (a.downloads != b.downloads)
                return a.downloads > b.downloads;
            return newer(a, b);
        case WorkshopSort::likes:
            if (a.likes != b.likes)
                return a.likes > b.likes;
            return newer(a, b);
        case WorkshopSort::newest:
            break;
        }
        return newer(a, b);
    });
    return shown;
}

WorkshopGridMetrics workshopGridMetrics(double availableWidth)
{
    WorkshopGridMetrics metrics;
    // Both bounds matter: a width below 280 still gives one column, which also keeps the division
    // below from dividing by zero, and a very wide area stops at four.
    metrics.columns = std::clamp(int(std::floor(availableWidth / 280.0)), 1, 4);
    // The gaps lie only between cards. A width of 600 gives 2 columns, (600 - 14) / 2 = 293 for a
    // card and 293 * 3 / 4 + 92 = 311.75 for its height.
    metrics.cardWidth = (availableWidth - (metrics.columns - 1) * WorkshopGridMetrics::kGap) / metrics.columns;
    metrics.cardHeight = metrics.cardWidth * 3.0 / 4.0 + 92.0;
    return metrics;
}

QString workshopLikeLabel(bool liked, qint64 likes)
{
    return (liked ? QStringLiteral("取消点赞，当前 ") : QStringLiteral("点赞，当前 ")) + QString::number(likes);
}

QString workshopShownDescription(const QString &description)
{
    // Trimming serves the test only; a description with text is returned with its own spaces and
    // line breaks.
    return description.trimmed().isEmpty() ? QStringLiteral("社区用户发布的固件") : description;
}

std::optional<WorkshopPill> workshopStatusPill(const QString &status)
{
    if (status == QLatin1String("approved"))
        return std::nullopt;
    if (status == QLatin1String("pending"))
        return WorkshopPill{QStringLiteral("待审核"), WorkshopPillTone::accent};
    if (status == QLatin1String("rejected"))
        return WorkshopPill{QStringLiteral("未通过"), WorkshopPillTone::danger};
    if (status == QLatin1String("removed"))
        return WorkshopPill{QStringLiteral("已下架"), WorkshopPillTone::danger};
    // An unlisted status appears as its raw text in the danger tone, so it stays visible.
    return WorkshopPill{status, WorkshopPillTone::danger};
}

std::optional<QString> workshopCompatibilityText(WorkshopFirmwareCompatibility compatibility)
{
    switch (compatibility) {
    case WorkshopFirmwareCompatibility::productMismatch: return QStringLiteral("未适配当前产品");
    case WorkshopFirmwareCompatibility::unsupportedChip:
    case WorkshopFirmwareCompatibility::chipMismatch: return QStringLiteral("芯片不兼容");
    case WorkshopFirmwareCompatibility::legacyCompatible:
    // An enumerator added without a case here would also end in none, which callers read as
    // flashable.
    case WorkshopFirmwareCompatibility::compatible: break;
    }
    return std::nullopt;
}

QStringList workshopProductNames(const QStringList &productIds, const QList<EmbeddedProductPtr> &products)
{
    QStringList names;
    for (const QString &id : productIds) {
        // Null entries in the product list are passed over before their id is read.
        const auto found = std::find_if(products.begin(), products.end(),
                                        [&](const EmbeddedProductPtr &product) { return product && product->id == id; });
        names.append(found != products.end() ? (*found)->title : id);
    }
    return names;
}

QString workshopByline(const QString &username, const QStringList &productNames)
{
    QString line = u'@' + username;
    if (!productNames.isEmpty())
        line += QStringLiteral(" · ") + productNames.join(QStringLiteral("、"));
    return line;
}

// Multiplies before it divides, so the integer division cuts off a fraction only once: 300 gives
// 400 + 64 = 464.
qint64 workshopFallbackDownloadTotal(qint64 size) { return size * 4 / 3 + 64; }

// The result is not clamped, so a fraction above 1 gives more than 100. 0.125 gives 13.
int workshopPercent(double fraction) { return int(std::lround(fraction * 100.0)); }

#pragma once

#include "embedded/catalog/embedded_catalog.h"
#include "embedded/workshop/workshop_firmware.h"
#include "embedded/workshop/workshop_firmware_compatibility.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// What the workshop's gallery, detail window and user card show of a firmware, as
// plain functions of the records.

enum class WorkshopScope { thisProduct = 0, all = 1 };
enum class WorkshopSort { newest = 0, downloads = 1, likes = 2 };

// "1023 B", "2 KB", "1.0 MB".
QString formatWorkshopSize(qint64 bytes);
// "2025.03.05" in local time; "社区固件" for a time at or before the epoch (or none).
QString formatWorkshopDate(const QDateTime &time);
// The chip family's label, or the chip text in capitals when it names no family.
QString workshopChipLabel(const QString &chip);

// The firmware the gallery shows, in the order it shows them: the scope, then the
// query (lower-cased, matched against name, description, user name and chip joined by
// single blanks), then the sort (ties newest first).
QList<WorkshopFirmware> visibleWorkshopFirmwares(const QList<WorkshopFirmware> &firmwares, const EmbeddedProduct &product,
                                                 WorkshopScope scope, const QString &query, WorkshopSort sort);

struct WorkshopGridMetrics {
    int columns = 1;
    double cardWidth = 0;
    double cardHeight = 0;
    static constexpr double kGap = 14;
};
// Columns of 280 or more (one to four), 14 apart; cards 4:3 over 92 for the text.
WorkshopGridMetrics workshopGridMetrics(double availableWidth);

// "取消点赞，当前 3" / "点赞，当前 3".
QString workshopLikeLabel(bool liked, qint64 likes);
// The description as shown: the stored text, or "社区用户发布的固件" when it is blank.
QString workshopShownDescription(const QString &description);

enum class WorkshopPillTone { neutral, accent, danger };
struct WorkshopPill {
    QString text;
    WorkshopPillTone tone = WorkshopPillTone::neutral;
};
// The review status pill; none for "approved".
std::optional<WorkshopPill> workshopStatusPill(const QString &status);
// Why a firmware cannot be flashed here; none when it can.
std::optional<QString> workshopCompatibilityText(WorkshopFirmwareCompatibility compatibility);
// The titles of the listed products in the firmware's order; an unknown id as itself.
QStringList workshopProductNames(const QStringList &productIds, const QList<EmbeddedProductPtr> &products);
// "@ada" and, with product names, " · " and the names joined with "、".
QString workshopByline(const QString &username, const QStringList &productNames);
// The download's total when the server sends no length: the Base64 growth of the size
// plus 64 bytes of JSON around it.
qint64 workshopFallbackDownloadTotal(qint64 size);
// round(fraction × 100), halves away from zero.
int workshopPercent(double fraction);

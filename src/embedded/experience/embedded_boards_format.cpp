/*
 * Gives QML and C++ one shared, stateless helper whose calls convert arguments and hand the work
 * to the flash, icon and URL functions.
 */
#include "embedded/experience/embedded_boards_format.h"

#include "common/qml_singleton.h"
#include "embedded/experience/flash/embedded_flash_status_texts.h"
#include "embedded/experience/flash/embedded_flash_wizard_texts.h"
#include "embedded/experience/gallery/embedded_firmware_icon.h"

EmbeddedBoardsFormat::EmbeddedBoardsFormat(QObject *parent)
    : QObject(parent)
{
}

EmbeddedBoardsFormat *EmbeddedBoardsFormat::instance()
{
    // Built at the first call and kept until exit, so create() hands QML the same object that C++
    // uses.
    static EmbeddedBoardsFormat format;
    return &format;
}

EmbeddedBoardsFormat *EmbeddedBoardsFormat::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

int EmbeddedBoardsFormat::firmwareIcon(const QString &text) const
{
    return embeddedFirmwareIcon(text);
}

QVariant EmbeddedBoardsFormat::parseOffset(const QString &text) const
{
    const std::optional<qint64> offset = parseEmbeddedFlashOffset(text);
    // QML numbers are doubles, which hold whole offsets exactly up to 2^53.
    return offset ? QVariant(double(*offset)) : QVariant();
}

QString EmbeddedBoardsFormat::byteCount(double count) const
{
    return embeddedFlashByteCount(qint64(count));
}

QString EmbeddedBoardsFormat::localFilePath(const QUrl &url) const
{
    return url.toLocalFile();
}

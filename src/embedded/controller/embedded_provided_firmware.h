#pragma once

#include "embedded/catalog/embedded_catalog.h"
#include "embedded/flash/flash_engine.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Firmware handed to the flash flow by another part of the application (a board
// agent's build, a workshop download) instead of being chosen from the catalog.
struct EmbeddedProvidedFirmware {
    QString label;
    QList<EmbeddedFlashJobSegment> segments;
    EmbeddedChipFamily chip = EmbeddedChipFamily::esp32;
    bool erase = false;
    QString sourceLabel; // where it comes from, for the screens

    qint64 totalBytes() const;

    static EmbeddedProvidedFirmware single(QByteArray bytes, EmbeddedChipFamily chip, bool erase, QString label,
                                           QString sourceLabel, qint64 offset = 0);
};

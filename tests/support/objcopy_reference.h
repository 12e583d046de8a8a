#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// GNU binutils as an independent reader of Intel HEX: the regions objcopy finds in a
// HEX file, each section converted with `objcopy -I ihex -O binary -j <section>` and
// contiguous sections joined, ascending by address. None when objcopy or objdump is
// missing or rejects the file.
struct ObjcopyRegion {
    qint64 start = 0;
    QByteArray bytes;
};

std::optional<QList<ObjcopyRegion>> objcopyRegionsOfHexFile(const QString &hexPath);

// Converts a whole HEX file to a flat binary the way the benchmark's peer does
// (`objcopy -I ihex -O binary in out`); false when objcopy fails.
bool objcopyHexToBinary(const QString &hexPath, const QString &binaryPath);

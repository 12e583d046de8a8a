// Intel HEX decoding of a 1 MiB image against GNU objcopy converting the same file to a
// flat binary, in the same run. Both sides read the file from disk; objcopy's time
// includes starting the process, which is what a user of the tool would pay too.
#include "embedded/flash/intel_hex.h"
#include "support/intel_hex_writer.h"
#include "support/objcopy_reference.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double medianMs(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;

    const int imageSize = 1024 * 1024;
    QByteArray image(imageSize, Qt::Uninitialized);
    QRandomGenerator random(7);
    for (char &byte : image)
        byte = char(random.bounded(256));
    // An STM32-style image: 16-byte records above 0x08000000.
    const QByteArray hex = IntelHexWriter::encode({{0x08000000, image}}, 16, "\r\n");
    const QString hexPath = folder.filePath(QStringLiteral("image.hex"));
    const QString binaryPath = folder.filePath(QStringLiteral("image.bin"));
    {
        QFile file(hexPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(hex) != hex.size())
            return 1;
    }

    const int rounds = 9;
    std::vector<double> ours, objcopy;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        QFile file(hexPath);
        if (!file.open(QIODevice::ReadOnly))
            return 1;
        const QList<IntelHexRegion> regions = decodeIntelHex(file.readAll());
        ours.push_back(clock.nsecsElapsed() / 1e6);
        if (regions.size() != 1 || regions[0].start != 0x08000000 || regions[0].bytes != image) {
            std::fprintf(stderr, "decoded image differs from the source\n");
            return 1;
        }

        clock.restart();
        if (!objcopyHexToBinary(hexPath, binaryPath)) {
            std::fprintf(stderr, "objcopy failed\n");
            return 1;
        }
        objcopy.push_back(clock.nsecsElapsed() / 1e6);
    }
    QFile binary(binaryPath);
    if (!binary.open(QIODevice::ReadOnly) || binary.readAll() != image) {
        std::fprintf(stderr, "objcopy's binary differs from the source\n");
        return 1;
    }

    const double oursMs = medianMs(ours);
    const double objcopyMs = medianMs(objcopy);
    std::printf("HEX file: %lld bytes, image %d bytes, median of %d rounds\n", qlonglong(hex.size()), imageSize, rounds);
    std::printf("decodeIntelHex (read + decode): %.2f ms\n", oursMs);
    std::printf("objcopy -I ihex -O binary: %.2f ms\n", objcopyMs);
    std::printf("decodeIntelHex/objcopy time ratio (bar <= 1.0): %.3f\n", oursMs / objcopyMs);
    return 0;
}

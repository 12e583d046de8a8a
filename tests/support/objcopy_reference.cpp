#include "support/objcopy_reference.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>

namespace {

std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(10000) || !process.waitForFinished(60000))
        return std::nullopt;
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace

bool objcopyHexToBinary(const QString &hexPath, const QString &binaryPath)
{
    return runTool(QStringLiteral("objcopy"), {QStringLiteral("-I"), QStringLiteral("ihex"), QStringLiteral("-O"),
                                               QStringLiteral("binary"), hexPath, binaryPath})
        .has_value();
}

std::optional<QList<ObjcopyRegion>> objcopyRegionsOfHexFile(const QString &hexPath)
{
    const auto listing = runTool(QStringLiteral("objdump"), {QStringLiteral("-h"), QStringLiteral("-b"),
                                                             QStringLiteral("ihex"), hexPath});
    if (!listing)
        return std::nullopt;
    QTemporaryDir folder;
    if (!folder.isValid())
        return std::nullopt;

    // "  0 .sec1  00010000  00000000  00000000  00000010  2**0": index, name, size, VMA, LMA.
    static const QRegularExpression sectionLine(
        QStringLiteral(R"(^\s*\d+\s+(\S+)\s+([0-9a-fA-F]+)\s+[0-9a-fA-F]+\s+([0-9a-fA-F]+)\s)"));
    QList<ObjcopyRegion> sections;
    for (const QString &line : QString::fromUtf8(*listing).split(u'\n')) {
        const auto match = sectionLine.match(line);
        if (!match.hasMatch())
            continue;
        const QString out = folder.filePath(QStringLiteral("section.bin"));
        if (!runTool(QStringLiteral("objcopy"), {QStringLiteral("-I"), QStringLiteral("ihex"), QStringLiteral("-O"),
                                                 QStringLiteral("binary"), QStringLiteral("-j"), match.captured(1),
                                                 hexPath, out}))
            return std::nullopt;
        QFile file(out);
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        sections.append(ObjcopyRegion{match.captured(3).toLongLong(nullptr, 16), file.readAll()});
        if (sections.last().bytes.size() != match.captured(2).toLongLong(nullptr, 16))
            return std::nullopt;
    }
    std::sort(sections.begin(), sections.end(),
              [](const ObjcopyRegion &a, const ObjcopyRegion &b) { return a.start < b.start; });
    QList<ObjcopyRegion> joined;
    for (const ObjcopyRegion &section : sections) {
        if (section.bytes.isEmpty())
            continue;
        if (!joined.isEmpty() && joined.last().start + joined.last().bytes.size() == section.start)
            joined.last().bytes.append(section.bytes);
        else
            joined.append(section);
    }
    return joined;
}

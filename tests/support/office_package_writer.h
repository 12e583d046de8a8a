/*
 * Builds ZIP bytes for tests along two separate paths. docx wraps body markup with wordDocument
 * and passes it, with a content-types part, to zipParts, which writes the parts to a temporary
 * folder and reads back what the external zip program made. forgedZeroArchive instead deflates
 * with zlib and lays out the headers itself through putLittle, so they can state a size the data
 * does not have.
 */
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>
#include <zlib.h>

#include <stdexcept>
#include <utility>

// Office packages for tests: real ZIP archives made by the zip tool from named parts,
// and forged archives whose headers lie about their sizes.
namespace OfficePackageWriter {

using Parts = QList<std::pair<QString, QByteArray>>;

// A ZIP archive of the parts, in the order given, written by zip(1) (deflated, no
// directory entries).
inline QByteArray zipParts(const Parts &parts)
{
    QTemporaryDir dir;
    QStringList names;
    for (const auto &[name, content] : parts) {
        const QString path = dir.filePath(name);
        // QFile does not create folders, so a name such as word/document.xml needs its parent made
        // first.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            throw std::runtime_error("cannot write a package part");
        names.append(name);
    }
    QProcess zip;
    // Names are passed relative to this folder, so they become the entry names without the
    // temporary path.
    zip.setWorkingDirectory(dir.path());
    zip.start(QStringLiteral("zip"), QStringList{QStringLiteral("-q"), QStringLiteral("-X"), QStringLiteral("-D"),
                                                 QStringLiteral("archive.zip")} + names);
    // Also false when zip could not be started, so a machine without it ends here.
    if (!zip.waitForFinished(120000) || zip.exitCode() != 0)
        throw std::runtime_error("zip failed");
    QFile archive(dir.filePath(QStringLiteral("archive.zip")));
    archive.open(QIODevice::ReadOnly);
    return archive.readAll();
}

inline QByteArray wordDocument(const QByteArray &bodyXml)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        + bodyXml + "</w:body></w:document>";
}

// The text is inserted as it stands, so characters such as & and < must already be XML entities.
inline QByteArray wordParagraph(const QByteArray &text)
{
    return "<w:p><w:r><w:t xml:space=\"preserve\">" + text + "</w:t></w:r></w:p>";
}

inline QByteArray docx(const QByteArray &bodyXml)
{
    return zipParts({{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                     {QStringLiteral("word/document.xml"), wordDocument(bodyXml)}});
}

inline void putLittle(QByteArray &out, quint64 value, int bytes)
{
    // Lowest byte first, and bits beyond the count are dropped: 0x1234 in 2 bytes gives 34 12.
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// A one-entry archive of `inflated` zero bytes, deflated, whose local and central
// headers declare `declared` as the uncompressed size.
inline QByteArray forgedZeroArchive(const QString &name, quint64 declared, quint64 inflated)
{
    QByteArray deflated;
    z_stream stream{};
    // Negative window bits give raw deflate without zlib's header and trailer, as ZIP entries
    // store it.
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    QByteArray zeros(1 << 20, '\0');
    QByteArray out(1 << 16, '\0');
    quint64 left = inflated;
    uLong crc = crc32(0, nullptr, 0);
    int flush = Z_NO_FLUSH;
    // Runs at least once, so zero input still gets a finished stream. 2.5 MiB takes three passes,
    // the last with Z_FINISH.
    do {
        const quint64 take = qMin<quint64>(left, quint64(zeros.size()));
        stream.next_in = reinterpret_cast<Bytef *>(zeros.data());
        stream.avail_in = uInt(take);
        crc = crc32(crc, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(take));
        left -= take;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        // A completely filled buffer may mean more output is pending; spare room means this input
        // is used up.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, flush);
            deflated.append(out.constData(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);

    const QByteArray fileName = name.toUtf8();
    QByteArray zip;
    // Reads crc and deflated by reference, so both must be final before the first call.
    const auto header = [&](bool central) {
        putLittle(zip, central ? 0x02014b50 : 0x04034b50, 4);
        if (central)
            putLittle(zip, 20, 2);
        putLittle(zip, 20, 2); // version needed
        putLittle(zip, 0, 2);  // flags
        putLittle(zip, 8, 2);  // deflate
        putLittle(zip, 0, 4);  // time and date
        putLittle(zip, crc, 4);
        putLittle(zip, quint64(deflated.size()), 4);
        putLittle(zip, declared, 4);
        putLittle(zip, quint64(fileName.size()), 2);
        putLittle(zip, 0, 2);
        if (central) {
            putLittle(zip, 0, 2);  // comment
            putLittle(zip, 0, 2);  // disk
            putLittle(zip, 0, 2);  // internal attributes
            putLittle(zip, 0, 4);  // external attributes
            // Zero because the local header opens the archive.
            putLittle(zip, 0, 4);  // local header offset
        }
        zip.append(fileName);
    };
    header(false);
    zip.append(deflated);
    // With a 5-byte name and 100 deflated bytes this is 30 + 5 + 100 = 135, and the central
    // directory takes 46 + 5 = 51.
    const quint64 centralStart = quint64(zip.size());
    header(true);
    const quint64 centralSize = quint64(zip.size()) - centralStart;
    putLittle(zip, 0x06054b50, 4);
    // Two 2-byte disk numbers written as one zero.
    putLittle(zip, 0, 4);
    putLittle(zip, 1, 2);
    putLittle(zip, 1, 2);
    putLittle(zip, centralSize, 4);
    putLittle(zip, centralStart, 4);
    putLittle(zip, 0, 2);
    return zip;
}

} // namespace OfficePackageWriter

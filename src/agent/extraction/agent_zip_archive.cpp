/*
 * Unpacks a ZIP archive from memory through libarchive into a list of named entries in archive
 * order. decode goes from header to header and inflates file contents block by block, with one
 * running total for all entries held against the limit. find then searches that list and returns a
 * pointer into it, valid only as long as the list is.
 */
#include "agent/extraction/agent_zip_archive.h"

#include "agent/records/agent_format_exception.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

const QString kDamaged = QStringLiteral("文档已损坏，无法作为 Office 文件打开。");
const QString kTooLarge = QStringLiteral("文档展开后超过 40 MB。");

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_read_free)>;

constexpr qsizetype kBlock = 256 * 1024;

} // namespace

AgentZipArchive AgentZipArchive::decode(const QByteArray &bytes, qint64 expandedLimit)
{
    ArchivePtr reader(archive_read_new(), &archive_read_free);
    archive_read_support_format_zip(reader.get());
    if (archive_read_open_memory(reader.get(), bytes.constData(), size_t(bytes.size())) != ARCHIVE_OK)
        throw AgentFormatException(kDamaged);

    AgentZipArchive result;
    qint64 inflated = 0;
    archive_entry *entry = nullptr;
    for (;;) {
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF)
            break;
        // A warning still leaves a usable entry; a worse status gives up the whole archive, not
        // just this entry.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            throw AgentFormatException(kDamaged);
        AgentZipEntry item;
        const char *utf8 = archive_entry_pathname_utf8(entry);
        item.name = QString::fromUtf8(utf8 ? utf8 : archive_entry_pathname(entry));
        // Either the type or a trailing slash marks a directory; such entries stay listed, with
        // empty content.
        item.isFile = archive_entry_filetype(entry) != AE_IFDIR && !item.name.endsWith(QLatin1Char('/'));
        if (item.isFile) {
            // The declared size only sizes the first allocation; what counts is what
            // the decoder actually hands out.
            const qint64 declared = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
            if (declared > 0 && inflated + declared <= expandedLimit)
                item.content.reserve(qsizetype(declared));
            for (;;) {
                // The extra byte tells an exact fit from an excess: with a limit of 100 and 100
                // bytes inflated, room is 1; reading 0 bytes ends the entry, reading 1 makes 101
                // and throws.
                const qsizetype room = qsizetype(qMin<qint64>(kBlock, expandedLimit - inflated + 1));
                const qsizetype start = item.content.size();
                item.content.resize(start + room);
                const la_ssize_t got = archive_read_data(reader.get(), item.content.data() + start, size_t(room));
                if (got < 0)
                    throw AgentFormatException(kDamaged);
                // Cuts off the part of the block that wasn't filled, so the next round appends
                // right after the real data.
                item.content.resize(start + got);
                inflated += got;
                if (inflated > expandedLimit)
                    throw AgentFormatException(kTooLarge);
                if (got == 0)
                    break;
            }
        }
        result.entries_.append(std::move(item));
    }
    return result;
}

const AgentZipEntry *AgentZipArchive::find(const QString &name) const
{
    for (const AgentZipEntry &entry : entries_) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

/*
 * Turns the bytes of an Office document into plain text by reading XML parts out of its zip
 * archive. extract checks the size and the extension, unpacks the archive once and hands it to the
 * extractor for that kind; each extractor picks its parts, loads them through xml and walks the
 * elements. Word and PowerPoint share the paragraph walk, while Excel first needs the shared
 * strings and the relationships that lead from a sheet to its part. Failures surface as format
 * errors with a text for the user, and the result is trimmed, refused when empty and cut to the
 * character limit.
 */
#include "agent/extraction/agent_document_parser.h"

#include "agent/extraction/agent_workbook_relationships.h"
#include "agent/extraction/agent_xml_walk.h"
#include "agent/extraction/agent_zip_archive.h"
#include "agent/records/agent_format_exception.h"

#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <exception>
#include <new>

using namespace AgentXmlWalk;

namespace {

// A paragraph's runs: text, tabs and breaks in document order, trimmed.
QString paragraphText(const pugi::xml_node &paragraph)
{
    // Elements are matched by local name, which lets the same walk serve Word and PowerPoint parts
    // although their namespaces differ.
    QString text;
    forEachDescendant(paragraph, [&](const pugi::xml_node &node) {
        const std::string_view name = localName(node);
        if (name == "t")
            text += textOf(node);
        else if (name == "tab")
            text += QLatin1Char('\t');
        else if (name == "br")
            text += QLatin1Char('\n');
    });
    return text.trimmed();
}

// The non-empty texts of every paragraph at any depth, in document order.
QStringList paragraphTexts(const pugi::xml_node &root)
{
    QStringList paragraphs;
    forEachDescendant(root, [&](const pugi::xml_node &node) {
        if (localName(node) != "p")
            return;
        QString paragraph = paragraphText(node);
        if (!paragraph.isEmpty())
            paragraphs.append(std::move(paragraph));
    });
    return paragraphs;
}

// The first run of decimal digits in a part name; 0 without one.
qint64 numberIn(const QString &name)
{
    // Used on slide names: "ppt/slides/slide12.xml" gives 12. A number too large for 64 bits also
    // gives 0, as toLongLong does on overflow.
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    const QRegularExpressionMatch match = digits.match(name);
    return match.hasMatch() ? match.captured().toLongLong() : 0;
}

QString structureMessage(const QString &detail)
{
    return QStringLiteral("文档结构无法读取：") + detail;
}

} // namespace

QString AgentDocumentParser::extensionOf(const QString &name)
{
    // Only the last path element counts, so a dot in a folder name is not taken for an extension:
    // "a.b/report" gives none and "a.b/report.DOCX" gives "docx".
    const QString last = name.section(QLatin1Char('/'), -1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {};
    return last.mid(dot + 1).toLower();
}

std::optional<int> AgentDocumentParser::columnIndex(const QString &reference)
{
    // Letters are read as base-26 digits worth 1 to 26, hence the final minus 1. For XFD: 24, then
    // 24 * 26 + 6 = 630, then 630 * 26 + 4 = 16384, so index 16383.
    qint64 number = 0;
    qsizetype letters = 0;
    for (QChar c : reference) {
        const char16_t u = c.toUpper().unicode();
        // The test on the original character keeps out non-ASCII letters whose upper case is
        // ASCII, such as the dotless i.
        if (c.unicode() > 0x7f || u < u'A' || u > u'Z')
            break;
        number = number * 26 + (u - u'A' + 1);
        ++letters;
        // Checked inside the loop, so a long run of letters ends here before the number can
        // overflow.
        if (number > kMaxColumns)
            return std::nullopt;
    }
    if (letters == 0)
        return std::nullopt;
    return int(number - 1);
}

QString AgentDocumentParser::extract(const QByteArray &bytes, const QString &name) const
{
    // This limits the file as given; the limit passed to decode below concerns the expanded
    // content, since a small archive can unpack to a large one.
    if (bytes.size() > kMaxBytes)
        throw AgentFormatException(QStringLiteral("文档超过 20 MB。"));
    const QString kind = extensionOf(name);
    if (kind != QLatin1String("docx") && kind != QLatin1String("pptx") && kind != QLatin1String("xlsx"))
        throw AgentFormatException(QStringLiteral("不支持 .") + kind + QStringLiteral(" 文档。"));
    QString text;
    try {
        const AgentZipArchive archive = AgentZipArchive::decode(bytes, kMaxExpandedBytes);
        if (kind == QLatin1String("docx"))
            text = extractDocx(archive);
        else if (kind == QLatin1String("pptx"))
            text = extractPptx(archive);
        else
            text = extractXlsx(archive);
    } catch (const AgentFormatException &) {
        // Must come before the wider handlers: this message is already complete and would
        // otherwise risk a second prefix.
        throw;
    } catch (const OrvexException &error) {
        throw AgentFormatException(structureMessage(error.toString()));
    } catch (const std::bad_alloc &) {
        // Needs its place ahead of std::exception, its base class, which would otherwise catch it
        // and report an internal error.
        throw AgentFormatException(structureMessage(QStringLiteral("内存不足。")));
    } catch (const std::exception &) {
        // A library's own English text is not shown to the user.
        throw AgentFormatException(structureMessage(QStringLiteral("内部错误。")));
    }
    text = text.trimmed();
    if (text.isEmpty())
        throw AgentFormatException(QStringLiteral("文档中没有可读取的文本。"));
    return truncate(text);
}

// Fills a document owned by the caller, because pugixml nodes are handles into it and are valid
// only while it lives. A missing part is an error here, so callers with an optional part look it
// up with find first.
void AgentDocumentParser::xml(const AgentZipArchive &archive, const QString &part, pugi::xml_document &document)
{
    const AgentZipEntry *entry = archive.find(part);
    if (!entry)
        throw AgentFormatException(QStringLiteral("文档缺少 ") + part + QStringLiteral("。"));
    parseXmlPart(entry->content, part, document);
}

QString AgentDocumentParser::extractDocx(const AgentZipArchive &archive)
{
    static const QRegularExpression headerFooter(QStringLiteral("^word/(header|footer)\\d+\\.xml$"));
    const QString body = QStringLiteral("word/document.xml");
    QStringList others;
    bool hasBody = false;
    for (const AgentZipEntry &entry : archive.entries()) {
        if (!entry.isFile)
            continue;
        if (entry.name == body)
            hasBody = true;
        else if (entry.name == QLatin1String("word/footnotes.xml") || entry.name == QLatin1String("word/endnotes.xml")
                 || headerFooter.match(entry.name).hasMatch())
            others.append(entry.name);
    }
    // Sorted by name, the parts no longer depend on archive order: endnotes, footers, footnotes,
    // headers. The sort also brings repeated entry names together for unique, which only drops
    // neighbours. The body is added afterwards so that it leads the output.
    std::sort(others.begin(), others.end());
    others.erase(std::unique(others.begin(), others.end()), others.end());
    if (hasBody)
        others.prepend(body);

    QString output;
    for (const QString &part : std::as_const(others)) {
        pugi::xml_document document;
        xml(archive, part, document);
        for (const QString &paragraph : paragraphTexts(document)) {
            output += paragraph;
            output += QLatin1Char('\n');
        }
    }
    return output;
}

QString AgentDocumentParser::extractPptx(const AgentZipArchive &archive)
{
    static const QRegularExpression slidePattern(QStringLiteral("^ppt/slides/slide\\d+\\.xml$"));
    QList<std::pair<qint64, QString>> slides;
    for (const AgentZipEntry &entry : archive.entries()) {
        if (entry.isFile && slidePattern.match(entry.name).hasMatch())
            slides.append({numberIn(entry.name), entry.name});
    }
    // Sorting by number puts slide2 before slide10, which a sort by name would reverse. Equal
    // numbers, such as slide1 and slide01, keep their archive order.
    std::stable_sort(slides.begin(), slides.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    QString output;
    for (const auto &[number, part] : std::as_const(slides)) {
        pugi::xml_document document;
        xml(archive, part, document);
        const QStringList paragraphs = paragraphTexts(document);
        // A slide without text gets no heading, but the others keep the number from their part
        // name, so headings can run from 1 to 3.
        if (paragraphs.isEmpty())
            continue;
        if (!output.isEmpty())
            output += QLatin1Char('\n');
        output += QStringLiteral("[幻灯片 ") + QString::number(number) + QStringLiteral("]\n");
        for (const QString &paragraph : std::as_const(paragraphs)) {
            output += paragraph;
            output += QLatin1Char('\n');
        }
    }
    return output;
}

QStringList AgentDocumentParser::sharedStrings(const AgentZipArchive &archive)
{
    const QString part = QStringLiteral("xl/sharedStrings.xml");
    // Without this part the list is empty, and cells that refer to shared strings come out empty.
    if (!archive.find(part))
        return {};
    pugi::xml_document document;
    xml(archive, part, document);
    QStringList strings;
    forEachDescendant(document, [&](const pugi::xml_node &node) {
        // An entry is added even when its text is empty, because cells refer to strings by
        // position and a skipped one would shift all later indexes.
        if (localName(node) == "si")
            strings.append(concatenatedTexts(node));
    });
    return strings;
}

QString AgentDocumentParser::cellValue(const pugi::xml_node &cell, const QStringList &shared)
{
    // The type decides where the value lies: inline strings hold it in the cell's own text
    // elements, the other types in the v child.
    const std::string_view type = attribute(cell, "t");
    if (type == "inlineStr")
        return concatenatedTexts(cell);
    const pugi::xml_node v = firstElement(cell, "v");
    if (type == "s") {
        if (!v)
            return {};
        const std::string raw = textUtf8(v);
        qint64 index = -1;
        const auto [end, error] = std::from_chars(raw.data(), raw.data() + raw.size(), index);
        // The whole text must be one index inside the list. "12x", "-1" or an index equal to the
        // list size gives an empty cell, not a failure of the document.
        if (error != std::errc() || end != raw.data() + raw.size() || index < 0 || index >= shared.size())
            return {};
        return shared.at(qsizetype(index));
    }
    const QString value = v ? textOf(v) : QString();
    if (type == "b")
        return value == QLatin1String("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    // Numbers and other types are given as stored, with no number format applied, so a date cell
    // shows its serial number.
    return value;
}

QString AgentDocumentParser::extractXlsx(const AgentZipArchive &archive)
{
    const QStringList shared = sharedStrings(archive);
    QMap<QString, QString> relationships;
    const QString relsPart = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (archive.find(relsPart)) {
        pugi::xml_document rels;
        xml(archive, relsPart, rels);
        relationships = workbookRelationships(rels);
    }
    pugi::xml_document workbook;
    xml(archive, QStringLiteral("xl/workbook.xml"), workbook);

    QString output;
    int sheetNumber = 0;
    forEachDescendant(workbook, [&](const pugi::xml_node &sheet) {
        if (localName(sheet) != "sheet")
            return;
        // Counted before any sheet is skipped, so a fallback name reflects the position in the
        // workbook: after one skipped sheet the next unnamed one is still number 2.
        ++sheetNumber;
        const pugi::xml_attribute nameAttribute = findAttribute(sheet, "name");
        const QString sheetName = nameAttribute ? QString::fromUtf8(nameAttribute.value())
                                                : QStringLiteral("工作表 ") + QString::number(sheetNumber);
        const pugi::xml_attribute id = findAttribute(sheet, "id");
        if (!id)
            return;
        const QString target = relationships.value(QString::fromUtf8(id.value()));
        // A sheet whose relationship or part is missing is left out, and the remaining sheets are
        // still read. Within these callbacks, return moves on to the next element.
        if (target.isEmpty() || !archive.find(target))
            return;
        pugi::xml_document worksheet;
        xml(archive, target, worksheet);

        QStringList rows;
        forEachDescendant(worksheet, [&](const pugi::xml_node &row) {
            if (localName(row) != "row")
                return;
            // Keyed by column, so cells may come in any order, and the last one wins when two name
            // the same column.
            QMap<int, QString> cells;
            int column = -1;
            for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
                if (cell.type() != pugi::node_element || localName(cell) != "c")
                    continue;
                const std::optional<int> referenced = columnIndex(QString::fromUtf8(attribute(cell, "r")));
                const bool startsWithLetters = !attribute(cell, "r").empty()
                    && std::isalpha(static_cast<unsigned char>(attribute(cell, "r").front()));
                // A cell without a letter reference follows the previous one. References B2, none,
                // E2 give columns 1, 2 and 4. A reference past the last column is set to
                // kMaxColumns, so it and any unreferenced cells after it are skipped.
                if (startsWithLetters)
                    column = referenced.value_or(kMaxColumns);
                else
                    column = column + 1;
                if (column >= kMaxColumns)
                    continue;
                cells.insert(column, cellValue(cell, shared));
            }
            const bool allEmpty = std::all_of(cells.cbegin(), cells.cend(), [](const QString &value) { return value.isEmpty(); });
            if (cells.isEmpty() || allEmpty)
                return;
            // Gaps become empty fields, which keeps columns aligned across rows: columns 1, 2 and
            // 4 make five fields, of which 0 and 3 are empty. Column indexes below kMaxColumns
            // bound the width.
            QStringList values(cells.lastKey() + 1);
            for (auto it = cells.cbegin(); it != cells.cend(); ++it)
                values[it.key()] = it.value();
            rows.append(values.join(QLatin1Char('\t')));
        });
        if (rows.isEmpty())
            return;
        if (!output.isEmpty())
            output += QLatin1Char('\n');
        output += QStringLiteral("[工作表：") + sheetName + QStringLiteral("]\n");
        for (const QString &row : std::as_const(rows)) {
            output += row;
            output += QLatin1Char('\n');
        }
    });
    return output;
}

QString AgentDocumentParser::truncate(const QString &text)
{
    if (text.size() <= kMaxChars)
        return text;
    // The notice is added on top of the limit, so a cut result is slightly longer than kMaxChars.
    return text.left(kMaxChars) + QStringLiteral("\n\n[文档内容已截断]");
}

/*
 * Builds Office packages in memory, passes their bytes and a file name to one shared
 * AgentDocumentParser, and checks the text that comes back. The extension in the name decides
 * whether the package is read as a Word document, a slide deck or a workbook. Unusable input ends
 * in an AgentFormatException, which failureOf turns into a plain string so that tables of cases
 * can compare messages. The expected strings fix user-visible details such as headings, separators
 * and truncation notes, so a change of wording in the parser has to be matched here.
 */
#include "agent/extraction/agent_document_parser.h"
#include "agent/records/agent_format_exception.h"

#include "support/office_package_writer.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace OfficePackageWriter;

namespace {

const AgentDocumentParser documentParser;

// The marker returned after a successful extraction matches none of the expected messages, so a
// case that wrongly succeeds shows up as an ordinary mismatch. Only AgentFormatException is
// caught; another exception type leaves the function and fails the test.
QString failureOf(const QByteArray &bytes, const QString &name)
{
    try {
        documentParser.extract(bytes, name);
    } catch (const AgentFormatException &error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

// Callers supply only the rows. The sheet is reached in two steps, as in a real workbook: its r:id
// is looked up in the relationships part, and the target found there is taken relative to xl/.
// Extra parts, such as shared strings, are added beside the three fixed ones.
QByteArray workbookPackage(const QByteArray &sheetXml, const Parts &extra = {})
{
    Parts parts = {
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"数据\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), "<worksheet><sheetData>" + sheetXml + "</sheetData></worksheet>"},
    };
    parts += extra;
    return zipParts(parts);
}

QByteArray slide(const QByteArray &paragraphs)
{
    return "<p:sld xmlns:p=\"urn:p\" xmlns:a=\"urn:a\"><p:cSld><p:spTree><p:sp><p:txBody>" + paragraphs
        + "</p:txBody></p:sp></p:spTree></p:cSld></p:sld>";
}

} // namespace

// Word: the body first, then the other parts by name; paragraph runs, tabs, breaks and
// nested paragraphs.
TEST(AgentDocumentParserTest, WordPartsAndParagraphs)
{
    // The three-space paragraph leaves no line. The text box paragraph lies inside a run of the
    // outer one, so its text comes out twice: within the outer line 外内, then as its own line 内.
    const QByteArray body = wordParagraph("正文")
        + "<w:p><w:r><w:t>A</w:t><w:tab/><w:t>B</w:t><w:br/><w:t>C</w:t></w:r></w:p>"
        + wordParagraph("   ")
        + "<w:p><w:r><w:t>外</w:t></w:r><w:r><w:txbxContent><w:p><w:r><w:t>内</w:t></w:r></w:p></w:txbxContent></w:r></w:p>";
    const auto part = [](const char *root, const QByteArray &text) {
        return QByteArray("<w:") + root + " xmlns:w=\"urn:w\">" + wordParagraph(text) + "</w:" + root + ">";
    };
    // The parts are stored out of order, with the main document last, so the expected order cannot
    // come from the archive. headerx.xml has no number after "header" and is not read.
    const QByteArray package = zipParts({
        {QStringLiteral("word/header1.xml"), part("hdr", "页眉")},
        {QStringLiteral("word/footer2.xml"), part("ftr", "页脚2")},
        {QStringLiteral("word/footer10.xml"), part("ftr", "页脚10")},
        {QStringLiteral("word/footer1.xml"), part("ftr", "页脚1")},
        {QStringLiteral("word/footnotes.xml"), part("footnotes", "脚注")},
        {QStringLiteral("word/headerx.xml"), part("hdr", "不读")},
        {QStringLiteral("word/document.xml"), wordDocument(body)},
    });
    // The folder and the upper-case extension do not stop the name from being taken as docx. Parts
    // after the body sort as text, not by number: footer1, footer10, footer2, footnotes, header1.
    EXPECT_EQ(documentParser.extract(package, QStringLiteral("dir/REPORT.DOCX")),
              QStringLiteral("正文\nA\tB\nC\n外内\n内\n页脚1\n页脚10\n页脚2\n脚注\n页眉"));
}

TEST(AgentDocumentParserTest, SlidesInNumericOrderWithoutEmptyOnes)
{
    // Slide 2 holds a single space and is dropped together with its heading, yet the last slide
    // keeps the number 10 from its part name instead of being renumbered. The relationships part
    // also has slide1.xml in its name but must not count as a slide.
    const QByteArray package = zipParts({
        {QStringLiteral("ppt/slides/slide10.xml"), slide("<a:p><a:r><a:t>十</a:t></a:r></a:p>")},
        {QStringLiteral("ppt/slides/slide2.xml"), slide("<a:p><a:r><a:t> </a:t></a:r></a:p>")},
        {QStringLiteral("ppt/slides/slide1.xml"), slide("<a:p><a:r><a:t>一</a:t></a:r></a:p><a:p><a:r><a:t>二</a:t></a:r></a:p>")},
        {QStringLiteral("ppt/slides/_rels/slide1.xml.rels"), "<Relationships/>"},
    });
    EXPECT_EQ(documentParser.extract(package, QStringLiteral("deck.pptx")), QStringLiteral("[幻灯片 1]\n一\n二\n\n[幻灯片 10]\n十"));
}

// Spreadsheet cells: shared, inline, boolean and plain values, column positions, rows
// of empty cells dropped.
TEST(AgentDocumentParserTest, WorksheetCells)
{
    // A string's text runs and its phonetic run are joined, so entry 1 reads 漢かん. Entry 0 is 甲.
    const QByteArray shared = "<sst><si><t>甲</t></si><si><r><t>漢</t></r><rPh><t>かん</t></rPh></si></sst>";
    // Row 2 starts at column C, hence two tabs before 42. In row 3, index 7 is past the two shared
    // strings and x is no number, so both cells are empty and the row goes. In row 4 the cell
    // without a reference follows B4 into column C, and A4 is placed first although it comes last
    // in the XML. In row 5 the formula text is ignored in favour of the value, and the second B5
    // overwrites the first.
    const QByteArray rows =
        "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"2\"><c r=\"C2\"><v>42</v></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"s\"><v>7</v></c><c r=\"B3\" t=\"s\"><v>x</v></c></row>"
        "<row r=\"4\"><c r=\"B4\" t=\"b\"><v>0</v></c><c t=\"b\"><v>1</v></c><c r=\"A4\" t=\"inlineStr\"><is><t>内</t></is></c></row>"
        "<row r=\"5\"><c><v>first</v></c><c r=\"B5\" t=\"str\"><f>A1</f><v>=x</v></c><c r=\"B5\"><v>replaced</v></c></row>";
    const QByteArray package = workbookPackage(rows, {{QStringLiteral("xl/sharedStrings.xml"), shared}});
    EXPECT_EQ(documentParser.extract(package, QStringLiteral("a.xlsx")),
              QStringLiteral("[工作表：数据]\n甲\t漢かん\n\t\t42\n内\tFALSE\tTRUE\nfirst\treplaced"));
}

// Which workbook relationships name worksheets, and how sheets are named and skipped.
TEST(AgentDocumentParserTest, WorkbookRelationshipsAndSheets)
{
    // Neither row nor cell carries a reference here, so the value falls into the first column by
    // position alone.
    const auto sheet = [](const QByteArray &value) {
        return "<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>" + value + "</t></is></c></row></sheetData></worksheet>";
    };
    // Targets may be relative to xl/ (r1) or absolute from the package root (r2); the second sheet
    // has no name and is called 工作表 2. The other five leave neither a heading nor an error: r3
    // leads to an existing part outside xl/, r4 is a web address whose path looks like a real
    // sheet, one sheet has no id, r5 names an absent part, and the sheet behind r6 has only an
    // empty cell.
    const QByteArray package = zipParts({
        {QStringLiteral("xl/workbook.xml"),
         "<workbook xmlns:r=\"urn:r\"><sheets>"
         "<sheet name=\"一\" r:id=\"r1\"/><sheet r:id=\"r2\"/><sheet name=\"上级\" r:id=\"r3\"/>"
         "<sheet name=\"网\" r:id=\"r4\"/><sheet name=\"无\"/><sheet name=\"缺\" r:id=\"r5\"/><sheet name=\"空\" r:id=\"r6\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships>"
         "<Relationship Id=\"r1\" Target=\"worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"r2\" Target=\"/xl/worksheets/sheet2.xml\"/>"
         "<Relationship Id=\"r3\" Target=\"../other.xml\"/>"
         "<Relationship Id=\"r4\" Target=\"https://example.invalid/xl/worksheets/sheet1.xml\"/>"
         "<Relationship Id=\"r5\" Target=\"worksheets/missing.xml\"/>"
         "<Relationship Id=\"r6\" Target=\"./worksheets/../worksheets/empty.xml\"/>"
         "</Relationships>"},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet("s1")},
        {QStringLiteral("xl/worksheets/sheet2.xml"), sheet("s2")},
        {QStringLiteral("other.xml"), sheet("outside")},
        {QStringLiteral("xl/worksheets/empty.xml"), "<worksheet><sheetData><row><c><v></v></c></row></sheetData></worksheet>"},
    });
    EXPECT_EQ(documentParser.extract(package, QStringLiteral("b.xlsx")), QStringLiteral("[工作表：一]\ns1\n\n[工作表：工作表 2]\ns2"));
}

TEST(AgentDocumentParserTest, ColumnReferences)
{
    // Letters count in base 26 with A as 1, and the result is zero-based: AA is 26 + 1 - 1 = 26,
    // and XFD is 24*676 + 6*26 + 4 - 1 = 16383, the last column. XFE is one too far, and the long
    // run of Z would overflow an int if it were summed without a bound. Lower case is accepted; a
    // reference without letters has no index.
    const QList<std::pair<QString, std::optional<int>>> cases = {
        {QStringLiteral("A1"), 0}, {QStringLiteral("z9"), 25}, {QStringLiteral("AA3"), 26},
        {QStringLiteral("XFD1"), 16383}, {QStringLiteral("XFE1"), std::nullopt},
        {QStringLiteral("ZZZZZZZZZZZZ1"), std::nullopt}, {QStringLiteral("12"), std::nullopt}, {QString(), std::nullopt},
    };
    for (const auto &[reference, index] : cases)
        EXPECT_EQ(AgentDocumentParser::columnIndex(reference), index) << reference.toStdString();
}

// A cell far beyond the last column cannot widen its row; one in the last column can.
TEST(AgentDocumentParserTest, CellsBeyondTheLastColumnAreIgnored)
{
    // The cell without a reference takes its position from the one before it, so after a cell past
    // the last column it is out of range as well and is dropped too.
    const QByteArray package = workbookPackage(
        "<row><c r=\"A1\"><v>a</v></c><c r=\"ZZZZZZZZ1\"><v>far</v></c><c><v>after</v></c></row>"
        "<row><c r=\"XFD2\"><v>last</v></c></row>");
    const QString text = documentParser.extract(package, QStringLiteral("c.xlsx"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("[工作表：数据]\na\n")));
    EXPECT_FALSE(text.contains(QStringLiteral("far")));
    EXPECT_FALSE(text.contains(QStringLiteral("after")));
    // The last column has index 16383, so exactly that many tabs stand before its value.
    EXPECT_TRUE(text.endsWith(QString(16383, QLatin1Char('\t')) + QStringLiteral("last")));
}

TEST(AgentDocumentParserTest, LongTextIsCut)
{
    const QByteArray package = docx(wordParagraph(QByteArray(300000, 'x')));
    const QString text = documentParser.extract(package, QStringLiteral("long.docx"));
    // The limit of 262144 characters applies to the document's text; the note is added on top, so
    // the result is slightly longer than the limit.
    EXPECT_EQ(text, QString(262144, QLatin1Char('x')) + QStringLiteral("\n\n[文档内容已截断]"));
}

// A document type declaration defines no entities: the exponential entity trick stays
// a literal reference instead of expanding.
TEST(AgentDocumentParserTest, EntitiesAreNotExpanded)
{
    // a0 holds ten letters and each later entity repeats the one before it ten times, so expanding
    // a9 in full would give 10^10 characters.
    QByteArray doctype = "<?xml version=\"1.0\"?>\n<!DOCTYPE w:document [<!ENTITY a0 \"AAAAAAAAAA\">";
    for (int i = 1; i <= 9; ++i) {
        doctype += "<!ENTITY a" + QByteArray::number(i) + " \"";
        for (int j = 0; j < 10; ++j)
            doctype += "&a" + QByteArray::number(i - 1) + ";";
        doctype += "\">";
    }
    doctype += "]>\n";
    const QByteArray package = zipParts({{QStringLiteral("word/document.xml"),
                                          doctype + "<w:document xmlns:w=\"urn:w\"><w:body>" + wordParagraph("&a9; &amp; &#x4E2D;")
                                              + "</w:body></w:document>"}});
    // The predefined &amp; and the numeric character reference need no declaration and are still
    // decoded; only the declared entity stays as written.
    EXPECT_EQ(documentParser.extract(package, QStringLiteral("e.docx")), QStringLiteral("&a9; & 中"));
}

TEST(AgentDocumentParserTest, FailureMessages)
{
    const QByteArray validDocx = docx(wordParagraph("x"));
    QByteArray damaged = validDocx;
    // A zip archive keeps its central directory at the end, so cutting off the second half removes
    // the part needed to open it.
    damaged.truncate(damaged.size() / 2);
    // The first case is one byte over 20 * 1024 * 1024 and also has an unsupported extension, so
    // its message shows that size is tested first. A dot in a folder name gives no extension, nor
    // does a leading dot with nothing before it; both messages then show an empty one. In the last
    // case there is no shared strings part, so index 3 resolves to nothing and the only cell is
    // empty.
    const QList<std::tuple<const char *, QByteArray, QString, QString>> cases = {
        {"size before kind", QByteArray(20971521, 'x'), QStringLiteral("x.pdf"), QStringLiteral("文档超过 20 MB。")},
        {"other kind", validDocx, QStringLiteral("notes.doc"), QStringLiteral("不支持 .doc 文档。")},
        {"no extension", validDocx, QStringLiteral("dir.v2/README"), QStringLiteral("不支持 . 文档。")},
        {"leading dot only", validDocx, QStringLiteral(".docx"), QStringLiteral("不支持 . 文档。")},
        {"not an archive", QByteArray("plain text"), QStringLiteral("a.docx"), QStringLiteral("文档已损坏，无法作为 Office 文件打开。")},
        {"damaged archive", damaged, QStringLiteral("a.docx"), QStringLiteral("文档已损坏，无法作为 Office 文件打开。")},
        {"no workbook", zipParts({{QStringLiteral("xl/sharedStrings.xml"), "<sst/>"}}), QStringLiteral("a.xlsx"),
         QStringLiteral("文档缺少 xl/workbook.xml。")},
        {"malformed part", zipParts({{QStringLiteral("word/document.xml"), "<w:document><w:p>"}}), QStringLiteral("a.docx"),
         QStringLiteral("文档中的 word/document.xml 不是格式正确的 XML。")},
        {"no text", docx(wordParagraph(" \t ")), QStringLiteral("a.docx"), QStringLiteral("文档中没有可读取的文本。")},
        {"no slides", zipParts({{QStringLiteral("ppt/presentation.xml"), "<p/>"}}), QStringLiteral("a.pptx"),
         QStringLiteral("文档中没有可读取的文本。")},
        {"bad shared index only", workbookPackage("<row><c t=\"s\"><v>3</v></c></row>"), QStringLiteral("a.xlsx"),
         QStringLiteral("文档中没有可读取的文本。")},
    };
    for (const auto &[label, bytes, name, message] : cases)
        EXPECT_EQ(failureOf(bytes, name), message) << label;
}

// The expanded limit counts what is inflated: an honest archive over 40 MiB and one
// that declares 10 MB but inflates to 1 GB are both refused, and the forged one is
// stopped near the limit rather than inflated whole.
TEST(AgentDocumentParserTest, ExpandedSizeCountsInflatedBytes)
{
    // 41943041 is 40 * 1024 * 1024 + 1, the smallest size that is refused.
    const QByteArray honest = forgedZeroArchive(QStringLiteral("word/document.xml"), 41943041, 41943041);
    EXPECT_EQ(failureOf(honest, QStringLiteral("a.docx")), QStringLiteral("文档展开后超过 40 MB。"));
    // One byte less gets past the limit. The media part holds no document text, so extraction goes
    // on to fail for that reason instead.
    const QByteArray atLimit = forgedZeroArchive(QStringLiteral("word/media/zero.bin"), 41943040, 41943040);
    EXPECT_EQ(failureOf(atLimit, QStringLiteral("a.docx")), QStringLiteral("文档中没有可读取的文本。"));

    const QByteArray forged = forgedZeroArchive(QStringLiteral("word/document.xml"), 10 * 1000 * 1000, 1ull << 30);
    // The forged package itself must stay within the 20 MB input limit, or it would be refused for
    // its packed size and the inflation check would not be reached.
    ASSERT_LT(forged.size(), 20971520);
    // Reset the peak resident size, so the peak read afterwards is this extraction's.
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    ASSERT_TRUE(clear.open(QIODevice::WriteOnly));
    clear.write("5");
    // QFile buffers writes, so closing makes sure the reset has reached the kernel before the
    // extraction starts.
    clear.close();
    EXPECT_EQ(failureOf(forged, QStringLiteral("bomb.docx")), QStringLiteral("文档展开后超过 40 MB。"));
    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    qint64 peakKiB = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The line has the form "VmHWM: 12345 kB"; dropping the six-character label and the
        // padding leaves the number as the first word.
        if (line.startsWith("VmHWM:"))
            peakKiB = line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    // The bound is 256 MiB, a quarter of what the archive inflates to, so holding the whole
    // inflated part in memory would break it.
    EXPECT_LT(peakKiB, 256 * 1024) << "peak resident KiB";
}

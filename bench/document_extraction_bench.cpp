// Office text extraction of a 20 MB docx and a spreadsheet of random text, run on a
// worker thread as the attachment reader runs it, against `unzip -p` of the same XML
// parts piped to `wc` in the same run. Last line: the throughput ratio (ours / peer;
// the bar is 0.3).
#include "agent/extraction/agent_document_parser.h"
#include "bench_median.h"
#include "support/office_package_writer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <cstdio>
#include <vector>

namespace {

// Generates a Word document and a spreadsheet from seeded random text, keeps each in memory for
// the parser and writes it to disk for unzip. Five rounds per document alternate the parser on a
// pool thread with an unzip and wc pipeline over the listed XML parts. The medians of both
// documents are summed per side, and the peer's sum is divided by the parser's, so a higher figure
// means faster extraction.
QByteArray randomWord(QRandomGenerator &random, int length)
{
    QByteArray word(length, Qt::Uninitialized);
    for (char &c : word)
        c = char('a' + random.bounded(26));
    return word;
}

// Paragraphs of random words until the part is about `bytes` long.
QByteArray wordBody(QRandomGenerator &random, qsizetype bytes)
{
    QByteArray body;
    // The loop stops after the paragraph that crosses the target, so the body can overshoot.
    // Twelve words of at most 10 letters with their spaces are 132 bytes plus short tags, well
    // inside the extra 4096.
    body.reserve(bytes + 4096);
    while (body.size() < bytes) {
        QByteArray line;
        for (int i = 0; i < 12; ++i)
            line += randomWord(random, 3 + int(random.bounded(8))) + ' ';
        body += "<w:p><w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">" + line + "</w:t></w:r></w:p>";
    }
    return OfficePackageWriter::wordDocument(body);
}

// Builds a one-sheet workbook whose parts refer to each other: the sheet's rId1 leads through the
// relationships part to sheet1.xml, and its cells point into the shared strings by index. The
// strings are therefore generated first.
OfficePackageWriter::Parts spreadsheetParts(QRandomGenerator &random, qsizetype stringBytes, qsizetype sheetBytes)
{
    QByteArray shared = "<sst xmlns=\"urn:s\">";
    int strings = 0;
    while (shared.size() < stringBytes) {
        shared += "<si><t>" + randomWord(random, 24) + ' ' + randomWord(random, 16) + "</t></si>";
        // The count becomes the exclusive upper bound for the cell indexes, so each index names an
        // existing string. An entry takes 57 bytes, so 22 MB holds about 386,000 of them.
        ++strings;
    }
    shared += "</sst>";
    QByteArray sheet = "<worksheet xmlns=\"urn:s\"><sheetData>";
    for (int row = 1; sheet.size() < sheetBytes; ++row) {
        const QByteArray r = QByteArray::number(row);
        // Each row mixes a shared string in A, a decimal number in B and a boolean in D. Column C
        // is left out, so the parser meets a gap in every row.
        sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"s\"><v>" + QByteArray::number(random.bounded(strings))
            + "</v></c><c r=\"B" + r + "\"><v>" + QByteArray::number(random.bounded(1000000000)) + "."
            + QByteArray::number(random.bounded(1000000)) + "</v></c><c r=\"D" + r + "\" t=\"b\"><v>"
            + QByteArray::number(random.bounded(2)) + "</v></c></row>";
    }
    sheet += "</sheetData></worksheet>";
    return {
        {QStringLiteral("xl/workbook.xml"), "<workbook xmlns:r=\"urn:r\"><sheets><sheet name=\"数据\" r:id=\"rId1\"/></sheets></workbook>"},
        {QStringLiteral("xl/_rels/workbook.xml.rels"),
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {QStringLiteral("xl/sharedStrings.xml"), shared},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
    };
}

// One test input for both sides: the parser gets the bytes and the name, while unzip gets the file
// on disk and xmlParts. That list must match the parts put into the package, or the peer unpacks a
// different amount of XML.
struct Document {
    QString name;
    QByteArray bytes;
    QStringList xmlParts;
};

// unzip -p of the XML parts piped to wc, through a shell pipeline of fixed arguments.
double peerMs(const QString &path, const QStringList &parts)
{
    QProcess unzip;
    QProcess wc;
    // Must be set before either process starts. The two are then joined by a pipe of their own, so
    // the data does not pass through this program and slow the peer down.
    unzip.setStandardOutputProcess(&wc);
    wc.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    unzip.start(QStringLiteral("unzip"), QStringList{QStringLiteral("-p"), path} + parts);
    wc.start(QStringLiteral("wc"), QStringList{});
    unzip.waitForFinished(-1);
    wc.waitForFinished(-1);
    return double(timer.nsecsElapsed()) / 1e6;
}

// The time includes handing the job to the thread pool and waiting for it. The lambda captures by
// reference, which holds because this function blocks until the job has finished.
double oursMs(const Document &document)
{
    const AgentDocumentParser parser;
    QElapsedTimer timer;
    timer.start();
    QFuture<QString> extraction = QtConcurrent::run([&] { return parser.extract(document.bytes, document.name); });
    extraction.waitForFinished();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    // Checked after the time is taken. Empty text means nothing was extracted, and a quick failure
    // would otherwise pass for a fast run.
    if (extraction.result().isEmpty())
        std::abort();
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // The fixed seed repeats the same content on each run of a build. Both documents draw from
    // this one generator in turn, so changing the first one's size also changes the second one's
    // text.
    QRandomGenerator random(11);

    // The sizes passed in are bytes of uncompressed XML. The zipped packages are smaller, though
    // random letters compress poorly.
    const QList<Document> documents = {
        {QStringLiteral("report.docx"),
         OfficePackageWriter::zipParts({{QStringLiteral("word/document.xml"), wordBody(random, 39 * 1000 * 1000)}}),
         {QStringLiteral("word/document.xml")}},
        {QStringLiteral("table.xlsx"),
         OfficePackageWriter::zipParts(spreadsheetParts(random, 22 * 1000 * 1000, 17 * 1000 * 1000)),
         {QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/_rels/workbook.xml.rels"), QStringLiteral("xl/sharedStrings.xml"),
          QStringLiteral("xl/worksheets/sheet1.xml")}},
    };
    double ourTotal = 0;
    double peerTotal = 0;
    for (const Document &document : documents) {
        const QString path = folder.filePath(document.name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(document.bytes) != document.bytes.size())
            return 1;
        // Closing flushes the buffered data, so unzip finds the complete package.
        file.close();
        std::vector<double> ours;
        std::vector<double> peer;
        for (int round = 0; round < 5; ++round) {
            ours.push_back(oursMs(document));
            peer.push_back(peerMs(path, document.xmlParts));
        }
        std::printf("%s: %.1f MB, extract %.0f ms, unzip -p | wc %.0f ms\n", qPrintable(document.name),
                    double(document.bytes.size()) / 1e6, median(ours), median(peer));
        ourTotal += median(ours);
        peerTotal += median(peer);
    }
    // Both sides process the same documents, so the throughput ratio is the inverse of the time
    // ratio. With 120 ms for the peer and 400 ms for the parser it is 0.30.
    std::printf("throughput ratio (extract / unzip -p | wc, bar 0.3): %.2f\n", peerTotal / ourTotal);
    return 0;
}

/*
 * Generates small PDFs, runs them through the asynchronous AgentPdfParser and checks the extracted
 * text or the message shown to the user. extractText waits for the parser's task, whose exception
 * surfaces in the waiting call; failureOf relies on that to turn an AgentFormatException into its
 * message. The page text clean-up is also tested directly, without a PDF.
 */
#include "agent/extraction/agent_pdf_parser.h"
#include "agent/records/agent_format_exception.h"

#include "support/await_task.h"
#include "support/pdf_test_writer.h"

#include <gtest/gtest.h>

using namespace PdfTestWriter;

namespace {

const AgentPdfParser pdfParser;

QString extractText(const QByteArray &pdf)
{
    return awaitTask(pdfParser.extract(pdf, QStringLiteral("doc.pdf")), 120000);
}

QString failureOf(const QByteArray &pdf)
{
    try {
        extractText(pdf);
    } catch (const AgentFormatException &error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

QList<QByteArrayList> pagesOf(int count, const QByteArray &line)
{
    return QList<QByteArrayList>(count, QByteArrayList{line});
}

} // namespace

TEST(AgentPdfParserTest, PagesWithTextGetMarkers)
{
    // The empty second page gets no marker but still counts, so the third page keeps its number.
    // Parentheses delimit strings in PDF syntax, so the title also checks that escaped ones come
    // back intact.
    const QByteArray pdf = pdfWithPages({{"First page"}, {}, {"Third (page)", "second line"}});
    EXPECT_EQ(extractText(pdf), QStringLiteral("[第 1 页]\nFirst page\n\n[第 3 页]\nThird (page)\nsecond line"));
}

TEST(AgentPdfParserTest, PageTextIsNormalised)
{
    // Line ends become \n first, then runs of spaces and tabs shrink to one space and vanish at
    // line edges. A line of only blanks therefore counts as empty, and a longer run of empty lines
    // shrinks to one. The NUL character is removed without leaving a space, giving "ab".
    const QList<std::pair<QString, QString>> cases = {
        {QStringLiteral("a\r\nb\rc"), QStringLiteral("a\nb\nc")},
        {QStringLiteral("  x\t\t y  \t"), QStringLiteral("x y")},
        {QStringLiteral("a\n\n\n\nb"), QStringLiteral("a\n\nb")},
        {QStringLiteral("a\r\n \t\r\n\r\n\r\nb"), QStringLiteral("a\n\nb")},
        {QStringLiteral("\n\n a") + QChar(0) + QStringLiteral("b \n\n"), QStringLiteral("ab")},
        {QStringLiteral(" \t\r\n "), QString()},
    };
    for (const auto &[raw, cleaned] : cases)
        EXPECT_EQ(AgentPdfParser::normalizePageText(raw), cleaned) << raw.toStdString();
}

TEST(AgentPdfParserTest, PageCountLimit)
{
    // 501 pages is the first count refused; 500 must still be read through to the last page.
    EXPECT_EQ(failureOf(pdfWithPages(pagesOf(501, "p"))), QStringLiteral("PDF 超过 500 页，请只附加需要分析的部分。"));
    const QString text = extractText(pdfWithPages(pagesOf(500, "p")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("[第 500 页]\np")));
}

TEST(AgentPdfParserTest, LongTextIsCutAtTheLimit)
{
    const QByteArray line(90, 'w');
    // 70 pages of 60 lines with 90 letters make 378000 characters, well over the text limit, while
    // the page count stays far below its own.
    const QByteArray pdf = pdfWithPages(QList<QByteArrayList>(70, QByteArrayList(60, line)));
    const QString text = extractText(pdf);
    const QString note = QStringLiteral("\n\n[PDF 内容已截断]");
    ASSERT_TRUE(text.endsWith(note));
    // Page markers count towards the 262144 characters; the truncation note does not.
    EXPECT_EQ(text.size() - note.size(), 262144);
    EXPECT_TRUE(text.startsWith(QStringLiteral("[第 1 页]\n") + QString::fromLatin1(line)));
}

// What the user is told for files the engine cannot read.
TEST(AgentPdfParserTest, FailureMessages)
{
    const QByteArray valid = pdfWithPages({{"secret text"}});
    // With a user password set, the file cannot be opened without it, which is what leads to the
    // encrypted message.
    const QByteArray encrypted = throughQpdf(
        valid, {QStringLiteral("--encrypt"), QStringLiteral("user-pass"), QStringLiteral("owner-pass"), QStringLiteral("256"), QStringLiteral("--")});
    QByteArray oversized = "%PDF-1.4\n";
    // Subtracting the header's length brings the total to exactly 20971521 bytes, one over the
    // limit.
    oversized += QByteArray(20971521 - oversized.size(), ' ');
    // The second case lacks a PDF header as well, so its message shows that size is tested before
    // the header. "%PDF" alone is not accepted as a header. The last case has two valid pages
    // without text, as a scan would.
    const QList<std::tuple<const char *, QByteArray, QString>> cases = {
        {"one byte over the size limit", oversized, QStringLiteral("PDF 超过 20 MB。")},
        {"oversized without header", QByteArray(20971521, 'x'), QStringLiteral("PDF 超过 20 MB。")},
        {"no header", QByteArray("hello world"), QStringLiteral("文件不是有效的 PDF。")},
        {"too short", QByteArray("%PDF"), QStringLiteral("文件不是有效的 PDF。")},
        {"encrypted", encrypted, QStringLiteral("PDF 已加密，请先移除密码。")},
        {"damaged", QByteArray("%PDF-1.7\n this is not a document at all\n"), QStringLiteral("PDF 无法读取：文件格式无效或已损坏。")},
        {"scanned", pdfWithPages({{}, {}}), QStringLiteral("PDF 中没有可提取的文本；扫描版 PDF 暂不支持 OCR。")},
    };
    for (const auto &[label, bytes, message] : cases)
        EXPECT_EQ(failureOf(bytes), message) << label;
}

// A file of exactly the size limit passes the size test; the engine's repair of a cut
// file yields what it could recover, or the damaged-file message, never a crash.
TEST(AgentPdfParserTest, SizeBoundaryAndTruncatedFiles)
{
    QByteArray padded = pdfWithPages({{"padded"}});
    // Newlines after the end of the document bring it to exactly 20971520 bytes without touching
    // its objects.
    padded += QByteArray(20971520 - padded.size(), '\n');
    EXPECT_EQ(extractText(padded), QStringLiteral("[第 1 页]\npadded"));

    const QByteArray whole = pdfWithPages({{"kept page"}, {"second page"}});
    // Cutting at the first "xref" removes the cross-reference table and the trailer, which a
    // reader normally uses to find the objects, so the engine has to rebuild them.
    const QByteArray cut = whole.left(whole.indexOf("xref"));
    const QString outcome = [&] {
        try {
            return extractText(cut);
        } catch (const AgentFormatException &error) {
            return error.message();
        }
    }();
    EXPECT_TRUE(outcome.startsWith(QStringLiteral("[第 1 页]\nkept page")) || outcome.startsWith(QStringLiteral("PDF 无法读取："))
                || outcome.startsWith(QStringLiteral("PDF 中没有可提取的文本")))
        << outcome.toStdString();
}

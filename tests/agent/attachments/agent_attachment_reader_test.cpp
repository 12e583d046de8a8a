/*
 * Feeds the attachment reader files that are already in memory and checks what they become and
 * which notice comes back. Small helpers build sources of a given size and lists of existing
 * attachments, and readAll() waits for the asynchronous read. A read yields the accepted
 * attachments in source order and at most one notice, that of the first problem, so a refused file
 * does not stop those after it. Existing attachments count towards the limits and the id numbers
 * but are not part of the result.
 */
#include "agent/attachments/agent_attachment_reader.h"

#include "support/await_task.h"
#include "support/office_package_writer.h"
#include "support/pdf_test_writer.h"

#include <gtest/gtest.h>

namespace {

// All tests share this const reader, so their results hold only if a read leaves nothing behind
// for the next.
const AgentAttachmentReader reader;

AgentAttachmentPickResult readAll(const QList<AgentAttachmentSource> &sources, const QList<AgentAttachment> &existing = {})
{
    return awaitTask(reader.read(sources, existing), 120000);
}

// Images come first, then texts: existingOf(1, 1) gives old-0 as an image and old-1 as a text.
// They have no contents, as only their number and kind matter.
QList<AgentAttachment> existingOf(int images, int texts)
{
    QList<AgentAttachment> list;
    for (int i = 0; i < images + texts; ++i) {
        AgentAttachment item;
        item.id = QStringLiteral("old-%1").arg(i);
        item.name = QStringLiteral("old");
        item.kind = i < images ? AgentAttachmentKind::image : AgentAttachmentKind::text;
        list.append(item);
    }
    return list;
}

QStringList namesOf(const AgentAttachmentPickResult &result)
{
    QStringList names;
    for (const AgentAttachment &item : result.attachments)
        names.append(item.name);
    return names;
}

// Filled with the letter a, so it has no zero byte and passes as text at any size.
AgentAttachmentSource text(const QString &name, qsizetype size = 4)
{
    return {name, QByteArray(size, 'a')};
}

// The bytes are no real image; such a source is accepted by its extension.
AgentAttachmentSource image(const QString &name, qsizetype size = 16)
{
    return {name, QByteArray(size, '\x89')};
}

} // namespace

// The per-message limits: counts, sizes, zero bytes, extensions, and the first notice.
TEST(AgentAttachmentReaderTest, LimitsAndNotices)
{
    struct Case {
        const char *label;
        QList<AgentAttachmentSource> sources;
        QList<AgentAttachment> existing;
        QStringList attached;
        // No value means that the read must finish without a notice.
        std::optional<QString> notice;
    };
    // Sizes are tested at the limit and one byte above: 10 * 1024 * 1024 = 10485760 for images,
    // 256 * 1024 = 262144 for text. Images have their own limit of 4 within the 8 attachments, so
    // three existing ones leave room for one of two. With a full message the unknown extension
    // isn't even reported. A leading dot starts no extension: .env is refused, config.env is
    // taken.
    const QList<Case> cases = {
        {"full message, sources not looked at", {text(QStringLiteral("a.zzz"))}, existingOf(0, 8), {}, QStringLiteral("最多添加 8 个附件。")},
        {"six attached, three dropped", {text(QStringLiteral("1.txt")), text(QStringLiteral("2.txt")), text(QStringLiteral("3.txt"))},
         existingOf(0, 6), {QStringLiteral("1.txt"), QStringLiteral("2.txt")}, QStringLiteral("最多添加 8 个附件。")},
        {"three images and two more", {image(QStringLiteral("a.png")), image(QStringLiteral("b.jpg"))}, existingOf(3, 0),
         {QStringLiteral("a.png")}, QStringLiteral("最多添加 4 张图片。")},
        {"image at the limit", {image(QStringLiteral("big.webp"), 10485760)}, {}, {QStringLiteral("big.webp")}, std::nullopt},
        {"image over the limit", {image(QStringLiteral("big.gif"), 10485761)}, {}, {}, QStringLiteral("big.gif 超过 10 MB。")},
        {"text at the limit", {text(QStringLiteral("t.md"), 262144)}, {}, {QStringLiteral("t.md")}, std::nullopt},
        {"text over the limit", {text(QStringLiteral("t.log"), 262145)}, {},
         {}, QStringLiteral("t.log 超过 256 KB，请只附加需要分析的代码或文本。")},
        {"zero byte in text", {{QStringLiteral("bin.c"), QByteArray("ab\0cd", 5)}}, {}, {}, QStringLiteral("bin.c 不是可读取的文本文件。")},
        {"upper-case extension", {text(QStringLiteral("NOTES.TXT"))}, {}, {QStringLiteral("NOTES.TXT")}, std::nullopt},
        {"no dot", {text(QStringLiteral("Makefile"))}, {}, {}, QStringLiteral("Makefile 的文件类型暂不支持。")},
        {"only a leading dot", {text(QStringLiteral(".env"))}, {}, {}, QStringLiteral(".env 的文件类型暂不支持。")},
        {"env with a stem", {text(QStringLiteral("/etc/app/config.env"))}, {}, {QStringLiteral("/etc/app/config.env")}, std::nullopt},
        {"first of two reasons", {text(QStringLiteral("a.exe")), text(QStringLiteral("ok.py")), image(QStringLiteral("b.png"), 10485761)},
         {}, {QStringLiteral("ok.py")}, QStringLiteral("a.exe 的文件类型暂不支持。")},
        {"empty file", {text(QStringLiteral("empty.txt"), 0)}, {}, {QStringLiteral("empty.txt")}, std::nullopt},
    };
    // EXPECT lets the remaining rows run after a failure; the label tells which row it was.
    for (const Case &c : cases) {
        const AgentAttachmentPickResult result = readAll(c.sources, c.existing);
        EXPECT_EQ(namesOf(result), c.attached) << c.label;
        EXPECT_EQ(result.notice, c.notice) << c.label;
    }
}

// What each kind of file becomes: Base64 images, decoded text, extracted documents.
TEST(AgentAttachmentReaderTest, AttachmentRecords)
{
    const QByteArray docx = OfficePackageWriter::docx(OfficePackageWriter::wordParagraph("文档正文"));
    const QByteArray pdf = PdfTestWriter::pdfWithPages({{"pdf body"}});
    // Six files and two existing attachments make exactly 8, so the limit is reached without a
    // notice.
    const AgentAttachmentPickResult result = readAll(
        {{QStringLiteral("shot.JPEG"), QByteArray("\xff\xd8\xff", 3)},
         {QStringLiteral("a.docx"), docx},
         {QStringLiteral("b.pdf"), pdf},
         {QStringLiteral("c.tsx"), QByteArray("const a = '\xe4\xb8\xad\xff';")},
         {QStringLiteral("d.yml"), QByteArray("k: v")},
         {QStringLiteral("e.ps1"), QByteArray("echo")}},
        existingOf(1, 1));
    ASSERT_EQ(result.attachments.size(), 6);
    EXPECT_EQ(result.notice, std::nullopt);
    // Name, kind, type and text of each file. The byte FF in c.tsx is not valid UTF-8 and becomes
    // U+FFFD, while the character before it survives. Text taken from a PDF gets a line with the
    // page number in front.
    const QList<std::tuple<QString, AgentAttachmentKind, QString, QString>> expected = {
        {QStringLiteral("shot.JPEG"), AgentAttachmentKind::image, QStringLiteral("image/jpeg"), QString()},
        {QStringLiteral("a.docx"), AgentAttachmentKind::text,
         QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document"), QStringLiteral("文档正文")},
        {QStringLiteral("b.pdf"), AgentAttachmentKind::text, QStringLiteral("application/pdf"), QStringLiteral("[第 1 页]\npdf body")},
        {QStringLiteral("c.tsx"), AgentAttachmentKind::text, QStringLiteral("text/javascript"),
         QStringLiteral("const a = '中") + QChar(0xfffd) + QStringLiteral("';")},
        {QStringLiteral("d.yml"), AgentAttachmentKind::text, QStringLiteral("text/yaml"), QStringLiteral("k: v")},
        {QStringLiteral("e.ps1"), AgentAttachmentKind::text, QStringLiteral("text/plain"), QStringLiteral("echo")},
    };
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const AgentAttachment &item = result.attachments[i];
        const auto &[name, kind, mimeType, body] = expected[i];
        EXPECT_EQ(item.name, name);
        EXPECT_EQ(item.kind, kind) << name.toStdString();
        EXPECT_EQ(item.mimeType, mimeType) << name.toStdString();
        EXPECT_EQ(item.text, body) << name.toStdString();
        EXPECT_TRUE(item.id.startsWith(QStringLiteral("attachment-")));
        // Numbering starts after the two existing attachments: shot.JPEG ends in -2, e.ps1 in -7.
        // The middle part of the id is left unchecked.
        EXPECT_TRUE(item.id.endsWith(QStringLiteral("-%1").arg(2 + i))) << item.id.toStdString();
    }
    // FF D8 FF in Base64; only the image keeps its bytes, and the document below keeps just its
    // text.
    EXPECT_EQ(result.attachments[0].base64Data, QByteArray("/9j/"));
    EXPECT_EQ(result.attachments[0].size, 3);
    // The size is that of the file read, not of the text extracted from it.
    EXPECT_EQ(result.attachments[1].size, docx.size());
    EXPECT_TRUE(result.attachments[1].base64Data.isEmpty());
}

// A document the parsers refuse becomes a notice naming the file; the others still come.
TEST(AgentAttachmentReaderTest, RefusedDocumentsBecomeNotices)
{
    // Two refused documents surround a good one, to show that reading goes on after a failure.
    const AgentAttachmentPickResult result = readAll({
        {QStringLiteral("scan.pdf"), PdfTestWriter::pdfWithPages({{}})},
        text(QStringLiteral("after.csv")),
        {QStringLiteral("broken.xlsx"), QByteArray("not a zip")},
    });
    EXPECT_EQ(namesOf(result), QStringList{QStringLiteral("after.csv")});
    // The notice is the file name followed by the reason; broken.xlsx fails too, but later, so it
    // isn't mentioned.
    EXPECT_EQ(result.notice, QStringLiteral("scan.pdf PDF 中没有可提取的文本；扫描版 PDF 暂不支持 OCR。"));

    // Read alone, the broken workbook shows its own reason.
    const AgentAttachmentPickResult broken = readAll({{QStringLiteral("broken.xlsx"), QByteArray("not a zip")}});
    EXPECT_EQ(broken.notice, QStringLiteral("broken.xlsx 文档已损坏，无法作为 Office 文件打开。"));
}

// The picker passes this same list to the dialog, so what can be chosen and what can be read stay
// together.
TEST(AgentAttachmentReaderTest, ExtensionListIsTheDialogFilter)
{
    const QStringList &extensions = agentAttachmentExtensions();
    // The count and both ends are fixed, so adding or removing an extension means changing this
    // test too.
    EXPECT_EQ(extensions.size(), 52);
    EXPECT_EQ(extensions.first(), QStringLiteral("png"));
    EXPECT_EQ(extensions.last(), QStringLiteral("log"));
    // A copy, because removeDuplicates() changes the list it is called on. It returns how many
    // entries it removed, so 0 proves that none repeats.
    QStringList unique = extensions;
    EXPECT_EQ(unique.removeDuplicates(), 0);
}

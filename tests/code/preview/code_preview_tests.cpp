/*
 * Tests the preview side of the code workspace, from plain helpers up to the models a view binds
 * to. Text, icon and geometry functions are called directly, and CodePdfDocument is opened and
 * rendered from bytes built in memory. The model tests put files into a CodeWorkspaceRig, open
 * them through its session, and then point a model at the same path. Since the PDF and Office
 * models work asynchronously, those tests wait on the model's state flags before checking results.
 */
#include "code/support/code_workspace_rig.h"

#include "code/preview/code_file_preview_model.h"
#include "code/preview/code_office_preview_model.h"
#include "code/preview/code_pdf_document.h"
#include "code/preview/code_pdf_page_geometry.h"
#include "code/preview/code_pdf_preview_model.h"
#include "code/preview/code_preview_exception.h"
#include "code/preview/code_preview_texts.h"
#include "support/office_package_writer.h"
#include "support/pdf_test_writer.h"

#include <cmath>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds a single blank page of the given size. The references 2 0 R and 3 0 R rely on the strings
// being numbered from 1 in list order, so they cannot be reordered.
QByteArray pdfOfPageSize(int width, int height)
{
    const QByteArray box = QByteArray::number(width) + " " + QByteArray::number(height);
    return pdfDocumentBytes({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                             "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + box + "] >>"});
}

QByteArray pdfWithoutPages()
{
    return pdfDocumentBytes({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [] /Count 0 >>"});
}

// Turns the outcome into text: the exception's message, or "opened" when nothing was thrown, so an
// unexpected success shows up as a mismatch. Other exception types pass through and fail the test.
QString openFailure(const QByteArray &bytes)
{
    try {
        awaitTask(CodePdfDocument::open(bytes));
    } catch (const CodePreviewException &error) {
        return error.message();
    }
    return QStringLiteral("opened");
}

// A preview model over a document the workspace opened, built as a view would build it.
template<typename Model>
std::unique_ptr<Model> modelFor(CodeWorkspaceSession &session, const QString &path)
{
    auto model = std::make_unique<Model>();
    // classBegin and componentComplete bracket the property writes as the QML engine does, so
    // session and path are both set by the time the model is told it is complete.
    model->classBegin();
    model->setSession(&session);
    model->setPath(path);
    model->componentComplete();
    return model;
}

} // namespace

TEST(CodePreviewTexts, SizesIconsAndRenderGeometry)
{
    // Units step by 1024, with one decimal below 10 and none from there on: 1536 gives "1.5 KB",
    // 10240 gives "10 KB". The unit is picked before rounding, so 1048575 bytes, just short of a
    // megabyte, reads "1024 KB" and not "1.0 MB".
    const QList<std::pair<qint64, QString>> sizes = {
        {512, "512 B"}, {1023, "1023 B"}, {1024, "1.0 KB"}, {1536, "1.5 KB"}, {10240, "10 KB"},
        {1048575, "1024 KB"}, {1048576, "1.0 MB"}, {25165824, "24 MB"},
    };
    for (const auto &[bytes, text] : sizes)
        EXPECT_EQ(codePreviewBytesText(bytes), text) << bytes;

    // The extension decides, whatever its case. "/p/zip" has no dot and so gets the generic icon,
    // as does a png.
    const QList<std::pair<QString, QString>> icons = {
        {"/p/a.ZIP", "archive"}, {"/p/a.tar.gz", "archive"}, {"/p/r.docx", "document"}, {"/p/s.ods", "spreadsheet"},
        {"/p/deck.PPT", "presentation"}, {"/p/song.flac", "audio"}, {"/p/photo.png", "file"}, {"/p/zip", "file"},
    };
    for (const auto &[path, icon] : icons)
        EXPECT_EQ(codeUnsupportedIconName(path), icon) << path.toStdString();
    EXPECT_EQ(codeOfficeIconName("Sheet.XLSX"), "spreadsheet");
    EXPECT_EQ(codeOfficeIconName("talk.pptx"), "presentation");
    EXPECT_EQ(codeOfficeIconName("notes.docx"), "document");

    // Width times ratio is rounded and held between 320 and 1800: 200 is raised to 320, 1000 * 2
    // is cut to 1800, and 640.4 * 1.5 = 960.6 becomes 961.
    EXPECT_EQ(CodePdfPageGeometry::targetWidth(200, 1), 320);
    EXPECT_EQ(CodePdfPageGeometry::targetWidth(1000, 2), 1800);
    EXPECT_EQ(CodePdfPageGeometry::targetWidth(640.4, 1.5), 961);
    // A screen ratio QML could not read is taken as 1, never as an impossible width.
    EXPECT_EQ(CodePdfPageGeometry::targetWidth(640, std::nan("")), 640);
    // Multiplying by zero would end at the lower bound of 320; 640 shows the ratio was replaced by
    // 1.
    EXPECT_EQ(CodePdfPageGeometry::targetWidth(640, 0), 640);
    // The height follows the page's proportions up to 2400: 1800 * 1000 / 100 would be 18000 and
    // is capped, while 320 * 842 / 595 = 452.8 rounds to 453.
    EXPECT_EQ(CodePdfPageGeometry::pixelHeight(1800, QSizeF(100, 1000)), 2400);
    EXPECT_EQ(CodePdfPageGeometry::pixelHeight(320, QSizeF(595, 842)), 453);
}

TEST(CodePdfDocument, RendersPagesOpaqueAtTheAskedWidth)
{
    // A page with one blue square and nothing else: the engine leaves the rest transparent.
    const auto document = awaitTask(CodePdfDocument::open(PdfTestWriter::pdfWithPages({{}, {"second"}})));
    ASSERT_EQ(document->pageCount(), 2);
    // At 595 pixels wide one pixel equals one PDF point, so page coordinates can be used directly
    // as pixel positions below.
    const QImage page = awaitTask(CodePdfDocument::render(document, 0, 595));
    EXPECT_EQ(page.size(), QSize(595, 842));
    EXPECT_FALSE(page.hasAlphaChannel());
    EXPECT_EQ(page.pixelColor(5, 5), QColor(Qt::white));
    // PDF measures y from the bottom edge and QImage from the top, hence the subtraction.
    EXPECT_EQ(page.pixelColor(100, 842 - 100), QColor(0, 0, 255));

    const auto tall = awaitTask(CodePdfDocument::open(pdfOfPageSize(100, 1000)));
    EXPECT_EQ(awaitTask(CodePdfDocument::render(tall, 0, 1800)).size(), QSize(1800, 2400));
    CodePdfDocument::release(tall);
}

TEST(CodePdfDocument, OpenFailuresCarryTheirTexts)
{
    // The non-empty user password matters: a PDF with just an owner password can still be opened
    // without entering one.
    const QByteArray encrypted = PdfTestWriter::throughQpdf(
        PdfTestWriter::pdfWithPages({{"secret"}}),
        {"--encrypt", "user-pw", "owner-pw", "256", "--"});
    EXPECT_EQ(openFailure(encrypted), "PDF 已加密，请下载后使用能够输入密码的应用打开。");
    EXPECT_EQ(openFailure(pdfWithoutPages()), "PDF 预览未能打开，请下载到本机后重试。");
    EXPECT_EQ(openFailure("not a pdf at all"), "PDF 无法读取：文件格式无效或已损坏。");
}

TEST(CodePdfPreviewModel, PageChangeDropsTheRenderInFlight)
{
    CodeWorkspaceRig rig;
    CodeWorkspaceSession &session = rig.started();
    QList<QByteArrayList> pages;
    for (int i = 0; i < 10; ++i)
        pages.append(QByteArrayList{"page " + QByteArray::number(i + 1)});
    rig.put("manual.pdf", PdfTestWriter::pdfWithPages(pages));
    awaitTask(session.openFile(rig.path("manual.pdf")));

    auto model = modelFor<CodePdfPreviewModel>(session, rig.path("manual.pdf"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->opening(); }, 10000));
    EXPECT_EQ(model->pageCount(), 10);
    EXPECT_TRUE(model->errorText().isEmpty());

    model->scheduleRender(900);
    model->scheduleRender(900); // a width already scheduled is not scheduled twice
    // The render starts some time after scheduling. Waiting until it is running ensures that the
    // page change below really interrupts one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rendering(); }, 5000));
    model->selectPage(2); // while page 1 renders
    // Checked without running the event loop in between, so selectPage itself must drop the render
    // and the image.
    EXPECT_FALSE(model->rendering());
    EXPECT_TRUE(model->pageImage().isNull());
    // The same width as before must be accepted again, because the page it was scheduled for has
    // changed.
    model->scheduleRender(900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model->pageImage().isNull() && !model->rendering(); }, 10000));
    EXPECT_EQ(model->pageIndex(), 2);
    EXPECT_EQ(model->renderedWidth(), 900);
    // The page's text sits in its upper left: the page shown is the third, not the first
    // (both render the same layout, so tell them apart by asking the engine directly).
    const auto direct = awaitTask(CodePdfDocument::open(PdfTestWriter::pdfWithPages(pages)));
    EXPECT_EQ(model->pageImage(), awaitTask(CodePdfDocument::render(direct, 2, 900)));
    // Proves that pages 1 and 3 render differently; otherwise the equality above would also pass
    // for a stale first page.
    EXPECT_NE(model->pageImage(), awaitTask(CodePdfDocument::render(direct, 0, 900)));

    QSignalSpy changes(model.get(), &CodePdfPreviewModel::stateChanged);
    model->scheduleRender(900); // same width, image present: nothing to do
    // Runs the event loop for a while, so a render deferred by mistake would have time to signal.
    QTest::qWait(50);
    EXPECT_EQ(changes.count(), 0);
    // Ten pages give indexes 0 to 9, so 10 and -1 lie just outside at either end and are ignored.
    model->selectPage(10);
    model->selectPage(-1);
    EXPECT_EQ(model->pageIndex(), 2);
}

TEST(CodeOfficePreviewModel, EmptyDocumentsFailWithTheParsersMessageEitherWay)
{
    CodeWorkspaceRig rig;
    CodeWorkspaceSession &session = rig.started();
    // Random bytes hardly compress, so the package stays above a megabyte even when zipped. The
    // fixed seed makes them the same on each run, and the size divides evenly into 32-bit words,
    // so no byte is left unfilled.
    QByteArray noise(1200 * 1024, Qt::Uninitialized);
    QRandomGenerator generator(7);
    generator.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    rig.put("small.docx", OfficePackageWriter::docx(""));
    rig.put("large.docx", OfficePackageWriter::zipParts({{"[Content_Types].xml", "<Types/>"},
                                                         {"word/document.xml", OfficePackageWriter::wordDocument("")},
                                                         {"word/media/noise.bin", noise}}));
    // Both documents hold empty text and must report the same error, though the large one alone is
    // extracted off the thread.
    for (const QString &name : {QStringLiteral("small.docx"), QStringLiteral("large.docx")}) {
        awaitTask(session.openFile(rig.path(name)));
        auto model = modelFor<CodeOfficePreviewModel>(session, rig.path(name));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !model->pending(); }, 10000)) << name.toStdString();
        EXPECT_EQ(model->errorText(), "文档中没有可读取的文本。 请下载到本机后检查原文件。");
        EXPECT_EQ(model->extractedOffThread(), name == "large.docx");
    }

    rig.put("table.xlsx", QByteArray("PK not really a workbook"));
    awaitTask(session.openFile(rig.path("table.xlsx")));
    auto sheet = modelFor<CodeOfficePreviewModel>(session, rig.path("table.xlsx"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet->pending(); }, 10000));
    // The parser's own wording is left open here; just the advice appended to it is pinned.
    EXPECT_TRUE(sheet->errorText().endsWith(" 请下载到本机后检查原文件。"));
    EXPECT_TRUE(sheet->monospace());
    EXPECT_EQ(sheet->iconName(), "spreadsheet");
}

TEST(CodeFilePreviewModel, ChoosesTheViewFromKindAndLoadedBytes)
{
    CodeWorkspaceRig rig;
    CodeWorkspaceSession &session = rig.started();
    rig.put("logo.svg", "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='4'/>");
    // Four bytes are enough on disk, because the size passed to openFile below is what puts the
    // file over the limit.
    rig.put("big.png", QByteArray(4, 'x'));
    rig.put("data.bin", QByteArray(3, '\0'));
    awaitTask(session.openFile(rig.path("logo.svg")));
    // Said to be 30 MB: over the preview limit, so the workspace keeps no bytes.
    awaitTask(session.openFile(rig.path("big.png"), 30 * 1024 * 1024));
    awaitTask(session.openFile(rig.path("data.bin")));

    CodeFilePreviewModel chooser;
    chooser.setSessionObject(&session);
    chooser.setPath(rig.path("logo.svg"));
    EXPECT_EQ(chooser.view(), "svg");
    const QString svgKey = chooser.viewKey();
    chooser.setPath(rig.path("big.png"));
    EXPECT_EQ(chooser.view(), "unsupported");
    // One chooser serves both files, so this shows that the key changes when the path does.
    EXPECT_NE(chooser.viewKey(), svgKey);
    EXPECT_EQ(chooser.unsupportedIcon(), "file");
    EXPECT_TRUE(chooser.unsupportedText().startsWith("文件超过 ")) << chooser.unsupportedText().toStdString();
    EXPECT_TRUE(chooser.unsupportedText().endsWith(" 下载后会保留设备上的原文件，可使用系统应用打开。"));
}

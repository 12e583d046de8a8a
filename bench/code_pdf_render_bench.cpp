// A PDF page rendered at 1800 px by the code workspace's PDF preview, off the UI thread:
// a document of dense vector pages is opened through the workspace, then each page is
// selected and rendered at 1800 px wide (as a wide window at device pixel ratio 2 asks)
// while a 1 ms timer beats on the UI thread. The UI thread's longest stall over the
// whole run, against a 16.7 ms frame, is the figure (bar: at most 1.0).

#include "code/code_workspace_session.h"
#include "code/preview/code_pdf_page_geometry.h"
#include "code/preview/code_pdf_preview_model.h"
#include "code/support/fake_sftp_connection.h"
#include "support/pdf_test_writer.h"
#include "ui_thread_pulse.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

constexpr int kPages = 6;
constexpr int kWidth = 1800;
constexpr double kFrameMs = 1000.0 / 60.0;

// A page of 4000 filled and stroked triangles and 60 lines of text: seconds of engine
// work over the run, so a render on the UI thread would show at once.
QByteArray densePdf()
{
    QByteArrayList objects = {"<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray kids;
    for (int page = 0; page < kPages; ++page) {
        const int pageObject = int(objects.size() + 1);
        kids += QByteArray::number(pageObject) + " 0 R ";
        QByteArray content;
        for (int i = 0; i < 4000; ++i) {
            const int x = (i * 37 + page * 11) % 560;
            const int y = (i * 53) % 800;
            content += QByteArray::number((i % 7) / 7.0, 'f', 2) + " 0.3 " + QByteArray::number((i % 5) / 5.0, 'f', 2)
                + " rg " + QByteArray::number(x) + " " + QByteArray::number(y) + " m "
                + QByteArray::number(x + 30) + " " + QByteArray::number(y + 5) + " l "
                + QByteArray::number(x + 12) + " " + QByteArray::number(y + 28) + " l b\n";
        }
        content += "0 0 0 rg BT /F1 9 Tf 30 810 Td 12 TL\n";
        for (int line = 0; line < 60; ++line)
            content += "(Page " + QByteArray::number(page + 1) + " line " + QByteArray::number(line)
                + " of the dense preview document) Tj T*\n";
        content += "ET";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
                       "/Contents " + QByteArray::number(pageObject + 1) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(kPages) + " >>";
    return pdfDocumentBytes(objects);
}

} // namespace

int main(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    QDir().mkpath(home);
    QFile file(home + QStringLiteral("/dense.pdf"));
    file.open(QIODevice::WriteOnly);
    file.write(densePdf());
    file.close();

    auto sftp = std::make_shared<FakeSftpConnection>(home);
    auto shell = std::make_shared<LocalShellConnection>();
    CodeWorkspaceSession::Options options;
    options.storePath = dir.filePath(QStringLiteral("prefs.json"));
    options.openConnection = [sftp, shell]() -> QCoro::Task<CodeWorkspaceSession::Connection> {
        co_return CodeWorkspaceSession::Connection{shell, sftp, false};
    };
    CodeWorkspaceSession session(WorkbenchDeviceLogin{}, QStringLiteral("bench"), options);
    QCoro::waitFor(session.start());
    QCoro::waitFor(session.openFile(file.fileName()));

    UiThreadPulse pulse;
    QElapsedTimer clock;
    pulse.startMeasuring();
    clock.start();
    {
        CodePdfPreviewModel preview;
        preview.classBegin();
        preview.setSession(&session);
        preview.setPath(file.fileName());
        preview.componentComplete();
        if (!QTest::qWaitFor([&] { return !preview.opening(); }, 30000) || !preview.errorText().isEmpty()) {
            std::fprintf(stderr, "the preview did not open: %s\n", qPrintable(preview.errorText()));
            return 1;
        }
        for (int page = 0; page < kPages; ++page) {
            preview.selectPage(page);
            preview.scheduleRender(CodePdfPageGeometry::targetWidth(1000, 2));
            if (!QTest::qWaitFor([&] { return !preview.pageImage().isNull(); }, 60000)
                || preview.pageImage().width() != kWidth) {
                std::fprintf(stderr, "page %d was not rendered at %d px\n", page + 1, kWidth);
                return 1;
            }
        }
    }
    const double elapsedMs = clock.nsecsElapsed() / 1e6;
    pulse.stopMeasuring();
    session.dispose();

    std::printf("%d pages opened and rendered at %d px in %.0f ms (%.0f ms a page)\n", kPages, kWidth, elapsedMs,
                elapsedMs / kPages);
    std::printf("UI thread's longest stall: %.2f ms\n", pulse.longestGapMs());
    std::printf("ratio (longest UI-thread stall / 16.7 ms frame, bar <= 1.0): %.3f\n", pulse.longestGapMs() / kFrameMs);
    return 0;
}

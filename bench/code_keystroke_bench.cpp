// Keystroke to paint in the Code panel's editor column: a 3,000-line C++ file of the
// private sshd's user open in the real column (tabs, gutter, highlighted text field,
// status bar) over its workspace session; a key press until the frame that shows it,
// against a 16.7 ms frame. The same file under a name without a grammar shows what the
// highlighting adds, and the process's CPU time per keystroke what the machine's load
// leaves out. Needs root (the sshd fixture creates a throwaway user).
#include "bench_median.h"
#include "code/code_workspace_session.h"
#include "code/editor/code_editor_state.h"
#include "support/sshd_workbench_login.h"
#include "fixtures/sshd/sshd_fixture.h"
#include "support/quick_item_search.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace {

constexpr double kFrameMs = 1000.0 / 60.0;

// The count of newlines sets the length, and whole blocks are added until it reaches `lines`. The
// includes give 3 newlines and each block 8, so 3000 takes 375 blocks and yields 3003 lines. The
// `\\n` inside printf stays a two-character escape in the generated source and adds none.
QString cppSource(int lines)
{
    QString text = "#include <vector>\n#include <cstdio>\n\n";
    for (int i = 0; text.count(u'\n') < lines; ++i)
        text += QString("// sample %1\nint sample%1(const std::vector<int> &values) {\n"
                        "    int total = %1;\n    for (int v : values) total += v * 2;\n"
                        "    std::printf(\"%d\\n\", total);\n    return total;\n}\n\n")
                    .arg(i);
    return text;
}

double processCpuMs()
{
    // This clock sums the CPU time of all threads in the process, so work on render or
    // highlighting threads counts too, and a difference can exceed the wall time between two
    // readings. Time in other processes, such as sshd, is left out.
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Medians over one run, in milliseconds. Each is taken on its own, so the two figures need not
// come from the same keystroke.
struct Keystrokes {
    double wallMs;
    double cpuMs;
};

// Opens the file in the column and types into the middle of it: a letter, then its
// deletion, each timed until the next frame is on screen.
Keystrokes typeInto(CodeWorkspaceSession &session, const QString &path, int keys)
{
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport OrvexDeck\nWindow { width: 1200; height: 800; visible: true\n"
                      "  property alias editor: editor\n"
                      "  CodeWorkspaceEditor { id: editor; anchors.fill: parent } }",
                      QUrl(QStringLiteral("qrc:/bench.qml")));
    // The caller owns what create() returns. Declared after the engine and the component, the
    // window is destroyed before them, which its QML objects need. The cast also gives null when
    // creation failed, so one test covers both cases.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow *>(component.create()));
    if (!window) {
        std::fprintf(stderr, "window failed: %s\n", qPrintable(component.errorString()));
        std::exit(1);
    }
    auto *editor = window->property("editor").value<QQuickItem *>();
    editor->setProperty("session", QVariant::fromValue<QObject *>(&session));
    // Makes this path the active document, which the length check at the end reads back through
    // activeDocument().
    session.selectDocument(path);
    auto *state = editor->property("editorModel").value<CodeEditorState *>();
    if (!QTest::qWaitForWindowExposed(window.get()))
        std::exit(1);
    QTest::qWait(300);
    QQuickItem *input = findItem(window->contentItem(), QStringLiteral("code-editor-input"));
    if (!input || !state) {
        std::fprintf(stderr, "the editor column shows no text field\n");
        std::exit(1);
    }
    window->requestActivate();
    input->forceActiveFocus();
    // An empty selection places the caret mid-file. Each letter moves it one on and the next
    // Backspace takes that letter out, so every pair of keys leaves the text and the caret as they
    // were.
    const int middle = int(state->editorController()->text().size() / 2);
    state->selectRange(middle, middle);
    QTest::qWait(300);

    bool frame = false;
    // frameSwapped comes after a frame has been handed to the screen, so the flag marks the end of
    // painting and not just the handling of the key.
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, [&frame] { frame = true; });
    std::vector<double> wall;
    std::vector<double> cpu;
    const QString before = state->editorController()->text();
    for (int i = 0; i < keys; ++i) {
        // Cleared right before the key, so that a frame swapped during the preceding wait does not
        // end this measurement at once.
        frame = false;
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = processCpuMs();
        QTest::keyClick(window.get(), i % 2 == 0 ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier, 0);
        while (!frame)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        // The wall clock is read first, which keeps the CPU clock call out of it. The pause below
        // falls outside both figures and gives late work time to finish before the next key.
        wall.push_back(clock.nsecsElapsed() / 1e6);
        cpu.push_back(processCpuMs() - cpuStart);
        QTest::qWait(20);
    }
    const auto document = session.activeDocument();
    // An even number of keys restores the original length and an odd one leaves a letter behind:
    // 41 keys are 21 letters and 20 deletions, so one character more. Keys that went elsewhere
    // would otherwise give fast but meaningless times.
    if (!document || document->content.size() != before.size() + keys % 2) {
        std::fprintf(stderr, "the keystrokes did not reach the document\n");
        std::exit(1);
    }
    return {median(wall), median(cpu)};
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    SshdFixture sshd;
    if (!sshd.start()) {
        std::fprintf(stderr, "the private sshd did not start: %s\n", qPrintable(sshd.error()));
        return 1;
    }
    QTemporaryDir work;
    const QString root = sshd.home() + QStringLiteral("/keystroke-bench");
    QDir().mkpath(root);
    const QString source = cppSource(3000);
    for (const char *name : {"board.cpp", "board.txt"}) {
        QFile file(root + u'/' + QLatin1String(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(source.toUtf8()) <= 0)
            return 1;
    }
    const QFileInfo home(sshd.home());
    // This process runs as root, so the directory and files it made belong to root. They are
    // handed to the owner of the home directory, the user the session logs in as.
    for (const QString &path : {root, root + QStringLiteral("/board.cpp"), root + QStringLiteral("/board.txt")})
        [[maybe_unused]] int rc = ::chown(QFile::encodeName(path).constData(), home.ownerId(), home.groupId());

    CodeWorkspaceSession::Options options;
    options.storePath = work.filePath(QStringLiteral("prefs.json"));
    CodeWorkspaceSession session(sshdWorkbenchLogin(sshd, work.filePath(QStringLiteral("known_hosts.json"))), QStringLiteral("keystroke-bench"), options);
    // waitFor runs an event loop until the coroutine finishes, so each step is complete before the
    // next one starts.
    QCoro::waitFor(session.start());
    QCoro::waitFor(session.openRoot(root));
    // Turned off before any typing, so that saving the edits does not add its work to the measured
    // keystrokes.
    session.setAutoSave(false);
    QCoro::waitFor(session.openFile(root + QStringLiteral("/board.cpp")));
    QCoro::waitFor(session.openFile(root + QStringLiteral("/board.txt")));
    if (session.documents().size() != 2) {
        std::fprintf(stderr, "the files did not open: %s\n", qPrintable(session.errorMessage().value_or(QString())));
        return 1;
    }

    const int keys = 41;
    // Each call builds and destroys its own engine and window, so one column is alive at a time.
    // The letter left in board.cpp does not touch board.txt, which is a separate document.
    const Keystrokes coloured = typeInto(session, root + QStringLiteral("/board.cpp"), keys);
    const Keystrokes plain = typeInto(session, root + QStringLiteral("/board.txt"), keys);
    session.dispose();
    QDir(root).removeRecursively();

    std::printf("keystroke to paint in the editor column, %lld lines of C++ (median of %d): %.2f ms, "
                "process CPU %.2f ms\n",
                qlonglong(source.count(u'\n')), keys, coloured.wallMs, coloured.cpuMs);
    std::printf("the same file without highlighting: %.2f ms, process CPU %.2f ms\n", plain.wallMs, plain.cpuMs);
    std::printf("keystroke-to-paint / 16.7 ms frame (bar <= 1.0): %.3f\n", coloured.wallMs / kFrameMs);
    return 0;
}

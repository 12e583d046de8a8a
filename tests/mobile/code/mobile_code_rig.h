#pragma once

// The phone's Code section in a real window over a project on the private sshd: the
// section view as the workspace builds it, the modal layer of the root view, a scripted
// completion provider and a scripted file picker.
#include "code/code_workspace_session.h"
#include "code/completion/code_completion_provider.h"
#include "fixtures/sshd/sshd_test_suite.h"
#include "mobile/files/mobile_file_picker.h"
#include "mobile/code/mobile_code_panel_controller.h"
#include "ui/modal/orvex_modal_host.h"
#include "ui/platform/orvex_platform_settings.h"
#include "workbench/terminal/terminal_test_support.h"

#include "support/await_task.h"
#include "support/coro_test_support.h"
#include "support/quick_scene_driver.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <chrono>
#include <memory>
#include <optional>

namespace mobile_code_test {

inline const char *const kSectionScene = R"(
import QtQuick
import OrvexDeck
Item {
    id: root
    property bool isIOS: false
    property QtObject session: null
    property QtObject provider: null
    property int agentOpened: 0
    property Item overlay: layer
    readonly property alias panel: panel
    Rectangle {
        anchors.fill: parent
        color: root.isIOS ? MobileTheme.ios.secondarySystemBackground : MobileTheme.material.pageBackground
    }
    MobileCodePanel {
        id: panel
        objectName: "panel-under-test"
        anchors.fill: parent
        anchors.margins: 12
        anchors.topMargin: 54
        isIOS: root.isIOS
        session: root.session
        completionProvider: root.provider
        onOpenAgent: () => root.agentOpened++
    }
    Item { id: layer; anchors.fill: parent; z: 10 }
}
)";

// Answers with `suggestion` (none: no suggestion); while held, answers wait for release();
// with `fail` set, a request fails. Keeps what it was asked.
class ScriptedCompletionProvider : public CodeCompletionProvider {
public:
    QCoro::Task<std::optional<CodeCompletionSuggestion>> complete(CodeCompletionRequest request,
                                                                   std::shared_ptr<CancelSignal>) override
    {
        requests.append(request);
        QPointer<ScriptedCompletionProvider> self(this);
        while (self && held)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        if (!self)
            co_return std::nullopt;
        if (fail)
            throw std::runtime_error("model unavailable");
        co_return std::optional<CodeCompletionSuggestion>(suggestion);
    }
    void dispose() override {}
    std::optional<CodeCompletionSuggestion> suggestion = CodeCompletionSuggestion{QStringLiteral("return 42"), 0, 0};
    bool held = false;
    bool fail = false;
    QList<CodeCompletionRequest> requests;
};

// The phone's dialogs as the user answers them: the file to send (or none), whether a
// save goes through, and an optional failure of either; saves and pick calls recorded.
class ScriptedFilePicker : public MobileFilePicker {
public:
    QCoro::Task<std::optional<MobilePickedFile>> pickUpload() override
    {
        ++picks;
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        if (failure)
            std::rethrow_exception(failure);
        co_return std::optional<MobilePickedFile>(picked);
    }
    QCoro::Task<bool> saveDownload(QByteArray bytes, QString suggestedName) override
    {
        while (holdSave)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        if (failure)
            std::rethrow_exception(failure);
        saved.append({suggestedName, bytes});
        co_return save;
    }
    std::optional<MobilePickedFile> picked;
    bool save = true;
    bool holdSave = false;
    std::exception_ptr failure;
    int picks = 0;
    QList<std::pair<QString, QByteArray>> saved;
};

// The PNG of a picture file in the project.
inline QByteArray pngBytes()
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A suite over the private sshd: each case gets a project folder of its own in the
// test user's home, a workspace session at it and the section in a window.
class MobileCodeSuite : public SshdTestSuite {
protected:
    QuickSceneDriver scene{[](const std::function<bool()> &met) { return spinUntil(met, 20000); }};
    std::unique_ptr<terminal_test::SshdLogin> login;
    QTemporaryDir store;
    QString root;
    std::unique_ptr<CodeWorkspaceSession> session;
    ScriptedCompletionProvider provider;
    std::shared_ptr<ScriptedFilePicker> picker = std::make_shared<ScriptedFilePicker>();

    void SetUp() override
    {
        SshdTestSuite::SetUp();
        if (HasFatalFailure())
            return;
        MobileFilePickers::setOverride(picker);
        login = std::make_unique<terminal_test::SshdLogin>(*sshd_);
        root = sshd_->home() + u'/' +
               QString::fromStdString(::testing::UnitTest::GetInstance()->current_test_info()->name());
        QDir(root).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(root));
        sshd_->giveToUser(root);
    }
    void TearDown() override
    {
        spinUntil([] {
            if (OrvexModalRoute *route = OrvexModalHost::instance()->topRoute())
                route->close();
            return OrvexModalHost::instance()->count() == 0;
        });
        scene.unload();
        OrvexModalHost::instance()->setOverlay(nullptr);
        OrvexModalHost::instance()->setBackdrop(nullptr);
        if (session)
            session->dispose();
        session.reset();
        if (!root.isEmpty())
            QDir(root).removeRecursively();
        OrvexPlatformSettings::instance()->setSystemDark(false);
        MobileFilePickers::setOverride(nullptr);
    }

    QString path(const QString &relative) const { return root + u'/' + relative; }
    QString put(const QString &relative, const QByteArray &bytes) const
    {
        const QString target = path(relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile file(target);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        file.close();
        giveToUser(target);
        return target;
    }
    void folder(const QString &relative) const
    {
        QDir().mkpath(path(relative));
        giveToUser(path(relative));
    }
    // The login user owns what the test made: target and each folder above it in the project.
    void giveToUser(const QString &target) const
    {
        for (QString p = target; p.startsWith(root + u'/'); p = QFileInfo(p).absolutePath())
            sshd_->giveToUser(p);
    }
    QByteArray read(const QString &relative) const
    {
        QFile file(path(relative));
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    // The project the cases share: a symbolic link to a folder, CJK names, a 4 MiB
    // text, a binary file and a picture.
    void putProject() const
    {
        put(QStringLiteral("src/main.py"), "print('hi')\n");
        put(QStringLiteral("src/lib/util.py"), "def util():\n    return 1\n");
        put(QStringLiteral("文档/说明.txt"), "你好，设备。\n");
        put(QStringLiteral("big.txt"), QByteArray(63, 'a').append('\n').repeated(64 * 1024));
        put(QStringLiteral("firmware.dat"), QByteArray("\x7f" "ELF\0\0\1\2", 8));
        put(QStringLiteral("logo.png"), pngBytes());
        QFile::link(path(QStringLiteral("src")), path(QStringLiteral("src-link")));
        sshd_->giveToUser(path(QStringLiteral("src-link")));
    }

    // The session at the project root, started as the workspace would.
    CodeWorkspaceSession &startSession()
    {
        CodeWorkspaceSession::Options options;
        options.storePath = store.filePath(QStringLiteral("prefs.json"));
        session = std::make_unique<CodeWorkspaceSession>(login->login(), QStringLiteral("phone:pi@serial"), options);
        awaitTask(session->start(), 60000);
        awaitTask(session->openRoot(root), 60000);
        return *session;
    }

    // The shared project on a started session that saves only when asked, and the section
    // over it ready in either look.
    void showProject(bool isIOS = false)
    {
        putProject();
        startSession().setAutoSave(false);
        ASSERT_TRUE(showSection(isIOS));
        ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-panel")));
    }

    // The section in a phone-sized window over the session (started above or not).
    bool showSection(bool isIOS = false, QSize size = QSize(390, 844))
    {
        const bool loaded = scene.loadScene(kSectionScene, QStringLiteral("CodeSectionScene.qml"),
                                            {{QStringLiteral("isIOS"), isIOS},
                                             {QStringLiteral("provider"), QVariant::fromValue<QObject *>(&provider)}},
                                            size);
        if (!loaded)
            return false;
        OrvexModalHost::instance()->setOverlay(scene.root()->property("overlay").value<QQuickItem *>());
        OrvexModalHost::instance()->setBackdrop(scene.root());
        scene.root()->setProperty("session", QVariant::fromValue<QObject *>(session.get()));
        return true;
    }
    MobileCodePanelController *controller() const
    {
        QQuickItem *panel = scene.root()->property("panel").value<QQuickItem *>();
        return panel ? panel->property("controller").value<MobileCodePanelController *>() : nullptr;
    }
    QQuickItem *editor() const { return scene.shown(QStringLiteral("mobile-code-editor")); }
    QString editorText() const { return editor() ? editor()->property("text").toString() : QString(); }
    int editorCursor() const { return editor() ? editor()->property("cursorPosition").toInt() : -1; }
    bool editorFocused() const { return editor() && editor()->hasActiveFocus(); }
    // The folder picker shows a listing's folders.
    bool pickerListed() const { return scene.shown(QStringLiteral("mobile-code-picker-list")) != nullptr; }
    QString status() const
    {
        const QStringList texts = scene.texts(QStringLiteral("mobile-code-status-text"));
        return texts.isEmpty() ? QString() : texts.first();
    }
    // Opens a file through its tree row, as a tap would.
    void openFromTree(const QString &relative)
    {
        scene.tap(QStringLiteral("mobile-code-entry-") + path(relative));
        ASSERT_TRUE(spinUntil([&] { return session->activePath() == path(relative) && controller()->editing(); }, 20000))
            << relative.toStdString();
        scene.settle(120); // the toolbar's row places its buttons for the editor at the next frame
    }
    // Expands a folder of the tree with a tap on its row.
    void expand(const QString &relative)
    {
        scene.tap(QStringLiteral("mobile-code-entry-") + path(relative));
        ASSERT_TRUE(spinUntil([&] { return session->isExpanded(path(relative)); }, 20000)) << relative.toStdString();
    }
    // Taps a control once it is enabled (the workspace may still be finishing an operation).
    void tapWhenEnabled(const QString &key)
    {
        ASSERT_TRUE(spinUntil([&] { return scene.isEnabled(key); }, 20000)) << key.toStdString();
        scene.tap(key);
    }
    // Types into the editor at its caret, as the keyboard would.
    void typeIntoEditor(const QString &text)
    {
        ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-editor")));
        editor()->forceActiveFocus();
        ASSERT_TRUE(spinUntil([&] { return editorFocused(); }));
        scene.typeText(text);
    }
    // Closes the route on top with a result, as the user would by choosing.
    static bool closeTop(const QVariant &answer)
    {
        if (!spinUntil([] { return OrvexModalHost::instance()->topRoute() != nullptr; }, 8000))
            return false;
        QPointer<QObject> route = OrvexModalHost::instance()->topRoute();
        OrvexModalHost::instance()->topRoute()->close(answer);
        return spinUntil([&] { return !route || OrvexModalHost::instance()->topRoute() != route; }, 8000);
    }
};

} // namespace mobile_code_test

/*
 * Runs a code workspace against a private sshd, in a folder of that user's home, and lets view
 * tests put, open and read files there. The constructor logs in and opens the root, blocking on
 * both steps, so error() is the thing to check before any other call. Test files are written
 * straight to the local disk, which the sshd shares, and then given to the owner of the home. The
 * completion answer and its request count live in provider_.
 */
#include "code/editor/code_editor_view_rig.h"

#include "support/sshd_workbench_login.h"
#include "support/await_task.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

QCoro::Task<std::optional<CodeCompletionSuggestion>>
CodeEditorViewProvider::complete(CodeCompletionRequest, std::shared_ptr<AgentCancelSignal>)
{
    // Both arguments are ignored, so a cancelled request is still counted and answered.
    ++requests;
    co_return suggestion;
}

CodeEditorViewRig::CodeEditorViewRig(QObject *parent) : QObject(parent)
{
    // After a failed start session_ stays null and root_ empty, which is why the destructor tests
    // both.
    if (!sshd_.start()) {
        error_ = QStringLiteral("the private sshd did not start: ") + sshd_.error();
        return;
    }
    root_ = sshd_.home() + QStringLiteral("/editor-view");
    // Files left by a run that never reached the destructor would otherwise show up in the new
    // listing.
    QDir(root_).removeRecursively();
    QDir().mkpath(root_);
    own(root_);
    CodeWorkspaceSession::Options options;
    options.storePath = dir_.filePath(QStringLiteral("prefs.json"));
    session_ = std::make_unique<CodeWorkspaceSession>(
        sshdWorkbenchLogin(sshd_, dir_.filePath(QStringLiteral("known_hosts.json"))), QStringLiteral("editor-view"), options);
    awaitTask(session_->start(), 60000);
    awaitTask(session_->openRoot(root_), 60000);
    if (session_->stage() != CodeWorkspaceStage::ready)
        error_ = QStringLiteral("the workspace did not start: ") + session_->errorMessage().value_or(QString());
    // With auto-save on, an edit could reach the device without the test asking for it.
    session_->setAutoSave(false);
}

CodeEditorViewRig::~CodeEditorViewRig()
{
    // Members outlive this body, so sshd_ is still there while the session is disposed of.
    if (session_)
        session_->dispose();
    if (!root_.isEmpty())
        QDir(root_).removeRecursively();
}

void CodeEditorViewRig::own(const QString &path) const
{
    const QFileInfo home(sshd_.home());
    // lchown changes a symbolic link itself and leaves its target alone.
    [[maybe_unused]] int rc = ::lchown(QFile::encodeName(path).constData(), home.ownerId(), home.groupId());
}

QString CodeEditorViewRig::path(const QString &name) const { return root_ + u'/' + name; }

QString CodeEditorViewRig::put(const QString &name, const QString &content)
{
    QFile file(path(name));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content.toUtf8());
    file.close();
    own(path(name));
    return path(name);
}

QString CodeEditorViewRig::read(const QString &name) const
{
    QFile file(path(name));
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

void CodeEditorViewRig::open(const QString &name) { awaitTask(session_->openFile(path(name)), 60000); }

void CodeEditorViewRig::refresh() { awaitTask(session_->refresh(), 60000); }

void CodeEditorViewRig::reset()
{
    // Lets running work settle before its documents are closed.
    spinUntil([&] { return !session_->busy(); }, 30000);
    for (const CodeWorkspaceDocument &document : session_->documents())
        session_->closeDocument(document.path, true);
    session_->setAutoSave(false);
    provider_.suggestion = {};
    provider_.requests = 0;
}

void CodeEditorViewRig::suggest(const QString &insertText, int prefix, int suffix)
{
    // Only the answer changes here; the request count runs on until reset().
    provider_.suggestion = {insertText, prefix, suffix};
}

QString CodeEditorViewRig::localPath(const QString &name) const { return dir_.filePath(name); }

QString CodeEditorViewRig::readLocal(const QString &name) const
{
    QFile file(localPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QString CodeEditorViewRig::screenshotPath(const QString &name) const
{
    const QString dir = QStringLiteral(ORVEXDECK_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

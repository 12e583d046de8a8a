#pragma once

#include "code/code_workspace_session.h"
#include "code/completion/code_completion_provider.h"
#include "fixtures/sshd/sshd_fixture.h"

#include <QObject>
#include <QTemporaryDir>

#include <memory>

// Answers every completion request at once with the suggestion the test set.
class CodeEditorViewProvider : public CodeCompletionProvider {
    Q_OBJECT
public:
    using CodeCompletionProvider::CodeCompletionProvider;
    QCoro::Task<std::optional<CodeCompletionSuggestion>> complete(CodeCompletionRequest request,
                                                                   std::shared_ptr<AgentCancelSignal>) override;
    void dispose() override {}

    CodeCompletionSuggestion suggestion;
    int requests = 0;
};

// What the editor column's view tests stand on: a workspace of the private sshd's user
// in a folder of its home, files put there and read back as the device has them, and a
// completion provider the test scripts.
class CodeEditorViewRig : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject *session READ session CONSTANT)
    Q_PROPERTY(QObject *completionProvider READ completionProvider CONSTANT)
    Q_PROPERTY(QString error READ error CONSTANT)

public:
    explicit CodeEditorViewRig(QObject *parent = nullptr);
    ~CodeEditorViewRig() override;

    QObject *session() const { return session_.get(); }
    QObject *completionProvider() { return &provider_; }
    QString error() const { return error_; }

    // The device file's path for a name in the workspace's root.
    Q_INVOKABLE QString path(const QString &name) const;
    Q_INVOKABLE QString put(const QString &name, const QString &content);
    Q_INVOKABLE QString read(const QString &name) const;
    Q_INVOKABLE void open(const QString &name);
    Q_INVOKABLE void refresh();
    // Closes every document without saving and turns auto-save off.
    Q_INVOKABLE void reset();
    Q_INVOKABLE void suggest(const QString &insertText, int prefix, int suffix);
    Q_INVOKABLE int completionRequests() const { return provider_.requests; }
    // A local file of this test, and its contents.
    Q_INVOKABLE QString localPath(const QString &name) const;
    Q_INVOKABLE QString readLocal(const QString &name) const;
    // Where a screenshot of that name goes (the folder is made).
    Q_INVOKABLE QString screenshotPath(const QString &name) const;

private:
    void own(const QString &path) const;

    SshdFixture sshd_;
    QTemporaryDir dir_;
    QString root_;
    QString error_;
    CodeEditorViewProvider provider_;
    std::unique_ptr<CodeWorkspaceSession> session_;
};

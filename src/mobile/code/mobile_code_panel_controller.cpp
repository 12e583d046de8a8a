#include "mobile/code/mobile_code_panel_controller.h"

#include "code/code_remote_paths.h"
#include "code/code_workspace_exception.h"
#include "code/code_workspace_session.h"
#include "mobile/code/mobile_code_directory_picker.h"
#include "mobile/code/mobile_code_rules.h"
#include "mobile/files/mobile_file_picker.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QVariantMap>

const QString MobileCodePanelController::kTransferFailedText = QStringLiteral("文件传输未完成，请检查设备连接后重试。");

namespace {

QString stageName(CodeWorkspaceStage stage)
{
    switch (stage) {
    case CodeWorkspaceStage::idle: return QStringLiteral("idle");
    case CodeWorkspaceStage::connecting: return QStringLiteral("connecting");
    case CodeWorkspaceStage::ready: return QStringLiteral("ready");
    case CodeWorkspaceStage::failed: return QStringLiteral("failed");
    }
    return QString();
}

} // namespace

MobileCodePanelController::MobileCodePanelController(QObject *parent) : QObject(parent)
{
    editor_.setPhoneMode(true);
    connect(&editor_, &CodeEditorState::completionChanged, this, &MobileCodePanelController::completionChanged);
    connect(&editor_, &CodeEditorState::editorFocusRequested, this,
            &MobileCodePanelController::editorFocusRequested);
}

MobileCodePanelController::~MobileCodePanelController() = default;

QObject *MobileCodePanelController::sessionObject() const { return session_; }

CodeWorkspaceSession *MobileCodePanelController::session() const { return session_; }

// Another session: the old one is left, the new one followed and started.
void MobileCodePanelController::setSessionObject(QObject *object)
{
    auto *session = qobject_cast<CodeWorkspaceSession *>(object);
    if (session_ == session)
        return;
    if (session_)
        disconnect(session_, nullptr, this, nullptr);
    session_ = session;
    searchVisible_ = false;
    editor_.setSession(session);
    if (session_) {
        connect(session_, &CodeWorkspaceSession::changed, this, &MobileCodePanelController::sessionNotified);
        session_->start(); // ignored when the session is ready or starting
    }
    Q_EMIT sessionChanged();
    sessionNotified();
}

void MobileCodePanelController::setCompletionProvider(QObject *provider)
{
    if (editor_.completionProvider() == provider)
        return;
    editor_.setCompletionProvider(provider);
    Q_EMIT sessionChanged();
}

std::shared_ptr<MobileFilePicker> MobileCodePanelController::filePicker() const
{
    QQmlEngine *engine = view_ ? qmlEngine(view_) : nullptr;
    return engine ? MobileFilePickers::forEngine(engine, view_->window()) : nullptr;
}

void MobileCodePanelController::setView(QQuickItem *view)
{
    if (view_ == view)
        return;
    view_ = view;
    Q_EMIT sessionChanged();
}

void MobileCodePanelController::setIsIOS(bool isIOS)
{
    if (isIOS_ == isIOS)
        return;
    isIOS_ = isIOS;
    Q_EMIT sessionChanged();
}

void MobileCodePanelController::sessionNotified()
{
    QVariantList entries = this->entries();
    if (entries != entries_) {
        entries_ = std::move(entries);
        Q_EMIT treeChanged();
    }
    Q_EMIT changed();
    Q_EMIT completionChanged();
}

QString MobileCodePanelController::stage() const
{
    return session_ ? stageName(session_->stage()) : QStringLiteral("idle");
}

QString MobileCodePanelController::failureText() const
{
    if (session_ && session_->errorMessage())
        return *session_->errorMessage();
    return QStringLiteral("无法读取设备文件，请确认 SSH 连接仍然有效。");
}

bool MobileCodePanelController::hasDocument() const { return session_ && session_->activeDocument(); }

bool MobileCodePanelController::toolbarBusy() const { return (session_ && session_->busy()) || creating_ || busy_; }

QString MobileCodePanelController::toolbarTitle() const
{
    const auto document = session_ ? session_->activeDocument() : std::nullopt;
    QString title = editing() && document ? CodeRemotePaths::basename(document->path) : QStringLiteral("远端文件");
    return dirty() ? title + QStringLiteral(" · 未保存") : title;
}

bool MobileCodePanelController::dirty() const
{
    const auto document = session_ ? session_->activeDocument() : std::nullopt;
    return document && document->dirty();
}

QString MobileCodePanelController::activeKind() const
{
    const auto document = session_ ? session_->activeDocument() : std::nullopt;
    return document ? codeDocumentKindName(document->kind) : QString();
}

QString MobileCodePanelController::activeMessage() const
{
    const auto document = session_ ? session_->activeDocument() : std::nullopt;
    if (document && document->message && !document->message->isEmpty())
        return *document->message;
    return QStringLiteral("该文件只能预览，不能在移动端直接编辑。");
}

bool MobileCodePanelController::activeHasBytes() const
{
    const auto document = session_ ? session_->activeDocument() : std::nullopt;
    return document && document->bytes.has_value();
}

bool MobileCodePanelController::externalChange() const
{
    const auto document = session_ ? session_->activeDocument() : std::nullopt;
    return document && document->kind == CodeWorkspaceDocumentKind::text && document->externalChange;
}

QString MobileCodePanelController::statusText() const
{
    if (message_)
        return *message_;
    if (session_ && session_->errorMessage())
        return *session_->errorMessage();
    if (session_ && session_->notice())
        return *session_->notice();
    return QString();
}

bool MobileCodePanelController::statusIsError() const
{
    return (session_ && session_->errorMessage()) || messageIsError_;
}

bool MobileCodePanelController::statusDismissible() const
{
    return message_ || (session_ && session_->notice());
}

QString MobileCodePanelController::rootPath() const { return session_ ? session_->rootPath() : QString(); }

QString MobileCodePanelController::rootTitle() const { return mobileCodeRootTitle(rootPath()); }

QVariantList MobileCodePanelController::entries() const
{
    QVariantList rows;
    if (!session_)
        return rows;
    for (const CodeWorkspaceEntry &entry : session_->visibleEntries())
        rows.append(QVariantMap{{QStringLiteral("path"), entry.path},
                                {QStringLiteral("name"), entry.name},
                                {QStringLiteral("isDirectory"), entry.isDirectory},
                                {QStringLiteral("expanded"), entry.isDirectory && session_->isExpanded(entry.path)},
                                {QStringLiteral("sizeText"), entry.isDirectory ? QString()
                                                                               : mobileCodeFormatBytes(entry.size)},
                                {QStringLiteral("inset"), mobileCodeRowInset(entry.depth)}});
    return rows;
}

std::optional<QString> MobileCodePanelController::completionPreviewText() const
{
    // The editor holds a preview only for the current text and caret.
    if (!editor_.completionVisible())
        return std::nullopt;
    return editor_.completionInsertText();
}

QString MobileCodePanelController::completionText() const
{
    return mobileCodeCompletionText(completionLoading(), completionPreviewText());
}

bool MobileCodePanelController::completionCanAccept() const
{
    const auto text = completionPreviewText();
    return text && !text->trimmed().isEmpty();
}

void MobileCodePanelController::setMessage(std::optional<QString> text, bool isError)
{
    message_ = std::move(text);
    messageIsError_ = message_ && isError;
    Q_EMIT changed();
}

void MobileCodePanelController::leaveDocument()
{
    documentFlag_ = false;
    Q_EMIT changed();
}

void MobileCodePanelController::save()
{
    const auto document = session_ ? session_->activeDocument() : std::nullopt;
    if (document && document->kind == CodeWorkspaceDocumentKind::text)
        session_->saveDocument(document->path); // a refusal is the session's own notice
}

void MobileCodePanelController::refresh()
{
    setMessage(std::nullopt, false);
    if (session_)
        session_->refresh();
}

void MobileCodePanelController::retry()
{
    if (session_)
        session_->retry();
}

void MobileCodePanelController::dismissStatus()
{
    if (message_)
        setMessage(std::nullopt, false);
    else if (session_ && session_->notice())
        session_->clearNotice();
}

std::optional<CodeWorkspaceEntry> MobileCodePanelController::entryAt(const QString &path) const
{
    return session_ ? session_->visibleEntry(path) : std::nullopt;
}

void MobileCodePanelController::openEntry(const QString &path)
{
    if (const auto entry = entryAt(path))
        openEntryNow(*entry);
}

QCoro::Task<> MobileCodePanelController::openEntryNow(CodeWorkspaceEntry entry)
{
    setMessage(std::nullopt, false);
    QPointer<MobileCodePanelController> self(this);
    QPointer<CodeWorkspaceSession> session = session_;
    if (!session)
        co_return;
    if (entry.isDirectory) {
        auto toggling = session->toggleDirectory(entry);
        co_await toggling;
        co_return;
    }
    auto opening = session->openFile(entry.path, entry.size);
    co_await opening;
    if (!self)
        co_return;
    self->documentFlag_ = true;
    Q_EMIT self->changed();
}

void MobileCodePanelController::chooseRoot()
{
    if (!toolbarBusy())
        chooseRootNow();
}

QCoro::Task<> MobileCodePanelController::chooseRootNow()
{
    QPointer<MobileCodePanelController> self(this);
    QPointer<CodeWorkspaceSession> session = session_;
    if (!session)
        co_return;
    auto picking = showMobileCodeDirectoryPicker(view_, session->rootPath(), isIOS_, session);
    const std::optional<QString> chosen = co_await picking;
    if (!self || !session || !chosen || *chosen == session->rootPath())
        co_return;
    auto opening = self->openRootNow(*chosen);
    co_await opening;
}

QCoro::Task<> MobileCodePanelController::openRootNow(QString path)
{
    QPointer<MobileCodePanelController> self(this);
    QPointer<CodeWorkspaceSession> session = session_;
    Step step = [self, session, path]() -> QCoro::Task<std::optional<Outcome>> {
        auto opening = session->openRoot(path);
        co_await opening;
        if (self && session && !session->errorMessage())
            self->documentFlag_ = false;
        co_return Outcome{QStringLiteral("已切换项目目录。")};
    };
    auto running = runOperation(step, false);
    co_await running;
}

void MobileCodePanelController::downloadPreview() { downloadPreviewNow(); }

QCoro::Task<> MobileCodePanelController::downloadPreviewNow()
{
    const auto document = session_ ? session_->activeDocument() : std::nullopt;
    std::shared_ptr<MobileFilePicker> picker = filePicker();
    if (!document || !document->bytes || !picker)
        co_return;
    const QByteArray bytes = *document->bytes;
    const QString name = CodeRemotePaths::basename(document->path);
    Step step = [picker, bytes, name]() -> QCoro::Task<std::optional<Outcome>> {
        if (!picker)
            co_return std::nullopt;
        auto saving = picker->saveDownload(bytes, name);
        const bool saved = co_await saving;
        co_return Outcome{saved ? QStringLiteral("已保存到本机。") : QStringLiteral("已取消保存。"), true};
    };
    auto running = runOperation(step, true);
    co_await running;
}

void MobileCodePanelController::acceptCompletion()
{
    if (editor_.applyCompletion())
        Q_EMIT editorFocusRequested();
}

QCoro::Task<> MobileCodePanelController::runOperation(Step step, bool transfer)
{
    QPointer<MobileCodePanelController> self(this);
    QPointer<CodeWorkspaceSession> session = session_;
    busy_ = true;
    message_.reset();
    messageIsError_ = false;
    Q_EMIT changed();
    std::optional<Outcome> outcome;
    std::optional<QString> failure;
    try {
        if (session) {
            auto running = step();
            outcome = co_await running;
        }
    } catch (const CodeWorkspaceException &error) {
        if (!transfer) {
            if (self) {
                self->busy_ = false;
                Q_EMIT self->changed();
            }
            throw;
        }
        failure = error.message();
    } catch (...) {
        if (!transfer) {
            if (self) {
                self->busy_ = false;
                Q_EMIT self->changed();
            }
            throw;
        }
        failure = kTransferFailedText;
    }
    if (!self)
        co_return;
    if (failure)
        self->setMessage(failure, true);
    else if (outcome && (outcome->always || (session && !session->errorMessage())))
        self->setMessage(outcome->message, false);
    self->busy_ = false;
    Q_EMIT self->changed();
}

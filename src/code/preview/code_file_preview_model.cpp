/*
 * Turns a document path into a preview name, a key that tells one preview from another, and a
 * notice sentence. A new session or path leads to update(), which looks the document up again,
 * derives all three values and announces them together only when one differs.
 */
#include "code/preview/code_file_preview_model.h"

#include "code/code_workspace_session.h"
#include "code/preview/code_preview_texts.h"

namespace {

QString previewView(const CodeWorkspaceDocument &document)
{
    // Tested before the kind, so a known kind without loaded bytes gets no viewer that would have
    // nothing to open.
    if (!document.bytes)
        return QStringLiteral("unsupported");
    switch (document.kind) {
    case CodeWorkspaceDocumentKind::rasterImage:
        return QStringLiteral("image");
    case CodeWorkspaceDocumentKind::svgImage:
        return QStringLiteral("svg");
    case CodeWorkspaceDocumentKind::pdf:
        return QStringLiteral("pdf");
    case CodeWorkspaceDocumentKind::office:
        return QStringLiteral("office");
    default:
        return QStringLiteral("unsupported");
    }
}

} // namespace

CodeFilePreviewModel::CodeFilePreviewModel(QObject *parent)
    : QObject(parent)
{
}

QObject *CodeFilePreviewModel::sessionObject() const { return session_.get(); }

void CodeFilePreviewModel::setSessionObject(QObject *session)
{
    if (session_.follow(session, this, &CodeFilePreviewModel::update))
        update();
}

void CodeFilePreviewModel::setPath(const QString &path)
{
    if (path == path_)
        return;
    path_ = path;
    update();
}

QString CodeFilePreviewModel::unsupportedIcon() const { return codeUnsupportedIconName(path_); }

void CodeFilePreviewModel::update()
{
    // Without a session or a matching document the defaults below stand: the unsupported view,
    // with the bare path as key.
    const std::optional<CodeWorkspaceDocument> found = session_ ? session_->document(path_) : std::nullopt;
    QString view = QStringLiteral("unsupported");
    QString key = path_;
    QString message;
    if (found) {
        view = previewView(*found);
        // A PDF of 2048 bytes at /a/b.pdf gets the key "pdf", "/a/b.pdf" and "2048", joined by
        // line breaks.
        key = view + u'\n' + path_ + u'\n' + QString::number(found->size);
        message = found->message.value_or(QString());
    }
    // The document's own message wins over the general sentence, and the download hint follows
    // either one.
    if (message.isEmpty())
        message = QStringLiteral("此文件不能在 OrvexDeck 中直接预览。");
    message += QStringLiteral(" 下载后会保留设备上的原文件，可使用系统应用打开。");
    if (view == view_ && key == viewKey_ && message == unsupportedText_)
        return;
    view_ = view;
    viewKey_ = key;
    unsupportedText_ = message;
    Q_EMIT changed();
}

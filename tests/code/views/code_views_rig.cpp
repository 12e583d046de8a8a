#include "code/views/code_views_rig.h"

#include "code/code_workspace_session.h"
#include "support/office_package_writer.h"
#include "support/pdf_test_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QUrl>
#include <qcoro/qcorotimer.h>

QCoro::Task<QList<SftpEntry>> SlowListingSftp::listDirectory(QString path)
{
    const int delay = listingDelaysMs.value(path, 0);
    if (delay > 0) {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(delay);
        co_await timer;
    }
    auto listing = FakeSftpConnection::listDirectory(path);
    co_return co_await listing;
}

CodeViewsRig::CodeViewsRig(QObject *parent)
    : QObject(parent)
    , home_(dir_.filePath(QStringLiteral("home")))
    , local_(dir_.filePath(QStringLiteral("local")))
{
    QDir().mkpath(home_);
    QDir().mkpath(local_);
    sftp_ = std::make_shared<SlowListingSftp>(home_);
    shell_ = std::make_shared<LocalShellConnection>();
    CodeWorkspaceSession::Options options;
    options.storePath = dir_.filePath(QStringLiteral("orvexdeck-code-workspaces.json"));
    auto sftp = sftp_;
    auto shell = shell_;
    options.openConnection = [sftp, shell]() -> QCoro::Task<CodeWorkspaceSession::Connection> {
        sftp->reopen();
        co_return CodeWorkspaceSession::Connection{shell, sftp, false};
    };
    session_ = std::make_unique<CodeWorkspaceSession>(WorkbenchDeviceLogin{}, QStringLiteral("views"), options);
    connect(session_.get(), &CodeWorkspaceSession::changed, this, &CodeViewsRig::readyChanged);
    session_->start();
}

CodeViewsRig::~CodeViewsRig() { session_->dispose(); }

QObject *CodeViewsRig::session() const { return session_.get(); }

bool CodeViewsRig::ready() const
{
    return session_->stage() == CodeWorkspaceStage::ready && !session_->busy();
}

QString CodeViewsRig::write(const QString &relative, const QByteArray &bytes) const
{
    const QString target = home_ + u'/' + relative;
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return target;
}

QString CodeViewsRig::put(const QString &relative, const QString &text) { return write(relative, text.toUtf8()); }

QString CodeViewsRig::putPdf(const QString &relative, int pages)
{
    QList<QByteArrayList> texts;
    for (int page = 0; page < pages; ++page)
        texts.append(QByteArrayList{"page " + QByteArray::number(page + 1)});
    return write(relative, PdfTestWriter::pdfWithPages(texts));
}

QString CodeViewsRig::putEncryptedPdf(const QString &relative)
{
    return write(relative, PdfTestWriter::throughQpdf(PdfTestWriter::pdfWithPages({{"secret"}}),
                                                      {"--encrypt", "user-pw", "owner-pw", "256", "--"}));
}

QString CodeViewsRig::putDocx(const QString &relative, const QString &paragraph)
{
    return write(relative, OfficePackageWriter::docx(OfficePackageWriter::wordParagraph(paragraph.toUtf8())));
}

QString CodeViewsRig::putPng(const QString &relative, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    image.save(home_ + u'/' + relative, "PNG");
    return home_ + u'/' + relative;
}

QString CodeViewsRig::makeDir(const QString &relative)
{
    QDir().mkpath(home_ + u'/' + relative);
    return home_ + u'/' + relative;
}

QStringList CodeViewsRig::names(const QString &relative) const
{
    return QDir(relative.isEmpty() ? home_ : home_ + u'/' + relative)
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
}

QString CodeViewsRig::read(const QString &relative) const
{
    QFile file(home_ + u'/' + relative);
    file.open(QIODevice::ReadOnly);
    return QString::fromUtf8(file.readAll());
}

QString CodeViewsRig::localFile(const QString &name, const QString &text)
{
    const QString path = local_ + u'/' + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text.toUtf8());
    return QUrl::fromLocalFile(path).toString();
}

void CodeViewsRig::openFile(const QString &path, double knownSize)
{
    session_->openFile(path, knownSize >= 0 ? std::optional<qint64>(qint64(knownSize)) : std::nullopt);
}

bool CodeViewsRig::hasDocument(const QString &path) const
{
    for (const CodeWorkspaceDocument &document : session_->documents()) {
        if (document.path == path)
            return !session_->busy();
    }
    return false;
}

void CodeViewsRig::openRoot(const QString &path) { session_->openRoot(path); }

void CodeViewsRig::refresh() { session_->refresh(); }

void CodeViewsRig::delayListing(const QString &path, int milliseconds) { sftp_->listingDelaysMs.insert(path, milliseconds); }

void CodeViewsRig::failListing(const QString &path)
{
    sftp_->failWhen = [path](const QString &operation, const QString &target) {
        return operation == QStringLiteral("list") && target == path;
    };
}

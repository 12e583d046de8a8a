#pragma once

#include "code/code_workspace_import_summary.h"
#include "code/code_workspace_types.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class CodeWorkspaceSession;
class CodeWorkspaceImporter;

// One import at a time of local files (picked) or files and folders (dropped) into a
// folder of the device: checks the destination for names already there, asks the view
// for a conflict policy when some clash (conflictAsked, answered by answerConflict),
// runs the importer while its status line is shown, and closes with the summary toast,
// or "无法上传：…" when the run itself fails. importing is released in every outcome.
class CodeImportFlowModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *session READ sessionObject WRITE setSessionObject NOTIFY changed)
    Q_PROPERTY(bool importing READ importing NOTIFY changed)
    Q_PROPERTY(QString importStatus READ importStatus NOTIFY changed)

public:
    static constexpr int kSummaryToastMs = 5000;

    explicit CodeImportFlowModel(QObject *parent = nullptr);

    QObject *sessionObject() const;
    void setSessionObject(QObject *session);
    bool importing() const { return importing_; }
    QString importStatus() const { return importStatus_.value_or(QString()); }

    // Files chosen in the open dialog (file URLs); entries without a local path are left out.
    Q_INVOKABLE void importFiles(const QVariantList &urls, const QString &destination);
    // Files and folders dropped on the tree (file URLs); folders go with their contents.
    Q_INVOKABLE void importDropped(const QVariantList &urls, const QString &destination);
    // The view's answer to conflictAsked: "replace", "keepBoth", or anything else for none.
    Q_INVOKABLE void answerConflict(const QString &policy);

Q_SIGNALS:
    void changed();
    void conflictAsked(const QString &message);
    void conflictAnswered();

private:
    using ImportStep = std::function<QCoro::Task<CodeWorkspaceImportSummary>(CodeWorkspaceImporter &,
                                                                             CodeUploadConflictPolicy)>;
    QCoro::Task<> run(QStringList names, QString destination, ImportStep step);
    QCoro::Task<std::optional<CodeUploadConflictPolicy>> choosePolicy(QString destination, QStringList names);
    void setStatus(const std::optional<QString> &status);

    QPointer<CodeWorkspaceSession> session_;
    bool importing_ = false;
    std::optional<QString> importStatus_;
    std::optional<CodeUploadConflictPolicy> answer_;
};

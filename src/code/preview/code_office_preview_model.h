#pragma once

#include "code/preview/code_preview_source.h"

#include <QByteArray>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

// The plain text of a docx, xlsx or pptx file, extracted by the agent's document parser:
// on a worker for files over 1 MiB, at once otherwise. Newly read bytes extract again.
class CodeOfficePreviewModel : public CodePreviewSource {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool pending READ pending NOTIFY stateChanged)
    Q_PROPERTY(QString text READ text NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY stateChanged)
    Q_PROPERTY(QString iconName READ iconName NOTIFY sourceChanged)
    Q_PROPERTY(bool monospace READ monospace NOTIFY sourceChanged)
    // Whether the last extraction ran on a worker.
    Q_PROPERTY(bool extractedOffThread READ extractedOffThread NOTIFY stateChanged)

public:
    static constexpr qsizetype kWorkerThreshold = 1048576;

    explicit CodeOfficePreviewModel(QObject *parent = nullptr);

    bool pending() const { return pending_; }
    QString text() const { return text_; }
    QString errorText() const { return errorText_; }
    QString sizeText() const;
    QString iconName() const;
    bool monospace() const;
    bool extractedOffThread() const { return offThread_; }

Q_SIGNALS:
    void stateChanged();

protected:
    void begin() override;
    void documentChanged() override;

private:
    struct Extraction {
        QString text;
        std::optional<QString> failure;
    };
    static Extraction extractNow(const QByteArray &bytes, const QString &fileName);
    QCoro::Task<> extract(QByteArray bytes);
    void apply(const Extraction &result);

    QByteArray bytes_;
    quint64 generation_ = 0;
    bool pending_ = true;
    bool offThread_ = false;
    QString text_;
    QString errorText_;
};

#pragma once

#include "code/preview/code_preview_source.h"

#include <QImage>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class CodePdfDocument;

// One PDF shown a page at a time. The document is opened once for the view's life; a
// page is rendered off the UI thread at the pixel width the view asks for, once per
// page and width, and a render that a page change overtook is dropped unseen.
class CodePdfPreviewModel : public CodePreviewSource {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool opening READ opening NOTIFY stateChanged)
    Q_PROPERTY(bool rendering READ rendering NOTIFY stateChanged)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY stateChanged)
    Q_PROPERTY(int pageIndex READ pageIndex NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QImage pageImage READ pageImage NOTIFY stateChanged)
    Q_PROPERTY(int renderedWidth READ renderedWidth NOTIFY stateChanged)

public:
    explicit CodePdfPreviewModel(QObject *parent = nullptr);
    ~CodePdfPreviewModel() override;

    bool opening() const { return opening_; }
    bool rendering() const { return rendering_; }
    int pageCount() const { return pageCount_; }
    int pageIndex() const { return pageIndex_; }
    QString errorText() const { return errorText_.value_or(QString()); }
    QImage pageImage() const { return pageImage_; }
    int renderedWidth() const { return renderedWidth_.value_or(0); }

    // The page area's pixel width for its logical width at the device pixel ratio.
    Q_INVOKABLE static int targetWidth(double availableWidth, double devicePixelRatio);
    // Asks for the current page at width pixels; the render starts after the current
    // frame, never inside the layout that asked.
    Q_INVOKABLE void scheduleRender(int width);
    Q_INVOKABLE void selectPage(int index);

Q_SIGNALS:
    void stateChanged();

protected:
    void begin() override;

private:
    QCoro::Task<> open(QByteArray bytes);
    QCoro::Task<> render(int width);
    void setError(const QString &text);

    std::shared_ptr<CodePdfDocument> document_;
    bool opening_ = true;
    bool rendering_ = false;
    int pageCount_ = 0;
    int pageIndex_ = 0;
    quint64 renderGeneration_ = 0;
    QImage pageImage_;
    std::optional<int> renderedWidth_;
    std::optional<int> scheduledWidth_;
    std::optional<QString> errorText_;
};

#pragma once

#include "code/syntax/code_language.h"
#include "code/syntax/code_syntax_theme.h"
#include "ui/text/orvex_text_editing_controller.h"

#include <QPointer>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <vector>

class CodeSyntaxHighlighter;

// The code editor's text controller: it colours the document shown by the editor with
// the syntax of the open file's language in the theme's brightness. Colours are kept
// between paints keyed by text, language and brightness, so a caret move costs nothing
// and an edit re-highlights only the lines it touches. Plain while an input method
// composes, for texts over the limit, and for languages without a grammar.
class CodeSyntaxEditingController : public OrvexTextEditingController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString languageId READ languageId NOTIFY languageChanged)
    Q_PROPERTY(QString languageLabel READ languageLabel NOTIFY languageChanged)
    Q_PROPERTY(bool dark READ dark NOTIFY languageChanged)

public:
    explicit CodeSyntaxEditingController(QObject *parent = nullptr);
    ~CodeSyntaxEditingController() override;

    // The language follows the path (none for an empty path); the cache is dropped when
    // the language id or the brightness changes.
    Q_INVOKABLE void configure(bool dark, const QString &path);

    const std::optional<CodeLanguageDescriptor> &language() const { return language_; }
    QString languageId() const { return language_ ? language_->id : QString(); }
    QString languageLabel() const { return language_ ? language_->label : QString(); }
    bool dark() const { return brightness_ == CodeSyntaxBrightness::dark; }
    CodeSyntaxBrightness brightness() const { return brightness_; }
    // Whether the shown document carries the colours of the current text (for tests).
    bool highlighted() const { return cache_.has_value(); }

Q_SIGNALS:
    void languageChanged();

protected:
    void documentAttached(QTextDocument *document) override;
    void restyle() override;

private:
    struct Cache {
        QString text;
        QString languageId;
        CodeSyntaxBrightness brightness;
    };

    void clearHighlightCache();
    void paintBlocks(int from, int to);
    void paintPlain();
    // The shown document changed: it may just have taken the controller's text.
    void documentContentsChanged();

    std::optional<CodeLanguageDescriptor> language_;
    CodeSyntaxBrightness brightness_ = CodeSyntaxBrightness::dark;
    std::optional<Cache> cache_;
    std::unique_ptr<CodeSyntaxHighlighter> highlighter_;
    std::vector<QTextCharFormat> formats_;
    bool documentStyled_ = false;
    // The last restyle found the document not yet holding the controller's text (an
    // input that takes the text after it handed over its document).
    bool awaitingDocument_ = false;
    QPointer<QTextDocument> watched_;
};

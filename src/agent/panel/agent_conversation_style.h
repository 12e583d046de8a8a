#pragma once

#include "ui/product_shell/product_experience_palette.h"

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The conversation views' colours for the current theme: Markdown links, inline code,
// code blocks and quotes, the raised surfaces (composer, user bubble) and the lit
// card's highlight line. Each brightness has its own values; a few follow the palette.
class AgentConversationStyle : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor codeText READ codeText NOTIFY changed)
    Q_PROPERTY(QColor codeBackground READ codeBackground NOTIFY changed)
    Q_PROPERTY(QColor codeLabel READ codeLabel NOTIFY changed)
    Q_PROPERTY(QColor codeBorder READ codeBorder NOTIFY changed)
    Q_PROPERTY(QColor inlineCodeText READ inlineCodeText NOTIFY changed)
    Q_PROPERTY(QColor inlineCodeBackground READ inlineCodeBackground NOTIFY changed)
    Q_PROPERTY(QColor link READ link NOTIFY changed)
    Q_PROPERTY(QColor quoteBar READ quoteBar NOTIFY changed)
    Q_PROPERTY(QColor raisedFill READ raisedFill NOTIFY changed)
    Q_PROPERTY(QColor raisedBorder READ raisedBorder NOTIFY changed)
    Q_PROPERTY(QColor highlightTint READ highlightTint NOTIFY changed)

public:
    struct Colors {
        QColor codeText, codeBackground, codeLabel, codeBorder;
        QColor inlineCodeText, inlineCodeBackground, link, quoteBar;
        QColor raisedFill, raisedBorder, highlightTint;
    };
    // The values for one brightness over a palette.
    static Colors of(bool dark, const ProductExperiencePalette &palette);

    static AgentConversationStyle *create(QQmlEngine *, QJSEngine *);

    QColor codeText() const { return colors_.codeText; }
    QColor codeBackground() const { return colors_.codeBackground; }
    QColor codeLabel() const { return colors_.codeLabel; }
    QColor codeBorder() const { return colors_.codeBorder; }
    QColor inlineCodeText() const { return colors_.inlineCodeText; }
    QColor inlineCodeBackground() const { return colors_.inlineCodeBackground; }
    QColor link() const { return colors_.link; }
    QColor quoteBar() const { return colors_.quoteBar; }
    QColor raisedFill() const { return colors_.raisedFill; }
    QColor raisedBorder() const { return colors_.raisedBorder; }
    QColor highlightTint() const { return colors_.highlightTint; }

Q_SIGNALS:
    void changed();

private:
    explicit AgentConversationStyle(QObject *parent = nullptr);
    void follow();

    Colors colors_;
};

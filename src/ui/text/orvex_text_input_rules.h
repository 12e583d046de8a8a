#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Rules the text inputs apply to every edit. Lengths count what a reader sees as one
// character (a grapheme cluster: an emoji with modifiers, a letter with accents).
namespace OrvexTextInputRule {

int characterCount(const QString &text);
// The edit `next` limited to `maxLength` characters (no limit when below 0): within
// the limit it stands; when the text before was already full, the edit is refused
// (the text before stays); otherwise it is cut to the limit.
QString limitLength(const QString &before, const QString &next, int maxLength);

} // namespace OrvexTextInputRule

class OrvexTextInputRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static OrvexTextInputRules *instance();
    static OrvexTextInputRules *create(QQmlEngine *, QJSEngine *);

    Q_INVOKABLE QString limitLength(const QString &before, const QString &next, int maxLength) const
    {
        return OrvexTextInputRule::limitLength(before, next, maxLength);
    }

private:
    explicit OrvexTextInputRules(QObject *parent = nullptr);
};

/*
 * Limits an edit to a number of visible characters by walking grapheme boundaries, and offers that
 * rule to QML through one shared object.
 */
#include "ui/text/orvex_text_input_rules.h"

#include "common/qml_singleton.h"

#include <QTextBoundaryFinder>

namespace OrvexTextInputRule {

namespace {

// Where the first `count` characters end.
qsizetype endOfCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype position = 0;
    for (int i = 0; i < count; ++i) {
        const qsizetype next = finder.toNextBoundary();
        // The text has fewer than count characters, so all of it is wanted.
        if (next < 0)
            return text.size();
        position = next;
    }
    return position;
}

} // namespace

int characterCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() >= 0 && finder.position() > 0)
        ++count;
    return count;
}

QString limitLength(const QString &before, const QString &next, int maxLength)
{
    if (maxLength < 0 || characterCount(next) <= maxLength)
        return next;
    // With a limit of 3, "abc" edited to "abxc" stays "abc", while "ab" edited to "abcd" becomes
    // "abc". A before already over the limit does not match, so next is cut.
    if (characterCount(before) == maxLength)
        return before;
    // Cutting at a grapheme boundary never splits a surrogate pair.
    return next.left(endOfCharacters(next, maxLength));
}

} // namespace OrvexTextInputRule

OrvexTextInputRules::OrvexTextInputRules(QObject *parent) : QObject(parent) {}

OrvexTextInputRules *OrvexTextInputRules::instance()
{
    static auto *rules = new OrvexTextInputRules();
    return rules;
}

OrvexTextInputRules *OrvexTextInputRules::create(QQmlEngine *, QJSEngine *)
{
    return shareSingletonWithQml(instance());
}

/*
 * Stateless text helpers that turn an account's name, id, key and sign-up time into what the views
 * show or look up.
 */
#include "auth/account/account_identity.h"

#include <QTextBoundaryFinder>

QString AccountIdentity::initialOf(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    // Cutting at a grapheme boundary keeps a surrogate pair or a letter with combining marks
    // whole.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, trimmed);
    const qsizetype end = graphemes.toNextBoundary();
    return trimmed.left(end > 0 ? end : trimmed.size()).toUpper();
}

QString AccountIdentity::cacheKey(const QString &email, const QString &token)
{
    return email.isEmpty() ? token : email;
}

QString AccountIdentity::shortId(const QString &id)
{
    // The short form is 13 characters long, so shortening a 12-character id would lengthen it.
    if (id.size() < 13)
        return id;
    return id.left(8) + QStringLiteral("…") + id.right(4);
}

QString AccountIdentity::localDate(const QDateTime &time)
{
    return time.isValid() ? time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

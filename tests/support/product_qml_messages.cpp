#include "support/product_qml_messages.h"

#include <QList>
#include <QMutex>

namespace product_qml_messages {
namespace {

// Where the OrvexDeck module's files are: its resources, or src/ when loaded from disk.
const QString &productLocationPattern()
{
    static const QString pattern =
        QStringLiteral(R"((?:qrc:/+(?:qt/qml/)?OrvexDeck/|file://%1/src/)[^\s:]+\.m?(?:qml|js))")
            .arg(QRegularExpression::escape(QStringLiteral(ORVEXDECK_SOURCE_DIR)));
    return pattern;
}

// A picture from the network, a data address or an image provider that does not arrive
// is an outcome its view shows (a placeholder, a chip), not a fault in the view; a
// picture of the application's own resources that cannot be opened is one.
bool isPictureOutcome(const QString &description)
{
    static const QRegularExpression picture(
        QStringLiteral(R"(^QML (?:QQuick)?(?:Image|AnimatedImage|BorderImage): (?!Cannot open: qrc:))"));
    return picture.match(description).hasMatch();
}

// A message the QML engine locates starts with "<file>:<line>[:<column>]: ".
bool locatedIn(const QString &message, bool *inProduct)
{
    static const QRegularExpression located(QStringLiteral(R"(^(\S+?\.m?(?:qml|js)):\d+(?::\d+)?: )"));
    static const QRegularExpression product(QStringLiteral("^%1$").arg(productLocationPattern()));
    const QRegularExpressionMatch match = located.match(message);
    if (!match.hasMatch())
        return false;
    *inProduct = product.match(match.captured(1)).hasMatch()
        && !isPictureOutcome(message.mid(match.capturedLength()));
    return true;
}

// Elsewhere in the message: a component's errors quoted by the C++ that failed to load it.
bool mentionsProductLocation(const QString &message)
{
    static const QRegularExpression anywhere(QStringLiteral(R"(%1:\d+)").arg(productLocationPattern()));
    return anywhere.match(message).hasMatch();
}

// Messages that carry no file but only a view of ours can cause.
bool isUnlocatedProductProblem(const QString &message)
{
    return message.contains(QLatin1String("attempted to evaluate a function in an invalid context"))
        || message.contains(QLatin1String("WorkbenchSessionScope: a workbench view looked up its sessions"));
}

QMutex expectationsLock;
QList<Expected *> expectations;

} // namespace

bool isProductProblem(QtMsgType type, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return false;
    if (isUnlocatedProductProblem(message))
        return true;
    bool inProduct = false;
    if (locatedIn(message, &inProduct))
        return inProduct;
    return mentionsProductLocation(message);
}

Expected::Expected(QRegularExpression pattern) : pattern_(std::move(pattern))
{
    QMutexLocker locker(&expectationsLock);
    expectations.append(this);
}

Expected::~Expected()
{
    QMutexLocker locker(&expectationsLock);
    expectations.removeOne(this);
}

int Expected::seen() const
{
    QMutexLocker locker(&expectationsLock);
    return seen_;
}

bool takeExpected(const QString &message)
{
    QMutexLocker locker(&expectationsLock);
    for (Expected *expected : std::as_const(expectations)) {
        if (expected->pattern_.match(message).hasMatch()) {
            ++expected->seen_;
            return true;
        }
    }
    return false;
}

} // namespace product_qml_messages

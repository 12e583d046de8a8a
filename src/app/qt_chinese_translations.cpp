/*
 * Installs Qt's own Chinese catalogs and, on top, a small built-in word list for the file and
 * folder dialogs. The work is done once per process, and later calls return the remembered result.
 */
#include "app/qt_chinese_translations.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// The file picker's labels that Qt 6.4's Chinese catalog leaves out (its buttons come
// from qtbase's catalog).
class QuickDialogsChineseTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    // No file is loaded, so the base class would report an empty translator and installing it
    // would send no language change event.
    bool isEmpty() const override { return false; }

    QString translate(const char *context, const char *sourceText, const char *disambiguation, int n) const override
    {
        Q_UNUSED(disambiguation)
        Q_UNUSED(n)
        static const QHash<QByteArray, QString> words{
            {"File name", QStringLiteral("文件名")},
            {"Filter", QStringLiteral("文件类型")},
        };
        // A null string tells Qt to ask the next translator. "Filter" in FileDialog gives 文件类型; in
        // another context, or for an unlisted text, the result is null.
        const QByteArrayView in(context ? context : "");
        if (in != "FileDialog" && in != "FolderDialog")
            return QString();
        return words.value(QByteArray(sourceText ? sourceText : ""));
    }
};

} // namespace

bool installQtChineseTranslations()
{
    static bool installed = false;
    static bool found = false;
    // A call made before the application object exists returns false without setting installed, so
    // a later call can still do the work.
    if (installed || !QCoreApplication::instance())
        return found;
    installed = true;
    auto *app = QCoreApplication::instance();
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    found = true;
    for (const char *catalog : {"qtbase", "qtdeclarative"}) {
        auto *translator = new QTranslator(app);
        if (translator->load(chinese, QString::fromLatin1(catalog), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
        } else {
            delete translator;
            // One missing catalog makes the result false, yet the loop goes on and installs the
            // other.
            found = false;
            qWarning().noquote() << "OrvexDeck: Qt's Chinese catalog" << catalog << "was not found in" << folder;
        }
    }
    // Qt searches the latest installed translator first, so these words take precedence over the
    // catalogs.
    QCoreApplication::installTranslator(new QuickDialogsChineseTranslator(app));
    return found;
}

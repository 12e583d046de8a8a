/*
 * Stateless helpers that turn sizes, tree depths, screen measures, completion results and paths
 * into the lengths and text of a phone code view.
 */
#include "mobile/code/mobile_code_rules.h"

#include "code/code_remote_paths.h"

#include <algorithm>

QString mobileCodeFormatBytes(qint64 bytes)
{
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    const double kilobytes = double(bytes) / 1024.0;
    // The unit is picked before rounding, so 1048575 bytes still counts as below 1024 here and
    // prints "1024 KB".
    if (kilobytes < 1024)
        return QString::number(kilobytes, 'f', 0) + QStringLiteral(" KB");
    return QString::number(kilobytes / 1024.0, 'f', 1) + QStringLiteral(" MB");
}

int mobileCodeRowInset(int depth) { return 12 + 18 * depth; }

double mobileCodePickerHeight(double screenHeight, double safeAreaPadding, bool isIOS)
{
    const double largest = std::clamp(screenHeight - safeAreaPadding - (isIOS ? 16.0 : 56.0), 0.0, 720.0);
    // Capping the lower bound keeps std::clamp's bounds in order on short screens: height 300
    // without padding, not iOS, gives 244 for both, so 228 becomes 244.
    const double smallest = std::min(320.0, largest);
    return std::clamp(0.76 * screenHeight, smallest, largest);
}

QString mobileCodeCompletionText(bool loading, const std::optional<QString> &insertText)
{
    if (loading)
        return QStringLiteral("正在生成补全…");
    const QString trimmed = insertText ? insertText->trimmed() : QString();
    if (trimmed.isEmpty())
        return QStringLiteral("没有找到合适的补全");
    QString line = trimmed;
    // Pairs go first; otherwise "\r\n" would leave two blanks instead of one.
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(u'\n', u' ');
    line.replace(u'\r', u' ');
    line.replace(QStringLiteral("\t"), QStringLiteral("  "));
    return line;
}

QString mobileCodeRootTitle(const QString &rootPath)
{
    const QString name = CodeRemotePaths::basename(rootPath);
    return name.isEmpty() ? rootPath : name;
}

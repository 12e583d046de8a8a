/*
 * Carries out the board agent's listing, reading, writing, editing and searching inside one
 * project folder. A path from the model is resolved through the workspace object and, where the
 * loose resolvers are used, tried again without a leading project folder name; a miss usually ends
 * in an exception that also names what really lies nearby. Content search and name search share
 * one recursive walk, which the callback stops once enough matches are collected. Both writing
 * tools end in writeText(), so they replace files in the same way. Nothing is cached between
 * calls: each one looks at the disk again.
 */
#include "agent/board_tools/agent_embedded_file_tools.h"

#include "agent/board_tools/agent_embedded_tool_exception.h"
#include "common/file_system_exception.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>
#include <QStringDecoder>

#include <algorithm>

namespace {

// Endings are compared case-sensitively, so "main.ino" is searched and "MAIN.INO" is not. The list
// limits folder searches only; a search aimed at a single file reads it whatever its ending.
const QStringList kScannedEndings = {
    QStringLiteral(".ino"), QStringLiteral(".h"),     QStringLiteral(".hpp"),      QStringLiteral(".c"),
    QStringLiteral(".cpp"), QStringLiteral(".cc"),    QStringLiteral(".txt"),      QStringLiteral(".md"),
    QStringLiteral(".json"), QStringLiteral(".py"),   QStringLiteral(".cmake"),    QStringLiteral(".csv"),
    QStringLiteral(".yml"), QStringLiteral(".yaml"),  QStringLiteral(".defaults"), QStringLiteral(".projbuild"),
};
// Whole file names, needed for files such as "sdkconfig" that have no ending to match.
const QStringList kScannedNames = {QStringLiteral("sdkconfig"), QStringLiteral("Kconfig"),
                                   QStringLiteral("CMakeLists.txt")};

bool isScanned(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return kScannedNames.contains(name)
           || std::any_of(kScannedEndings.begin(), kScannedEndings.end(),
                          [&path](const QString &ending) { return path.endsWith(ending); });
}

// Dependency and hidden folders are skipped unless a search starts inside them.
bool isWalked(const QString &folderName)
{
    return folderName != QLatin1String("build") && folderName != QLatin1String("managed_components")
           && !folderName.startsWith(QLatin1Char('.'));
}

// Depth-first over the folder, links not followed, calling onFile until it answers false.
template<typename OnFile>
bool walk(const QString &folder, OnFile &onFile)
{
    // Hidden and system entries are requested too, so that isWalked() and not the listing decides
    // which folders are left out. The order is whatever the file system gives.
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        // A link could lead out of the project or back to a parent folder, which would make the
        // recursion endless.
        if (entry.isSymLink())
            continue;
        if (entry.isDir()) {
            // The name check applies to subfolders only, never to the folder the walk began in,
            // which is why a search started at "build" works. A false from below is passed up
            // through every level, so one refusal ends the whole walk.
            if (isWalked(entry.fileName()) && !walk(entry.filePath(), onFile))
                return false;
        } else if (entry.isFile() && !onFile(entry.filePath())) {
            return false;
        }
    }
    return true;
}

} // namespace

AgentEmbeddedFileTools::AgentEmbeddedFileTools(AgentEmbeddedWorkspace workspace) : workspace_(std::move(workspace)) {}

QString AgentEmbeddedFileTools::capOutput(const QString &text)
{
    if (text.size() <= kOutputCap)
        return text;
    // Head and tail must add up to kOutputCap, because the note computes the omitted count from
    // the cap: 100000 characters keep 20000 + 60000 and report 20000 left out. The larger share
    // goes to the end, where a build log usually has its errors. The note itself comes on top of
    // the cap.
    const qsizetype head = 20000;
    const qsizetype tail = 60000;
    return text.left(head) + QStringLiteral("\n……（中间省略 ") + QString::number(text.size() - kOutputCap)
           + QStringLiteral(" 字符；开头与结尾已保留）……\n") + text.right(tail);
}

std::optional<QString> AgentEmbeddedFileTools::withoutRootPrefix(const QString &path) const
{
    // With a root folder named "demo", "demo/src/a.h" becomes "src/a.h" and "demo" alone becomes
    // an empty string. No value means that the path does not start with the root's name, which
    // callers must keep apart from the empty result.
    const QStringList parts = path.trimmed().split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts.first() != QFileInfo(workspace_.root()).fileName())
        return std::nullopt;
    return parts.mid(1).join(QLatin1Char('/'));
}

QString AgentEmbeddedFileTools::resolveFileLoose(const QString &path) const
{
    // The path as given wins, so a real subfolder that shares the root's name stays reachable. If
    // neither reading finds a file, the first one is returned unchecked, and callers have to test
    // for existence themselves.
    const QString first = workspace_.resolveFile(path);
    if (QFileInfo(first).isFile())
        return first;
    const auto stripped = withoutRootPrefix(path);
    if (stripped && !stripped->isEmpty()) {
        const QString second = workspace_.resolveFile(*stripped);
        if (QFileInfo(second).isFile())
            return second;
    }
    return first;
}

QString AgentEmbeddedFileTools::resolveDirectoryLoose(const QString &path) const
{
    const QString first = workspace_.resolveDirectory(path);
    if (QFileInfo(first).isDir())
        return first;
    // Unlike for files, an empty remainder is accepted here: the project's own name stands for its
    // root.
    if (const auto stripped = withoutRootPrefix(path)) {
        const QString second = workspace_.resolveDirectory(*stripped);
        if (QFileInfo(second).isDir())
            return second;
    }
    return first;
}

QString AgentEmbeddedFileTools::nearbyListing(const QString &path) const
{
    // Climbs from the missing path to the nearest folder that exists and lists it. For
    // "src/drv/a.h" it tries "src/drv", then "src", then the root. The result is a hint added to
    // an error message, so it is simply empty when there is nothing to show.
    QString current = withoutRootPrefix(path).value_or(path).trimmed();
    while (true) {
        QString parent = QFileInfo(current).path();
        // QFileInfo gives "." as the parent of a bare name and "/" for a top-level absolute path.
        // Both count as the root, which also guarantees that the loop ends.
        const bool atRoot = current.isEmpty() || parent == QLatin1String(".") || parent == QLatin1String("/");
        if (atRoot)
            parent = QString();
        QString folder;
        try {
            // A refusal by the workspace is swallowed, since throwing here would replace the error
            // that the hint is meant to complete; the climb goes on with the parent.
            folder = workspace_.resolveDirectory(parent);
        } catch (const OrvexException &) {
            folder.clear();
        }
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            QStringList names;
            const QFileInfoList entries = QDir(folder).entryInfoList(
                QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
            for (const QFileInfo &entry : entries) {
                // The limit applies before sorting, so a larger folder shows 40 names in file
                // system order, not the alphabetically first 40.
                if (names.size() >= 40)
                    break;
                names << entry.fileName() + (entry.isDir() && !entry.isSymLink() ? QStringLiteral("/") : QString());
            }
            if (names.isEmpty())
                return {};
            names.sort();
            return (atRoot ? QStringLiteral("工程根目录") : parent) + QStringLiteral(" 下实际有：")
                   + names.join(QStringLiteral("、")) + QStringLiteral("。");
        }
        if (atRoot)
            return {};
        current = parent;
    }
}

QString AgentEmbeddedFileTools::listDirectory(const QString &path) const
{
    const QString folder = resolveDirectoryLoose(path);
    if (!QFileInfo(folder).isDir())
        throw AgentEmbeddedToolException(QStringLiteral("目录不存在：") + path + QStringLiteral("。")
                                         + nearbyListing(path));
    QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    // The listing arrives unsorted; sorting gives the model the same text for the same folder each
    // time.
    std::sort(entries.begin(), entries.end(),
              [](const QFileInfo &a, const QFileInfo &b) { return a.filePath() < b.filePath(); });
    QStringList lines;
    for (const QFileInfo &entry : entries) {
        if (entry.isDir())
            lines << entry.fileName() + QLatin1Char('/');
        else
            lines << entry.fileName() + QStringLiteral("  (") + QString::number(entry.isFile() ? entry.size() : 0)
                         + QStringLiteral(" 字节)");
    }
    return lines.isEmpty() ? QStringLiteral("（空目录）") : lines.join(QLatin1Char('\n'));
}

QString AgentEmbeddedFileTools::readFile(const QString &path, std::optional<int> startLine) const
{
    const QString file = resolveFileLoose(path);
    if (!QFileInfo(file).isFile())
        throw AgentEmbeddedToolException(QStringLiteral("文件不存在：") + path + QStringLiteral("。")
                                         + nearbyListing(path));
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        throw FileSystemException::cannotRead(workspace_.display(file), input.errorString());
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(input.readAll());
    // The error flag is meaningful only after the bytes have been converted to a QString, so this
    // check has to follow decode(). Refusing here keeps the model from seeing replacement
    // characters as if they were the file's content.
    if (decoder.hasError())
        throw AgentEmbeddedToolException(path + QStringLiteral(" 不是 UTF-8 文本（可能是其他编码或二进制），无法作为文本读取。"));
    // A short file comes back verbatim without a header. Passing a start line always selects the
    // windowed form, even for a small file.
    if (!startLine && text.size() <= kReadWindow)
        return text;

    const QStringList lines = text.split(QLatin1Char('\n'));
    const int count = int(lines.size());
    // Splitting yields at least one line even for an empty file, so the range 1 to count is valid.
    // A start beyond the end lands on the last line instead of failing.
    const int first = std::clamp(startLine.value_or(1), 1, count);
    QString window;
    qsizetype used = 0;
    int last = first;
    for (int index = first; index <= count; ++index) {
        const qsizetype cost = lines[index - 1].size() + 1;
        if (index > first && used + cost > kReadWindow)
            break;
        used += cost;
        window += lines[index - 1];
        if (index < count)
            window += QLatin1Char('\n');
        last = index;
    }
    QString header = QStringLiteral("（文件共 %1 行；本段为第 %2-%3 行。").arg(count).arg(first).arg(last);
    // The next start is the line after the last one shown, so consecutive reads neither overlap
    // nor leave gaps.
    if (last < count)
        header += QStringLiteral("继续读取传 start_line: %1。").arg(last + 1);
    return header + QStringLiteral("）\n") + window;
}

void AgentEmbeddedFileTools::writeText(const QString &file, const QString &text) const
{
    // Missing parent folders are created first, so a new file can be written straight into a new
    // folder.
    QDir().mkpath(QFileInfo(file).path());
    // QSaveFile writes to a temporary file and replaces the target only on commit(), so a failed
    // write leaves the previous content in place.
    QSaveFile output(file);
    if (!output.open(QIODevice::WriteOnly) || output.write(text.toUtf8()) < 0 || !output.commit())
        throw FileSystemException(QStringLiteral("无法写入文件 %1。").arg(workspace_.display(file)), file,
                                  output.errorString());
}

QString AgentEmbeddedFileTools::writeFile(const QString &path, const QString &content) const
{
    const QString file = workspace_.resolveFile(withoutRootPrefix(path).value_or(path));
    writeText(file, content);
    return QStringLiteral("已写入 ") + workspace_.display(file) + QStringLiteral("（") + QString::number(content.size())
           + QStringLiteral(" 字符）。源码已变更，需重新 build 才能烧录。");
}

QString AgentEmbeddedFileTools::editFile(const QString &path, const QString &oldString, const QString &newString) const
{
    const QString file = resolveFileLoose(path);
    if (!QFileInfo(file).isFile())
        throw AgentEmbeddedToolException(QStringLiteral("文件不存在：") + path);
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly))
        throw FileSystemException::cannotRead(workspace_.display(file), input.errorString());
    QString text = QString::fromUtf8(input.readAll());
    input.close();

    // An exact match is tried before the tolerant one and must be unique. Overlapping occurrences
    // count separately: "aa" occurs twice in "aaa" and is refused.
    const qsizetype exact = text.count(oldString);
    if (exact == 1) {
        text.replace(text.indexOf(oldString), oldString.size(), newString);
        writeText(file, text);
        return QStringLiteral("已修改 ") + workspace_.display(file) + QStringLiteral("。源码已变更，需重新 build。");
    }
    if (exact > 1)
        throw AgentEmbeddedToolException(QStringLiteral("要替换的内容在 %1 中出现 %2 次，无法确定改哪一处。请提供更长的唯一片段。")
                                             .arg(path)
                                             .arg(exact));

    // Models often copy a fragment with other line ends or trailing blanks.
    QStringList patternLines;
    // Each line loses its trailing blanks and is escaped, so code characters such as "(" or "*"
    // match literally. Leading indentation is kept and still has to agree with the file.
    for (const QString &line : QString(oldString).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'))) {
        qsizetype end = line.size();
        while (end > 0 && line.at(end - 1).isSpace())
            --end;
        patternLines << QRegularExpression::escape(line.left(end));
    }
    // The joint between lines accepts blanks and either line end: "a();  \nb();" also finds
    // "a();\r\nb();". Nothing is added after the last line, so blanks that follow it in the file
    // stay outside the match.
    const QRegularExpression tolerant(patternLines.join(QStringLiteral("[ \\t]*\\r?\\n")));
    QList<QRegularExpressionMatch> matches;
    auto iterator = tolerant.globalMatch(text);
    while (iterator.hasNext())
        matches << iterator.next();
    if (matches.isEmpty())
        throw AgentEmbeddedToolException(QStringLiteral("在 ") + path + QStringLiteral(" 中找不到要替换的内容。")
                                         + editMissDiagnosis(text, oldString));
    // Tolerance does not relax uniqueness; with several candidates nothing is written.
    if (matches.size() > 1)
        throw AgentEmbeddedToolException(
            QStringLiteral("要替换的内容在 %1 中出现 %2 次（按容错匹配），无法确定改哪一处。请提供更长的唯一片段。")
                .arg(path)
                .arg(matches.size()));
    // The captured length is used because the matched text may be longer or shorter than
    // oldString. The new text goes in as given, including its own line ends.
    text.replace(matches.first().capturedStart(), matches.first().capturedLength(), newString);
    writeText(file, text);
    return QStringLiteral("已修改 ") + workspace_.display(file)
           + QStringLiteral("（按行尾空白/换行差异容错匹配）。源码已变更，需重新 build。");
}

QString AgentEmbeddedFileTools::editMissDiagnosis(const QString &text, const QString &oldString) const
{
    const QString readingHint = QStringLiteral(
        "若此前 read_file 显示分段/截断，说明这段内容尚未真正读到；先用 start_line 读到目标片段，逐字复制原文再编辑。");
    // The first line that is not blank serves as the probe, trimmed so that wrong indentation does
    // not hide the place.
    QString probe;
    for (const QString &line : QString(oldString).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            probe = line.trimmed();
            break;
        }
    }
    if (probe.isEmpty())
        return readingHint;
    QStringList candidates{probe};
    // Ever shorter beginnings of the probe are tried after the full line. A line of 40 characters
    // gives candidates of 40, 32, 20 and 12, before trimming, so a difference late in the line can
    // still be located.
    for (int length : {32, 20, 12}) {
        if (probe.size() > length) {
            const QString candidate = probe.left(length).trimmed();
            if (!candidates.contains(candidate))
                candidates << candidate;
        }
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    // The longer candidate is looked for in the whole file before a shorter one gets its turn, so
    // the closest resemblance decides the reported line.
    for (const QString &candidate : candidates) {
        // Fragments under six characters, a lone brace for instance, would match almost anywhere
        // and point to the wrong line.
        if (candidate.size() < 6)
            continue;
        for (int index = 0; index < lines.size(); ++index) {
            if (lines[index].contains(candidate))
                return QStringLiteral("相近内容出现在第 %1 行附近，但与磁盘不完全一致——请用 read_file（大文件传 start_line "
                                      "定位到该段）重新读取后，逐字复制原文再编辑。")
                    .arg(index + 1);
        }
    }
    return readingHint;
}

QString AgentEmbeddedFileTools::searchFiles(const QString &query, const QString &path) const
{
    QStringList matches;
    // The result tells walk() whether to go on, not whether anything was found. A file that cannot
    // be opened is passed over with true, so it does not end the search.
    const auto scan = [&](const QString &file) {
        if (matches.size() >= kMatchLimit)
            return false;
        QFile input(file);
        if (!input.open(QIODevice::ReadOnly))
            return true;
        // Malformed bytes become replacement characters: a search never refuses a file.
        const QStringList lines = QString::fromUtf8(input.readAll()).split(QLatin1Char('\n'));
        // The limit is also checked within a file, since one file could exceed it alone. The walk
        // then stops when the next file is offered.
        for (int index = 0; index < lines.size() && matches.size() < kMatchLimit; ++index) {
            if (lines[index].contains(query))
                matches << QStringLiteral("%1:%2: %3").arg(workspace_.display(file)).arg(index + 1).arg(lines[index].trimmed());
        }
        return true;
    };
    const QString folder = resolveDirectoryLoose(path);
    if (QFileInfo(folder).isDir()) {
        // Files of other kinds answer true without being opened, which keeps the walk going.
        auto onFile = [&](const QString &file) { return !isScanned(file) || scan(file); };
        walk(folder, onFile);
        if (matches.isEmpty())
            return QStringLiteral("没有匹配的内容。（未搜索 build/ 与 managed_components/ 等依赖目录；如需搜索依赖，把 path "
                                  "指向对应目录即可。）");
        return matches.join(QLatin1Char('\n'));
    }
    // Only a path that is not a folder gets here, so a folder takes precedence over a file reading
    // of the same path.
    const QString file = resolveFileLoose(path);
    if (!QFileInfo(file).isFile())
        throw AgentEmbeddedToolException(QStringLiteral("目录不存在：") + path + QStringLiteral("。")
                                         + nearbyListing(path));
    scan(file);
    return matches.isEmpty() ? QStringLiteral("没有匹配的内容。") : matches.join(QLatin1Char('\n'));
}

QString AgentEmbeddedFileTools::findFiles(const QString &pattern) const
{
    QStringList matches;
    const QString wanted = pattern.toLower();
    // Compares lower-cased file names only, so folder names never match. Files of any ending
    // count, unlike in a content search, but the folders that walk() skips are left out here too.
    auto onFile = [&](const QString &file) {
        if (matches.size() >= kMatchLimit)
            return false;
        if (QFileInfo(file).fileName().toLower().contains(wanted))
            matches << workspace_.display(file);
        return true;
    };
    walk(workspace_.root(), onFile);
    // Sorting happens after the limit, so of more than 200 hits the ones kept depend on the order
    // of the walk.
    std::sort(matches.begin(), matches.end());
    return matches.isEmpty() ? QStringLiteral("没有匹配的文件。") : matches.join(QLatin1Char('\n'));
}

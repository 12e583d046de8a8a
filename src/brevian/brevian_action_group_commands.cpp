/*
 * Builds the shell commands that find, list, read, write and delete action groups on the robot,
 * and turns what they print back into names and frames. Nothing is run here: the builders return
 * strings and the parsers take finished output. The read's SELECT, the save's CREATE and INSERT,
 * and the row parser share one column order, time first and then the servos, so a change to one
 * must reach the others.
 */
#include "brevian/brevian_action_group_commands.h"

#include "brevian/brevian_action_group_exception.h"

#include "common/shell_quote.h"

namespace {

const QString kBrevianGroupExtension = QStringLiteral(".d6a");

QString brevianGroupFile(const QString &folder, const QString &name)
{
    return folder + u'/' + name + kBrevianGroupExtension;
}

// The shortest path of a find, and among equal lengths the first in sort order.
QString brevianShortestFound(const QString &root, int depth)
{
    // The root stays unquoted so that the shell expands ~. awk puts the length before each path,
    // as in "20 /home/a/ActionGroups", sort -n brings the smallest to the top, and cut drops the
    // number but keeps spaces inside the path.
    return QStringLiteral("find %1 -maxdepth %2 -type d -name ActionGroups 2>/dev/null"
                          " | awk '{print length, $0}' | sort -n | head -1 | cut -d' ' -f2-")
        .arg(root)
        .arg(depth);
}

} // namespace

QString brevianActionGroupName(const QString &typed)
{
    const QString name = typed.trimmed();
    // A slash would let the name point outside the group folder. Inner spaces pass, as the path is
    // quoted later.
    if (name.isEmpty() || name.contains(u'\'') || name.contains(u'/') || name.contains(u'\\'))
        throw BrevianActionGroupException(QStringLiteral("动作组名称非法：") + typed);
    return name;
}

QString brevianLocateGroupFolderCommand()
{
    // Each wider search runs only while d is still empty. The closing printf follows a semicolon,
    // so it runs even when nothing was found and then prints nothing, which the store takes as no
    // folder.
    return QStringLiteral("d=$(ls -d ~/ActionGroups 2>/dev/null | head -1); ")
           + QStringLiteral("[ -z \"$d\" ] && d=$(") + brevianShortestFound(QStringLiteral("~"), 9) + QStringLiteral("); ")
           + QStringLiteral("[ -z \"$d\" ] && d=$(") + brevianShortestFound(QStringLiteral("/"), 12) + QStringLiteral("); ")
           + QStringLiteral("printf %s \"$d\"");
}

QString brevianCreateGroupFolderCommand()
{
    // The && chain prints a path only if both earlier steps worked. It has to be absolute because
    // later commands quote it, and a quoted ~ is not expanded.
    return QStringLiteral("mkdir -p ~/ActionGroups && cd ~/ActionGroups && pwd");
}

QString brevianListGroupsCommand(const QString &folder)
{
    return QStringLiteral("ls -1 ") + shellQuote(folder) + QStringLiteral(" 2>/dev/null");
}

QString brevianReadGroupCommand(const QString &folder, const QString &name)
{
    // Connecting would create a missing file; a missing group is a failed read instead.
    const QString script = QStringLiteral(
        "import os,sys,sqlite3\n"
        "os.path.isfile(sys.argv[1]) or sys.exit('no such action group file')\n"
        "for r in sqlite3.connect(sys.argv[1]).execute('SELECT Time,Servo1,Servo2,Servo3,Servo4,Servo5,Servo10 "
        "FROM ActionGroup ORDER BY [Index]'): print('|'.join(str(v) for v in r))");
    // A NULL column is printed as None, which the row parser turns into 0.
    return QStringLiteral("python3 -c ") + shellQuote(script) + u' ' + shellQuote(brevianGroupFile(folder, name));
}

QString brevianSaveGroupScript(const QList<BrevianActionRow> &rows)
{
    // The CREATE must come before sqlite_sequence is touched, because SQLite makes that table
    // along with the first AUTOINCREMENT one. Clearing its entry restarts Index at 1, so frames
    // are numbered in list order, the order the read sorts by.
    QString script = QStringLiteral(
        "BEGIN;\n"
        "CREATE TABLE IF NOT EXISTS ActionGroup([Index] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL ON CONFLICT FAIL "
        "UNIQUE ON CONFLICT ABORT, Time INT, Servo1 INT, Servo2 INT, Servo3 INT, Servo4 INT, Servo5 INT, Servo10 INT);\n"
        "DELETE FROM ActionGroup;\n"
        "DELETE FROM sqlite_sequence WHERE name='ActionGroup';\n");
    for (const BrevianActionRow &row : rows) {
        QStringList values{QString::number(row.time)};
        // value() gives 0 for a servo missing from a short list, so the number of values still
        // matches the columns.
        for (int servo = 0; servo < BrevianActionRow::kServoCount; ++servo)
            values << QString::number(row.servos.value(servo));
        script += QStringLiteral("INSERT INTO ActionGroup (Time,Servo1,Servo2,Servo3,Servo4,Servo5,Servo10) VALUES (")
                  + values.join(u',') + QStringLiteral(");\n");
    }
    script += QStringLiteral("COMMIT;\n");
    return script;
}

QString brevianSaveGroupCommand(const QString &folder, const QString &name, const QList<BrevianActionRow> &rows)
{
    // Closing without a commit rolls back: a script cut off before its COMMIT (a broken
    // transfer) leaves the old frames and fails the save.
    const QString script = QStringLiteral(
        "import sys,sqlite3\n"
        "c=sqlite3.connect(sys.argv[1])\n"
        "c.executescript(sys.stdin.read())\n"
        "open_transaction=c.in_transaction\n"
        "c.close()\n"
        "open_transaction and sys.exit('the save script ended before its COMMIT')");
    // Base64 keeps the SQL's quotes and line breaks out of the shell command. The program itself
    // comes through -c, which leaves standard input free for the SQL, and the pipeline's exit
    // status is python3's.
    const QString encoded = QString::fromLatin1(brevianSaveGroupScript(rows).toUtf8().toBase64());
    return QStringLiteral("printf %s ") + shellQuote(encoded) + QStringLiteral(" | base64 -d | python3 -c ")
           + shellQuote(script) + u' ' + shellQuote(brevianGroupFile(folder, name));
}

QString brevianDeleteGroupCommand(const QString &folder, const QString &name)
{
    return QStringLiteral("rm -f ") + shellQuote(brevianGroupFile(folder, name));
}

QString brevianDeleteAllGroupsCommand(const QString &folder)
{
    // The wildcard stays outside the quotes so that the shell expands it.
    return QStringLiteral("rm -f ") + shellQuote(folder) + QStringLiteral("/*") + kBrevianGroupExtension;
}

QStringList brevianParseGroupNames(const QString &listing)
{
    QStringList names;
    for (const QString &line : listing.split(u'\n')) {
        const QString entry = line.trimmed();
        if (entry.endsWith(kBrevianGroupExtension))
            names << entry.chopped(kBrevianGroupExtension.size());
    }
    names.sort(Qt::CaseSensitive);
    return names;
}

QList<BrevianActionRow> brevianParseActionRows(const QString &output)
{
    QList<BrevianActionRow> rows;
    for (const QString &line : output.split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = line.split(u'|');
        // The loop below indexes fields without a check of its own and relies on this one.
        if (fields.size() < 1 + BrevianActionRow::kServoCount)
            continue;
        QList<int> values;
        for (int i = 0; i < 1 + BrevianActionRow::kServoCount; ++i) {
            bool ok = false;
            const int value = fields[i].trimmed().toInt(&ok);
            values << (ok ? value : 0);
        }
        // For example "800|500|510|x|530|540|600" becomes time 800 and servos 500, 510, 0, 530,
        // 540, 600.
        rows << BrevianActionRow{values.first(), values.mid(1)};
    }
    return rows;
}

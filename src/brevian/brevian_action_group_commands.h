#pragma once

#include "brevian/brevian_action_row.h"

#include <QList>
#include <QString>
#include <QStringList>

// The shell commands the action-group store runs on the robot, and the reading of what
// they print. Everything variable (folder, file path, the save script) reaches the shell
// only quoted, and the interpreter only as an argument or on standard input.

// A group name as stored: trimmed; throws BrevianActionGroupException (with the name as
// typed) when it is blank or holds a single quote, a slash or a backslash.
QString brevianActionGroupName(const QString &typed);

// Prints the device's ActionGroups folder (no line break): ~/ActionGroups, else the
// shortest such folder below the home folder, else the shortest on the whole disk.
QString brevianLocateGroupFolderCommand();
// Makes ~/ActionGroups and prints its absolute path.
QString brevianCreateGroupFolderCommand();

QString brevianListGroupsCommand(const QString &folder);
// Prints each frame as "time|s1|s2|s3|s4|s5|s10"; fails (non-zero) for a missing file.
QString brevianReadGroupCommand(const QString &folder, const QString &name);
// Replaces the group's frames in one transaction: a save cut off before its COMMIT
// changes nothing and exits non-zero.
QString brevianSaveGroupCommand(const QString &folder, const QString &name, const QList<BrevianActionRow> &rows);
QString brevianDeleteGroupCommand(const QString &folder, const QString &name);
QString brevianDeleteAllGroupsCommand(const QString &folder);

// The SQL the save runs: table, emptied rows and sequence, the frames, inside BEGIN/COMMIT.
QString brevianSaveGroupScript(const QList<BrevianActionRow> &rows);

// Names of the ".d6a" files in `ls -1` output, ascending by character code.
QStringList brevianParseGroupNames(const QString &listing);
// Frames of the read command's output: blank lines and lines of fewer than seven fields
// are skipped, a field that is not an integer reads as 0, fields past the seventh are
// ignored.
QList<BrevianActionRow> brevianParseActionRows(const QString &output);

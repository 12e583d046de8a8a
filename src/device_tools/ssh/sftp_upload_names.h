#pragma once

#include <QString>

// The hidden names an upload gives its own files beside the target NAME: the new
// content while it arrives (".NAME.upload-<hex>") and an existing original while its
// replacement takes its place (".NAME.replaced-<hex>"). Both are this application's
// alone, so a later connection may remove or put back what it finds under them.

// A fresh hidden sibling of path for the new content.
QString sftpUploadPartialPath(const QString &path);
// A fresh hidden sibling of path for the original being replaced.
QString sftpUploadAsidePath(const QString &path);
// The folder holding path, as the device resolves it ("." for a bare name).
QString sftpUploadFolderOf(const QString &path);

struct SftpUploadName {
    enum class Kind { Other, Partial, Aside };
    Kind kind = Kind::Other;
    QString target; // NAME, for a partial or aside file
};
// What a file name in a folder is to the uploads.
SftpUploadName sftpUploadNameKind(const QString &name);

// name inside folder, in the form the upload's own paths have.
QString sftpUploadPathIn(const QString &folder, const QString &name);

#include "ui/dialogs/orvex_file_dialogs.h"

#include "common/app_paths.h"

QUrl OrvexFileDialogs::homeFolderUrl()
{
    const QString home = OrvexPaths::homeDir();
    return home.isEmpty() ? QUrl() : QUrl::fromLocalFile(home);
}

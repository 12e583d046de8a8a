/*
 * Draws eight characters independently, so one may repeat; bounded() excludes its upper limit,
 * which keeps the index inside the alphabet.
 */
#include "workbench/remote_desktop/vnc_password.h"

#include <QRandomGenerator>

QString generateVncPassword()
{
    static const QString alphabet =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    QString password;
    for (int i = 0; i < 8; ++i)
        password += alphabet.at(QRandomGenerator::system()->bounded(int(alphabet.size())));
    return password;
}

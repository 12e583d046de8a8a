// Uploads a file that never ends to a device and prints "uploading" once bytes are on
// their way; started and killed by the upload-folder tests, as an application that
// crashes mid-upload.
//   sftp_killed_uploader <upload-folder record> <known-hosts file> <host> <port> <user> <remote path>
// The password comes on standard input.
#include "device_tools/ssh/client_ssh_connector.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

QCoro::Task<> uploadForever(QStringList arguments, QString password)
{
    ClientSshConnector connector(std::make_shared<SshKnownHosts>(arguments.at(1)), {},
                                 std::make_shared<SftpUploadFolders>(arguments.at(0)));
    SshConnectionProfile profile;
    profile.host = arguments.at(2);
    profile.port = arguments.at(3).toInt();
    profile.username = arguments.at(4);
    profile.password = password;
    profile.connectTimeout = std::chrono::milliseconds(30000);
    try {
        auto connecting = connector.connect(profile);
        const auto connection = co_await connecting;
        auto opening = connection->openSftp();
        const auto sftp = co_await opening;
        bool told = false;
        auto uploading = sftp->uploadStream(
            arguments.at(5), 0, []() -> QCoro::Task<std::optional<QByteArray>> { co_return QByteArray(64 * 1024, 'k'); },
            [&told](qint64 done, qint64) {
                if (done > 0 && !told) {
                    told = true;
                    std::printf("uploading\n");
                    std::fflush(stdout);
                }
            });
        co_await uploading;
    } catch (const std::exception &error) {
        std::printf("failed: %s\n", error.what());
        std::fflush(stdout);
    }
    QCoreApplication::exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = app.arguments().mid(1);
    if (arguments.size() != 6)
        return 2;
    std::string password;
    std::getline(std::cin, password);
    uploadForever(arguments, QString::fromStdString(password));
    return app.exec();
}

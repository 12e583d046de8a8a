#pragma once

#include "device_tools/ssh/sftp_upload_folders.h"
#include "device_tools/ssh/ssh_connection.h"
#include "device_tools/ssh/ssh_known_hosts.h"
#include "device_tools/ssh/ssh_liveness.h"

// Opens password-authenticated connections and checks host keys against the
// application's trust-on-first-use record. A new connection first sweeps the folders
// where earlier uploads to the same login may have left their hidden files.
class ClientSshConnector : public SshConnector {
public:
    // The records of known host keys and of upload folders default to the application's own.
    explicit ClientSshConnector(std::shared_ptr<SshKnownHosts> knownHosts = SshKnownHosts::shared(),
                                SshLiveness liveness = {},
                                std::shared_ptr<SftpUploadFolders> uploadFolders = SftpUploadFolders::shared());

    // The instance every caller shares.
    static std::shared_ptr<ClientSshConnector> shared();

    QCoro::Task<std::shared_ptr<SshConnection>> connect(SshConnectionProfile profile) override;

private:
    std::shared_ptr<SshKnownHosts> knownHosts_;
    SshLiveness liveness_;
    std::shared_ptr<SftpUploadFolders> uploadFolders_;
};

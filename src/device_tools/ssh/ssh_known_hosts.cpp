#include "device_tools/ssh/ssh_known_hosts.h"

#include "common/app_paths.h"
#include "common/atomic_json_file.h"

SshKnownHosts::SshKnownHosts(QString filePath) : filePath_(std::move(filePath)) {}

std::shared_ptr<SshKnownHosts> SshKnownHosts::shared()
{
    static const auto instance =
        std::make_shared<SshKnownHosts>(OrvexPaths::applicationSupportFile(QStringLiteral("ssh_known_hosts.json")));
    return instance;
}

QString SshKnownHosts::keyFor(const QString &host, int port)
{
    // Bracketed like OpenSSH's known_hosts so an IPv6 address stays unambiguous.
    return u'[' + host.trimmed().toLower() + QStringLiteral("]:") + QString::number(port);
}

void SshKnownHosts::load()
{
    if (loaded_)
        return;
    loaded_ = true;
    const auto result = AtomicJsonFile::load(filePath_);
    if (result.status != AtomicJsonFile::LoadStatus::Loaded || !result.value.is_object())
        return;
    for (const auto &[key, value] : result.value.items()) {
        if (value.is_string())
            fingerprints_.insert(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
    }
}

void SshKnownHosts::save() const
{
    AtomicJsonFile::Json document = AtomicJsonFile::Json::object();
    for (auto it = fingerprints_.cbegin(); it != fingerprints_.cend(); ++it)
        document[it.key().toStdString()] = it.value().toStdString();
    AtomicJsonFile::save(filePath_, document, {.permissions = AtomicJsonFile::Permissions::OwnerOnly});
}

SshKnownHosts::Verdict SshKnownHosts::check(const QString &host, int port, const QString &fingerprint)
{
    load();
    const QString key = keyFor(host, port);
    const auto found = fingerprints_.constFind(key);
    if (found == fingerprints_.cend()) {
        fingerprints_.insert(key, fingerprint);
        save();
        return Verdict::FirstSeen;
    }
    return *found == fingerprint ? Verdict::Matches : Verdict::Changed;
}

void SshKnownHosts::forget(const QString &host, int port)
{
    load();
    if (fingerprints_.remove(keyFor(host, port)) > 0)
        save();
}

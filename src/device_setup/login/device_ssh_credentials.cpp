/*
 * Picks the SSH login for a product type from overrides, two word lists and substring rules.
 * builtIn() fills a store once from a JSON resource, and withOverrides() derives a changed copy
 * from any store. credentialsFor() brings the type into the normalized key form first, since the
 * word lists and substrings are compared with that upper-case form.
 */
#include "device_setup/login/device_ssh_credentials.h"

#include "device_setup/login/device_identity.h"

#include <QFile>
#include <nlohmann/json.hpp>

namespace {

const QString kLoginsResource = QStringLiteral(":/OrvexDeck/device_setup/device_ssh_logins.json");

// The value must be a JSON object, and a member that is present must be a string, or value()
// throws. A missing member gives an empty text.
DeviceSshCredentials loginOf(const nlohmann::ordered_json &value)
{
    return {QString::fromStdString(value.value("username", std::string())),
            QString::fromStdString(value.value("password", std::string()))};
}

QSet<QString> wordsOf(const nlohmann::ordered_json &value)
{
    QSet<QString> words;
    if (value.is_array()) {
        for (const auto &word : value) {
            if (word.is_string())
                words.insert(QString::fromStdString(word.get<std::string>()));
        }
    }
    return words;
}

// The catalog's base word: the text before the first "_" when there is text before it.
QString baseWordOf(const QString &key)
{
    const qsizetype underscore = key.indexOf(u'_');
    return underscore >= 1 ? key.left(underscore) : key;
}

} // namespace

DeviceSshCredentialStore::DeviceSshCredentialStore(QHash<QString, DeviceSshCredentials> overrides,
                                                   DeviceSshCredentials jetson, DeviceSshCredentials raspberryPi,
                                                   QSet<QString> raspberryPiWords, QSet<QString> jetsonWords)
    : overrides_(std::move(overrides)), jetson_(std::move(jetson)), raspberryPi_(std::move(raspberryPi)),
      raspberryPiWords_(std::move(raspberryPiWords)), jetsonWords_(std::move(jetsonWords))
{
}

const DeviceSshCredentialStore &DeviceSshCredentialStore::builtIn()
{
    static const DeviceSshCredentialStore store = [] {
        QFile file(kLoginsResource);
        nlohmann::ordered_json settings = nlohmann::ordered_json::object();
        if (file.open(QIODevice::ReadOnly)) {
            // With exceptions turned off, broken JSON yields a discarded value. That is no object,
            // so it is replaced by an empty one, on which the value() calls below can work.
            settings = nlohmann::ordered_json::parse(file.readAll().toStdString(), nullptr, false);
            if (!settings.is_object())
                settings = nlohmann::ordered_json::object();
        }
        return DeviceSshCredentialStore({}, loginOf(settings.value("jetson", nlohmann::ordered_json::object())),
                                        loginOf(settings.value("raspberryPi", nlohmann::ordered_json::object())),
                                        wordsOf(settings.value("raspberryPiWords", nlohmann::ordered_json())),
                                        wordsOf(settings.value("jetsonWords", nlohmann::ordered_json())));
    }();
    return store;
}

DeviceSshCredentialStore DeviceSshCredentialStore::withOverrides(QHash<QString, DeviceSshCredentials> overrides) const
{
    DeviceSshCredentialStore copy = *this;
    // Replaces the whole override table of the copy; earlier overrides are not merged in.
    copy.overrides_ = std::move(overrides);
    return copy;
}

DeviceSshCredentials DeviceSshCredentialStore::credentialsFor(const QString &productType) const
{
    const QString key = normalizeDeviceProductType(productType);
    if (const auto found = overrides_.constFind(key); found != overrides_.cend())
        return *found;
    // An override stored under the caller's exact spelling is found here when the normalized key
    // has none.
    if (const auto found = overrides_.constFind(productType); found != overrides_.cend())
        return *found;
    const QString word = baseWordOf(key);
    // A listed word settles the family unless the key also holds "JET" or "ROS": with "ABC" listed
    // here, "abc-2" gets raspberryPi_ but "abc ros" gets jetson_.
    if (raspberryPiWords_.contains(word))
        return key.contains(u"JET") || key.contains(u"ROS") ? jetson_ : raspberryPi_;
    if (jetsonWords_.contains(word))
        return jetson_;
    if (key.contains(u"JET"))
        return jetson_;
    // "PI" counts only without "ROS": with no listed word, "PIX" gets raspberryPi_, while "ROSPI"
    // falls through to jetson_, as does a type matching no rule.
    if (!key.contains(u"ROS") && key.contains(u"PI"))
        return raspberryPi_;
    return jetson_;
}

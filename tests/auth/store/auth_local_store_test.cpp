/*
 * Checks what two preference stores read and write, using real files in a temporary folder and an
 * in-memory keychain. A test seeds the file, the keychain items or both, runs the store's tasks to
 * their end through awaitTask, then compares the loaded preferences or the raw stored text.
 * AuthLocalStore splits its data: plain settings go to a JSON file, the password and token to the
 * keychain, and secrets still found in the file serve as a fallback. SecureAuthLocalStore keeps
 * everything as one JSON text in a single storage item.
 */
#include "auth/store/auth_local_store.h"
#include "auth/store/in_memory_secure_storage.h"
#include "auth/store/secure_auth_local_store.h"

#include "support/await_task.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kPassword = QString::fromLatin1(AuthLocalStore::kPasswordItem);
const QString kToken = QString::fromLatin1(AuthLocalStore::kTokenItem);

// Members initialise in declaration order, so path must follow dir, and store must follow both
// path and keychain. The support folder does not exist at the start.
struct DesktopStore {
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("support/auth_prefs.json"));
    std::shared_ptr<InMemorySecureStorage> keychain = std::make_shared<InMemorySecureStorage>();
    AuthLocalStore store{path, keychain};

    // A failed ASSERT_TRUE leaves only this helper, and the calling test carries on. The QFile
    // closes on return, so the content is flushed before the store reads it.
    void writeFile(const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    // A file that cannot be opened gives the same empty result as an empty file.
    QByteArray fileContent() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    AuthLocalPrefs load() { return awaitTask(store.load()); }
};

AuthLocalPrefs prefs(bool rememberMe, QString account, QString password, bool keepSignedIn,
                     std::optional<QString> token)
{
    return AuthLocalPrefs{rememberMe, std::move(account), std::move(password), keepSignedIn, std::move(token)};
}

} // namespace

TEST(AuthLocalStoreFile, WhatEachFileLoadsAs)
{
    struct Case {
        const char *name;
        // nullopt means no file is created, while "" creates a file of zero bytes.
        std::optional<QByteArray> file;
        AuthLocalPrefs expected;
    };
    const Case cases[] = {
        {"no file", std::nullopt, AuthLocalPrefs{}},
        {"rememberMe only", R"({"rememberMe":true})", prefs(true, {}, {}, false, {})},
        {"rememberMe as text", R"({"rememberMe":"true"})", AuthLocalPrefs{}},
        {"a list", "[1,2]", AuthLocalPrefs{}},
        {"empty file", "", AuthLocalPrefs{}},
        {"not JSON", "{\"rememberMe\":tru", AuthLocalPrefs{}},
        {"null values take defaults", R"({"rememberMe":null,"account":null,"keepSignedIn":true,"token":null})",
         prefs(false, {}, {}, true, {})},
        // A mistyped key falls back on its own; the others still count.
        {"one mistyped key", R"({"rememberMe":true,"account":5,"keepSignedIn":true})", prefs(true, {}, {}, true, {})},
        {"legacy secrets in the file", R"({"account":"ada","password":"p","keepSignedIn":true,"token":"t"})",
         prefs(false, QStringLiteral("ada"), QStringLiteral("p"), true, QStringLiteral("t"))},
        {"mistyped legacy password", R"({"account":"ada","password":7})", prefs(false, QStringLiteral("ada"), {}, false, {})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and keychain for each case keep one case's file from reaching the next.
        DesktopStore desktop;
        if (c.file)
            desktop.writeFile(*c.file);
        EXPECT_EQ(desktop.load(), c.expected);
    }
}

TEST(AuthLocalStoreKeychain, KeychainItemsWinAndAFailingKeychainFallsBackToTheFile)
{
    DesktopStore desktop;
    desktop.writeFile(R"({"rememberMe":true,"account":"ada","password":"old","token":"old-token"})");
    desktop.keychain->items.insert(kPassword, QStringLiteral("from-keychain"));
    desktop.keychain->items.insert(kToken, QStringLiteral("keychain-token"));
    // Both places hold both secrets and the keychain's win. The account and rememberMe come from
    // the file, and keepSignedIn is false because the file has no such key.
    EXPECT_EQ(desktop.load(), prefs(true, QStringLiteral("ada"), QStringLiteral("from-keychain"), false,
                                    QStringLiteral("keychain-token")));

    // The items stay in the map, so the old values can only come from the file.
    desktop.keychain->failing = true;
    EXPECT_EQ(desktop.load(), prefs(true, QStringLiteral("ada"), QStringLiteral("old"), false,
                                    QStringLiteral("old-token")));
}

TEST(AuthLocalStoreSave, SecretsGoOnlyToTheKeychainAndLegacyEntriesMigrate)
{
    DesktopStore desktop;
    desktop.writeFile(R"({"rememberMe":true,"account":"ada","password":"legacy-pw","keepSignedIn":true,"token":"legacy-t"})");
    // The keychain is still empty here, so load() takes the secrets from the file and save() moves
    // them over.
    awaitTask(desktop.store.save(desktop.load()));

    // An exact comparison, so it also fixes the key order and the compact form without spaces.
    EXPECT_EQ(desktop.fileContent(), R"({"rememberMe":true,"account":"ada","keepSignedIn":true})");
    EXPECT_EQ(desktop.keychain->items.value(kPassword), "legacy-pw");
    EXPECT_EQ(desktop.keychain->items.value(kToken), "legacy-t");
    // The mask leaves just the two read bits, which must both be clear; the other permission bits
    // are not checked.
    EXPECT_EQ(QFileInfo(desktop.path).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    EXPECT_EQ(desktop.load(), prefs(true, QStringLiteral("ada"), QStringLiteral("legacy-pw"), true,
                                    QStringLiteral("legacy-t")));

    // An empty password and no token remove their items.
    awaitTask(desktop.store.save(prefs(false, QStringLiteral("ada"), QString(), false, QString())));
    // The token passed above is an optional holding an empty string, not nullopt, and its item
    // must go all the same.
    EXPECT_FALSE(desktop.keychain->items.contains(kPassword));
    EXPECT_FALSE(desktop.keychain->items.contains(kToken));
    // Searching for the key name also rules out an entry left behind with an empty or null value.
    EXPECT_FALSE(desktop.fileContent().contains("password"));
    EXPECT_FALSE(desktop.fileContent().contains("token"));
}

TEST(AuthLocalStoreSave, ClearSessionKeepsAccountPasswordAndRememberMe)
{
    DesktopStore desktop;
    awaitTask(desktop.store.save(prefs(true, QStringLiteral("ada"), QStringLiteral("pw"), true, QStringLiteral("t"))));
    awaitTask(desktop.store.clearSession());
    EXPECT_EQ(desktop.load(), prefs(true, QStringLiteral("ada"), QStringLiteral("pw"), false, std::nullopt));
    EXPECT_FALSE(desktop.keychain->items.contains(kToken));
    EXPECT_EQ(desktop.keychain->items.value(kPassword), "pw");
}

TEST(SecureAuthLocalStore, TheWholePreferencesLiveInOneItem)
{
    auto storage = std::make_shared<InMemorySecureStorage>();
    SecureAuthLocalStore store(storage);
    const QString item = QString::fromLatin1(SecureAuthLocalStore::kItem);

    storage->items.insert(item, QStringLiteral("not json"));
    EXPECT_EQ(awaitTask(store.load()), AuthLocalPrefs{});

    awaitTask(store.save(prefs(true, QStringLiteral("ada"), QStringLiteral("pw"), true, std::nullopt)));
    // Here the password is part of the text, and an absent token is written as null instead of
    // being left out.
    EXPECT_EQ(storage->items.value(item),
              R"({"rememberMe":true,"account":"ada","password":"pw","keepSignedIn":true,"token":null})");
    awaitTask(store.save(prefs(true, QStringLiteral("ada"), QStringLiteral("pw"), true, QStringLiteral("t"))));
    awaitTask(store.clearSession());
    EXPECT_EQ(awaitTask(store.load()), prefs(true, QStringLiteral("ada"), QStringLiteral("pw"), false, std::nullopt));

    // The item still holds a full set of preferences, but this store has no file to fall back on,
    // so a failed read gives the defaults.
    storage->failing = true;
    EXPECT_EQ(awaitTask(store.load()), AuthLocalPrefs{});
}

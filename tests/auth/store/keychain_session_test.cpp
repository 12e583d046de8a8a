// Runs inside a private D-Bus session with an unlocked gnome-keyring (started by
// keychain_integration_test.cpp): the real Secret Service behind QtKeychain.
#include "auth/store/auth_local_store.h"
#include "auth/store/keychain_secure_storage.h"

#include "support/await_task.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using Status = SecureKeyValueStorage::ReadStatus;

// keychain_integration_test.cpp looks for "2 tests" in the output of this run, so adding or
// removing a test here means changing that text too.
TEST(RealKeychain, ItemsAreWrittenReadAndRemoved)
{
    KeychainSecureStorage keychain(QStringLiteral("OrvexDeckTest"));
    EXPECT_EQ(awaitTask(keychain.read(QStringLiteral("absent"))).status, Status::Missing);
    ASSERT_TRUE(awaitTask(keychain.write(QStringLiteral("k"), QStringLiteral("秘密 value"))));
    const auto read = awaitTask(keychain.read(QStringLiteral("k")));
    EXPECT_EQ(read.status, Status::Found);
    // The value mixes Chinese characters with ASCII, so an encoding loss on the way in or out
    // would show.
    EXPECT_EQ(read.value, QStringLiteral("秘密 value"));
    EXPECT_TRUE(awaitTask(keychain.remove(QStringLiteral("k"))));
    EXPECT_EQ(awaitTask(keychain.read(QStringLiteral("k"))).status, Status::Missing);
}

TEST(RealKeychain, DesktopStoreKeepsSecretsInTheKeyringAcrossStoreObjects)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("auth_prefs.json"));
    {
        // The inner block destroys this store and its keychain object before the second pair is
        // built, so the later load has to find the data in the file and the keyring. Both pairs
        // need the same path and service name.
        AuthLocalStore store(path, std::make_shared<KeychainSecureStorage>(QStringLiteral("OrvexDeckTest")));
        awaitTask(store.save(AuthLocalPrefs{true, QStringLiteral("ada"), QStringLiteral("pw-1"), true, QStringLiteral("tok-1")}));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // Looks for the secret values themselves, so it would catch them under any key.
    EXPECT_FALSE(content.contains("pw-1"));
    EXPECT_FALSE(content.contains("tok-1"));

    AuthLocalStore reopened(path, std::make_shared<KeychainSecureStorage>(QStringLiteral("OrvexDeckTest")));
    EXPECT_EQ(awaitTask(reopened.load()),
              (AuthLocalPrefs{true, QStringLiteral("ada"), QStringLiteral("pw-1"), true, QStringLiteral("tok-1")}));
    awaitTask(reopened.clearSession());
    // The password outlives clearSession(); only the token and keepSignedIn are reset.
    EXPECT_EQ(awaitTask(reopened.load()),
              (AuthLocalPrefs{true, QStringLiteral("ada"), QStringLiteral("pw-1"), false, std::nullopt}));
}

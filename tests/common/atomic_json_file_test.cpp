#include "common/atomic_json_file.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

using AtomicJsonFile::Json;
using AtomicJsonFile::LoadStatus;

namespace {

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

mode_t modeOf(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_mode & 0777;
}

class AtomicJsonFileTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString file(const QString &name = QStringLiteral("store.json")) const { return dir_.filePath(name); }
    QString tmpOf(const QString &path) const { return AtomicJsonFile::temporaryPathFor(path); }

    QTemporaryDir dir_;
};

const Json kDocument = Json::parse(R"({"zeta":1,"alpha":2.0,"name":"设备","list":[3,1.5,null,true],"nested":{"b":0,"a":-1}})");

TEST_F(AtomicJsonFileTest, RoundTripKeepsMemberOrderAndNumberKinds)
{
    ASSERT_TRUE(AtomicJsonFile::save(file(), kDocument));
    const auto loaded = AtomicJsonFile::load(file());

    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(loaded.value, kDocument);
    EXPECT_EQ(loaded.value.begin().key(), "zeta");
    EXPECT_TRUE(loaded.value["zeta"].is_number_integer());
    EXPECT_TRUE(loaded.value["alpha"].is_number_float());
    EXPECT_FALSE(QFileInfo::exists(tmpOf(file())));
}

TEST_F(AtomicJsonFileTest, WritesCompactJson)
{
    ASSERT_TRUE(AtomicJsonFile::save(file(), Json::parse(R"({"b":[1, 2.5], "a":{"k": "v"}})")));
    EXPECT_EQ(readBytes(file()), QByteArray(R"({"b":[1,2.5],"a":{"k":"v"}})"));
}

TEST_F(AtomicJsonFileTest, MissingFileLoadsAsMissing)
{
    EXPECT_EQ(AtomicJsonFile::load(file()).status, LoadStatus::Missing);
}

TEST_F(AtomicJsonFileTest, LoneTemporaryFileIsRecovered)
{
    // A first write that was cut short between its fsync and its rename.
    writeBytes(tmpOf(file()), R"({"saved":true})");

    const auto loaded = AtomicJsonFile::load(file());

    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(loaded.value, Json::parse(R"({"saved":true})"));
    EXPECT_EQ(readBytes(file()), QByteArray(R"({"saved":true})"));
    EXPECT_FALSE(QFileInfo::exists(tmpOf(file())));
}

TEST_F(AtomicJsonFileTest, TornLoneTemporaryFileIsDropped)
{
    writeBytes(tmpOf(file()), R"({"saved":tr)");

    EXPECT_EQ(AtomicJsonFile::load(file()).status, LoadStatus::Missing);
    EXPECT_FALSE(QFileInfo::exists(tmpOf(file())));
    EXPECT_FALSE(QFileInfo::exists(file()));
}

TEST_F(AtomicJsonFileTest, TemporaryFileBesideTargetIsDropped)
{
    ASSERT_TRUE(AtomicJsonFile::save(file(), Json::parse(R"({"v":"old"})")));
    // An unfinished later write: the target still holds the last complete one.
    writeBytes(tmpOf(file()), R"({"v":"new"})");

    const auto loaded = AtomicJsonFile::load(file());

    ASSERT_EQ(loaded.status, LoadStatus::Loaded);
    EXPECT_EQ(loaded.value, Json::parse(R"({"v":"old"})"));
    EXPECT_FALSE(QFileInfo::exists(tmpOf(file())));
}

TEST_F(AtomicJsonFileTest, UnreadableTargetIsSetAsideAndNeverOverwritten)
{
    const QByteArray damaged = "{\"devices\": [1, 2";
    writeBytes(file(), damaged);

    const auto loaded = AtomicJsonFile::load(file());
    ASSERT_EQ(loaded.status, LoadStatus::Unreadable);
    ASSERT_FALSE(loaded.setAsidePath.isEmpty());
    EXPECT_EQ(readBytes(loaded.setAsidePath), damaged);
    EXPECT_FALSE(QFileInfo::exists(file()));

    // The next save writes a fresh file; the damaged one stays where it was put.
    ASSERT_TRUE(AtomicJsonFile::save(file(), Json::parse(R"({"devices":[]})")));
    EXPECT_EQ(readBytes(loaded.setAsidePath), damaged);
    EXPECT_EQ(AtomicJsonFile::load(file()).value, Json::parse(R"({"devices":[]})"));

    // A second damaged file is set aside beside the first, not over it.
    writeBytes(file(), "not json");
    const auto again = AtomicJsonFile::load(file());
    ASSERT_EQ(again.status, LoadStatus::Unreadable);
    EXPECT_NE(again.setAsidePath, loaded.setAsidePath);
    EXPECT_EQ(readBytes(again.setAsidePath), QByteArray("not json"));
    EXPECT_EQ(readBytes(loaded.setAsidePath), damaged);
}

TEST_F(AtomicJsonFileTest, OwnerOnlyFilesAreMode0600)
{
    const mode_t oldMask = ::umask(0);
    // A stale ".tmp" and an existing target with wider modes must not leak theirs.
    writeBytes(tmpOf(file()), "x");
    ::chmod(QFile::encodeName(tmpOf(file())).constData(), 0666);
    ASSERT_TRUE(AtomicJsonFile::save(file(), Json::object()));
    const mode_t defaultMode = modeOf(file());

    ASSERT_TRUE(AtomicJsonFile::save(file(), Json::parse(R"({"token_hint":"x"})"),
                                     {.permissions = AtomicJsonFile::Permissions::OwnerOnly}));
    const mode_t ownerOnlyMode = modeOf(file());
    ::umask(oldMask);

    EXPECT_EQ(defaultMode, mode_t(0644));
    EXPECT_EQ(ownerOnlyMode, mode_t(0600));
}

TEST_F(AtomicJsonFileTest, MissingParentFoldersAreCreated)
{
    const QString nested = dir_.filePath(QStringLiteral("a/b/c/store.json"));
    ASSERT_TRUE(AtomicJsonFile::save(nested, kDocument));
    EXPECT_EQ(AtomicJsonFile::load(nested).value, kDocument);
}

TEST_F(AtomicJsonFileTest, FailedSaveLeavesThePreviousFile)
{
    ASSERT_TRUE(AtomicJsonFile::save(file(), Json::parse(R"({"v":1})")));
    // A folder in the way of the temporary file makes the write fail.
    ASSERT_TRUE(QDir().mkpath(tmpOf(file())));

    EXPECT_FALSE(AtomicJsonFile::save(file(), Json::parse(R"({"v":2})")));
    QDir().rmdir(tmpOf(file()));
    EXPECT_EQ(AtomicJsonFile::load(file()).value, Json::parse(R"({"v":1})"));
}

} // namespace

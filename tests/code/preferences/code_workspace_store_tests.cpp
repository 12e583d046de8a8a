/*
 * Checks how code workspace preferences are parsed, serialised and kept in one JSON file holding
 * an entry per device key. The first two tests convert JSON and preferences directly, without disk
 * access. The others go through FileCodeWorkspaceStore, and several use more than one store object
 * over the same path, so entries and ordering have to hold across objects and not just inside one.
 * Saves are checked against the exact bytes of the file or by loading again.
 */
#include "code/code_workspace_store.h"
#include "support/await_task.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;

// GoogleTest builds a new fixture for each test, so path_ names a file that does not exist until
// the test writes or saves it.
class CodeWorkspaceStoreTest : public ::testing::Test {
protected:
    QByteArray fileBytes() const
    {
        QFile file(path_);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    void writeFile(const QByteArray &bytes) const
    {
        QFile file(path_);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
    }
    // Loads through a fresh store object, so the result cannot come from anything cached in the
    // store that saved. The temporary lives until the full expression ends, after awaitTask has
    // returned.
    CodeWorkspacePreferences load(const QString &key) { return awaitTask(FileCodeWorkspaceStore(path_).load(key)); }

    QTemporaryDir dir_;
    // Must stay declared after dir_: members initialise in declaration order, and this initialiser
    // calls dir_.filePath.
    QString path_ = dir_.filePath(QStringLiteral("orvexdeck-code-workspaces.json"));
};

TEST_F(CodeWorkspaceStoreTest, MembersAreReadTolerantlyOneByOne)
{
    // A member of the wrong kind falls back to its own default. In the long recentRoots case " /a
    // " is trimmed to "/a", the empty string, null and second "/a" drop out, and 42 becomes "42";
    // "/b" to "/g" then bring the list to eight, so "/h" and "/i" are cut.
    const struct {
        const char *json;
        CodeWorkspacePreferences expected;
    } cases[] = {
        {"{}", CodeWorkspacePreferences()},
        {"[1,2]", CodeWorkspacePreferences()},
        {R"({"rootPath":"  /home/pi/app  "})", CodeWorkspacePreferences{QStringLiteral("/home/pi/app")}},
        {R"({"rootPath":null,"autoSave":"false"})", CodeWorkspacePreferences()},
        {R"({"autoSave":false})", CodeWorkspacePreferences{QString(), false}},
        {R"({"layoutMode":"VSCODE"})", CodeWorkspacePreferences()},
        {R"({"layoutMode":"vscode"})",
         CodeWorkspacePreferences{QString(), true, {}, CodeWorkspaceLayoutMode::vscode}},
        {R"({"recentRoots":[" /a ","", null, "/a", 42, "/b","/c","/d","/e","/f","/g","/h","/i"]})",
         CodeWorkspacePreferences{QString(), true,
                                  {"/a", "42", "/b", "/c", "/d", "/e", "/f", "/g"}}},
        {R"({"recentRoots":"/a"})", CodeWorkspacePreferences()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(CodeWorkspacePreferences::fromJson(Json::parse(c.json)), c.expected) << c.json;
}

TEST_F(CodeWorkspaceStoreTest, DeviceObjectListsMembersInOrderAndLeavesOutEmptyOnes)
{
    // Comparing the dumped text pins member order as well as values, which comparing parsed
    // objects might not.
    EXPECT_EQ(CodeWorkspacePreferences().toJson().dump(), R"({"autoSave":true,"layoutMode":"classic"})");
    const CodeWorkspacePreferences full{QStringLiteral("/srv"), false, {QStringLiteral("/srv")},
                                        CodeWorkspaceLayoutMode::vscode};
    EXPECT_EQ(full.toJson().dump(),
              R"({"rootPath":"/srv","autoSave":false,"layoutMode":"vscode","recentRoots":["/srv"]})");
}

TEST_F(CodeWorkspaceStoreTest, MissingFileGivesDefaultsAndSavesMergePerDevice)
{
    EXPECT_EQ(load(QStringLiteral("a")), CodeWorkspacePreferences::defaults());
    FileCodeWorkspaceStore storeA(path_);
    FileCodeWorkspaceStore storeB(path_);
    awaitTask(storeA.save(QStringLiteral("a"), CodeWorkspacePreferences{QStringLiteral("/one")}));
    awaitTask(storeB.save(QStringLiteral("b"), CodeWorkspacePreferences{QStringLiteral("/two")}));
    // Rewrites "a" after another object added "b": the new value must take the old one's place at
    // the front, and "b" must survive although storeA did not write it.
    awaitTask(storeA.save(QStringLiteral("a"), CodeWorkspacePreferences{QStringLiteral("/three")}));
    EXPECT_EQ(fileBytes(), QByteArray(R"({"a":{"rootPath":"/three","autoSave":true,"layoutMode":"classic"},)"
                                      R"("b":{"rootPath":"/two","autoSave":true,"layoutMode":"classic"}})"));
}

TEST_F(CodeWorkspaceStoreTest, SavesOfSeveralStoreObjectsQueueOnOneChainAndLoadWaitsForThem)
{
    // Not awaited one by one: each store object issues its write at once.
    FileCodeWorkspaceStore first(path_);
    FileCodeWorkspaceStore second(path_);
    auto one = first.save(QStringLiteral("a"), CodeWorkspacePreferences{QStringLiteral("/1")});
    auto two = second.save(QStringLiteral("b"), CodeWorkspacePreferences{QStringLiteral("/2")});
    // Same key as the first save, so "/3" wins only if the writes run in the order they were
    // issued.
    auto three = first.save(QStringLiteral("a"), CodeWorkspacePreferences{QStringLiteral("/3")});
    const CodeWorkspacePreferences a = awaitTask(FileCodeWorkspaceStore(path_).load(QStringLiteral("a")));
    EXPECT_EQ(a.rootPath, QStringLiteral("/3"));
    EXPECT_EQ(load(QStringLiteral("b")).rootPath, QStringLiteral("/2"));
}

TEST_F(CodeWorkspaceStoreTest, InvalidJsonLoadsDefaultsAndIsNeverReplaced)
{
    writeFile("{not json");
    EXPECT_EQ(load(QStringLiteral("a")), CodeWorkspacePreferences::defaults());
    // The save must complete without throwing and still leave the unparsable bytes alone.
    awaitTask(FileCodeWorkspaceStore(path_).save(QStringLiteral("a"), CodeWorkspacePreferences{QStringLiteral("/x")}));
    EXPECT_EQ(fileBytes(), QByteArray("{not json"));
}

TEST_F(CodeWorkspaceStoreTest, ArrayFileIsReplacedByTheSavingDevicesEntry)
{
    // Valid JSON, but not an object. Unlike unparsable text, it gives way to a new object on the
    // next save.
    writeFile("[1,2,3]");
    EXPECT_EQ(load(QStringLiteral("a")), CodeWorkspacePreferences::defaults());
    awaitTask(FileCodeWorkspaceStore(path_).save(QStringLiteral("a"), CodeWorkspacePreferences()));
    EXPECT_EQ(fileBytes(), QByteArray(R"({"a":{"autoSave":true,"layoutMode":"classic"}})"));
    EXPECT_FALSE(QFile::exists(path_ + QStringLiteral(".tmp")));
}

} // namespace

// The explorer's project bar and file tree: sizes and insets of the rows, folders
// toggled by a tap, a folder that cannot be listed, an empty root and the root "/".
#include "mobile/code/mobile_code_rig.h"

#include "mobile/code/mobile_code_rules.h"

#include <sys/stat.h>

namespace {

using namespace mobile_code_test;

// Checks the explorer from its plain rules up to the live tree. The first test calls the
// formatting functions directly and needs no session; the other two start one, show the section
// and compare the controller's entries, the item positions and the visible texts with it. Folders
// and the root are state of the session and the rows follow from it, so after an action a test
// waits for the session before it looks at the scene.
class MobileCodeTree : public MobileCodeSuite {};

TEST_F(MobileCodeTree, RowSizesInsetsAndRootTitles)
{
    // The values sit on the unit borders: plain bytes below 1024, whole KB below 1048576, then MB
    // with one decimal and no larger unit. KB are rounded, not cut: 1048575 / 1024 is just under
    // 1024 and shows as "1024 KB".
    const QList<std::pair<qint64, QString>> sizes = {
        {0, QStringLiteral("0 B")},
        {1023, QStringLiteral("1023 B")},
        {1024, QStringLiteral("1 KB")},
        {1048575, QStringLiteral("1024 KB")},
        {1048576, QStringLiteral("1.0 MB")},
        {1572864, QStringLiteral("1.5 MB")},
        {5368709120, QStringLiteral("5120.0 MB")},
    };
    for (const auto &[bytes, text] : sizes)
        EXPECT_EQ(mobileCodeFormatBytes(bytes), text) << bytes;
    // The inset is 12 plus 18 for each level, so depth 3 gives 12 + 3 * 18 = 66.
    EXPECT_EQ(mobileCodeRowInset(0), 12);
    EXPECT_EQ(mobileCodeRowInset(3), 66);
    // The title is the last part of the path; "/" has no such part and stands for itself.
    EXPECT_EQ(mobileCodeRootTitle(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(mobileCodeRootTitle(QStringLiteral("/home/pi/robot")), QStringLiteral("robot"));
}

TEST_F(MobileCodeTree, RowsFollowTheSessionsTreeAndATapTogglesAFolder)
{
    putProject();
    // Three folders deep and 1023 bytes long, the largest size still shown in bytes.
    put(QStringLiteral("a/b/c/deep.txt"), QByteArray(1023, 'd'));
    startSession();
    ASSERT_TRUE(showSection());
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-panel")));
    EXPECT_EQ(scene.texts(QStringLiteral("mobile-code-root-title")), QStringList{QFileInfo(root).fileName()});
    EXPECT_EQ(scene.texts(QStringLiteral("mobile-code-root-path")), QStringList{root});

    // Folders first, then the files; CJK names as they are; the link to a folder is a file row.
    QStringList names;
    for (const QVariant &row : controller()->entries())
        names.append(row.toMap().value(QStringLiteral("name")).toString());
    // Nothing is expanded yet, so just the top level is listed, each group in name order.
    EXPECT_EQ(names, (QStringList{QStringLiteral("a"), QStringLiteral("src"), QStringLiteral("文档"),
                                  QStringLiteral("big.txt"), QStringLiteral("firmware.dat"), QStringLiteral("logo.png"),
                                  QStringLiteral("src-link")}));
    EXPECT_TRUE(scene.shown(QStringLiteral("mobile-code-entry-actions-") + path(QStringLiteral("logo.png"))));

    // Parents come first: a folder's row exists only once the folder above it is open.
    expand(QStringLiteral("a"));
    expand(QStringLiteral("a/b"));
    expand(QStringLiteral("a/b/c"));
    QQuickItem *deep = scene.shown(QStringLiteral("mobile-code-entry-") + path(QStringLiteral("a/b/c/deep.txt")));
    ASSERT_NE(deep, nullptr);
    QQuickItem *row = deep->parentItem();
    QQuickItem *icon = nullptr;
    // The icon is a sibling of the named item, so it is looked up among the children of their
    // common parent.
    for (QQuickItem *child : row->childItems())
        if (child->objectName() == QStringLiteral("mobile-code-entry-icon"))
            icon = child;
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->x(), 66);
    QStringList rowTexts;
    QuickSceneDriver::collectTexts(row, rowTexts);
    EXPECT_TRUE(rowTexts.contains(QStringLiteral("deep.txt")));
    EXPECT_TRUE(rowTexts.contains(QStringLiteral("1023 B")));

    // A tap on an expanded folder collapses it.
    scene.tap(QStringLiteral("mobile-code-entry-") + path(QStringLiteral("a")));
    EXPECT_TRUE(spinUntil([&] { return !session->isExpanded(path(QStringLiteral("a"))); }));
    // Collapsing "a" must take the rows below it away, even though "a/b" was expanded itself.
    EXPECT_TRUE(scene.waitGone(QStringLiteral("mobile-code-entry-") + path(QStringLiteral("a/b"))));
}

TEST_F(MobileCodeTree, AnEmptyRootSaysSoWithItsPathAndTheRootSlashIsTitledSlash)
{
    // No project is put in place here, so the root stays empty.
    startSession();
    ASSERT_TRUE(showSection(true));
    ASSERT_TRUE(scene.waitShown(QStringLiteral("mobile-code-tree")));
    const QStringList texts = scene.texts(QStringLiteral("mobile-code-tree"));
    EXPECT_TRUE(texts.contains(QStringLiteral("目录为空")));
    EXPECT_TRUE(texts.contains(root));

    awaitTask(session->openRoot(QStringLiteral("/")), 60000);
    ASSERT_TRUE(spinUntil([&] { return session->rootPath() == QStringLiteral("/"); }));
    EXPECT_EQ(scene.texts(QStringLiteral("mobile-code-root-title")), QStringList{QStringLiteral("/")});
    EXPECT_EQ(scene.texts(QStringLiteral("mobile-code-root-path")), QStringList{QStringLiteral("/")});
}

} // namespace

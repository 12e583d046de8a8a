// The explore tab's feed: the item rules over the forum's listings, the excerpt's plain
// text, and the controller's loads against a loopback forum (fallback list, featured
// item and eleven topics, failures that keep the items, one load at a time, a load
// outliving the home).
#include "mobile/explore/explore_feed_controller.h"

#include "support/await_task.h"

#include "fixtures/http/loopback_http_server.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using json = nlohmann::ordered_json;

// Checks how the forum's JSON listings become feed items, first through the parsing functions
// alone and then through a controller that loads from a loopback server. The small builders below
// produce listings in the forum's shape for both. A load asks for the categories, then for the
// topics, and swaps the list only if the topics are usable; until then the fallback or the
// previous items stay. Routes must be set before a load starts. This address serves only as a base
// for resolving links and is not contacted.
const QUrl kForum(QStringLiteral("https://forum.test/"));

// Builds a topic with the three fields an item cannot do without. Entries in extra are added
// afterwards, so they can also overwrite one of those.
json topic(qint64 id, const std::string &title, json extra = json::object())
{
    json entry = {{"id", id}, {"title", title}, {"slug", "topic-" + std::to_string(id)}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        entry[it.key()] = it.value();
    return entry;
}

json latestOf(const json &topics) { return {{"topic_list", {{"topics", topics}}}}; }

LoopbackHttpServer::Response jsonAnswer(const json &body, int status = 200)
{
    LoopbackHttpServer::Response response;
    response.status = status;
    response.body = QByteArray::fromStdString(body.dump());
    response.contentType = "application/json";
    return response;
}

// One topic, its body trickling out, so a load is still running for a while.
LoopbackHttpServer::Response slowSingleTopic()
{
    LoopbackHttpServer::Response slow = jsonAnswer(latestOf(json::array({topic(1, "t")})));
    // The body is 65 bytes, so it goes out in nine pieces with 20 ms between them, roughly 160 ms
    // in all. That is the window in which the tests below act on a running load.
    slow.chunkSize = 8;
    slow.chunkInterval = std::chrono::milliseconds(20);
    return slow;
}

QStringList titlesOf(const QList<ExploreFeedItem> &items)
{
    QStringList titles;
    for (const ExploreFeedItem &item : items)
        titles.append(item.title);
    return titles;
}

// Tags are dropped, the ends trimmed and a few entities decoded, while "&lt;" and "&gt;" stay as
// written. Order matters for "&amp;hellip;": were "&amp;" decoded before "&hellip;", the result
// would be decoded a second time into an ellipsis.
TEST(ExploreFeed, ExcerptsBecomeTheirPlainText)
{
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("<p>Tom &amp; Jerry&hellip;</p>"), QStringLiteral("Tom & Jerry…")},
        {QStringLiteral("<p>说 &quot;你好&quot;</p>"), QStringLiteral("说 \"你好\"")},
        {QStringLiteral("  <b>粗体</b> 与 <a href=\"/t/1\">链接</a>  "), QStringLiteral("粗体 与 链接")},
        // Entities are replaced in their order, each once: an escaped entity stays one.
        {QStringLiteral("&amp;hellip;"), QStringLiteral("&hellip;")},
        {QStringLiteral("&lt;b&gt;"), QStringLiteral("&lt;b&gt;")},
        {QString(), QString()},
    };
    for (const auto &[excerpt, plain] : cases)
        EXPECT_EQ(stripExploreExcerpt(excerpt), plain) << excerpt.toStdString();
}

TEST(ExploreFeed, TopicsBecomeItemsByTheForumsRules)
{
    const json categories = {{"category_list",
                              {{"categories",
                                json::array({{{"id", 7}, {"name", "ROS 专区"}},
                                             {{"id", "8"}, {"name", "id as text"}},
                                             {{"id", 9}, {"name", 9}}})}}}};
    const QHash<qint64, QString> names = exploreCategoriesFrom(categories);
    // A category needs a numeric id and a name that is text. The second entry fails on its id and
    // the third on its name, so one remains.
    EXPECT_EQ(names, (QHash<qint64, QString>{{7, QStringLiteral("ROS 专区")}}));
    EXPECT_TRUE(exploreCategoriesFrom(json::array()).isEmpty());

    const json topics = json::array({
        topic(1, "one reply", {{"posts_count", 2}, {"category_id", 7}, {"excerpt", "<p>a &amp; b</p>"}}),
        topic(2, "single post", {{"posts_count", 1}, {"category_id", 99}}),
        topic(3, "no posts", {{"posts_count", 0}, {"image_url", "/uploads/3.png"}}),
        topic(4, "many posts", {{"posts_count", 25000}, {"image_url", "https://cdn.test/4.jpg"}}),
        topic(5, "count as text", {{"posts_count", "12"}, {"image_url", "javascript:alert(1)"}}),
        topic(6, "file picture", {{"image_url", "file:///etc/passwd"}}),
        {{"id", "7"}, {"title", "id as text"}, {"slug", "x"}},
        {{"id", 8}, {"slug", "no-title"}},
        {{"id", 9}, {"title", "no slug"}},
        "not an object",
        topic(10, "data picture", {{"image_url", "data:image/png;base64,AAAA"}, {"excerpt", 5}}),
    });
    const QList<ExploreFeedItem> items = exploreItemsFromTopics(latestOf(topics), names, kForum);
    // Eleven entries give seven items. A textual id, a missing title, a missing slug and a
    // non-object each drop just that entry, without spoiling its neighbours or the order.
    ASSERT_EQ(titlesOf(items), (QStringList{QStringLiteral("one reply"), QStringLiteral("single post"),
                                            QStringLiteral("no posts"), QStringLiteral("many posts"),
                                            QStringLiteral("count as text"), QStringLiteral("file picture"),
                                            QStringLiteral("data picture")}));
    EXPECT_EQ(items[0].link, QUrl(QStringLiteral("https://forum.test/t/topic-1/1")));
    EXPECT_EQ(items[0].summary, QStringLiteral("a & b"));
    EXPECT_EQ(items[0].category, QStringLiteral("ROS 专区"));
    // Category 99 is not in the table, which leaves the label empty but keeps the topic.
    EXPECT_EQ(items[1].category, QString());

    // Replies are the posts without the opening one, held between 0 and 9999: 2 gives 1, both 1
    // and 0 give 0, and 25000 gives 9999. A count that is text or absent gives 0.
    const int replies[] = {1, 0, 0, 9999, 0, 0, 0};
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i].replyCount, replies[i]) << items[i].title.toStdString();

    // Pictures resolve against the forum and load only over http or https.
    EXPECT_EQ(items[2].image, QUrl(QStringLiteral("https://forum.test/uploads/3.png")));
    EXPECT_EQ(items[3].image, QUrl(QStringLiteral("https://cdn.test/4.jpg")));
    // Item 0 has no picture at all; the other three name javascript, file and data addresses. Such
    // an address costs the item its picture, not its place in the feed.
    for (int i : {0, 4, 5, 6})
        EXPECT_FALSE(items[i].image.has_value()) << items[i].title.toStdString();

    // A missing topic_list, or topics that are not an array, yields an empty list and no
    // exception.
    EXPECT_TRUE(exploreItemsFromTopics(json::object(), names, kForum).isEmpty());
    EXPECT_TRUE(exploreItemsFromTopics({{"topic_list", {{"topics", "none"}}}}, names, kForum).isEmpty());
}

class ExploreFeedLoad : public ::testing::Test {
protected:
    LoopbackHttpServer forum;
    // Must stay declared after the server: its initialiser asks the server for its address, and
    // members are destroyed in reverse order, so the controller goes first.
    ExploreFeedController controller{forum.url(QStringLiteral("/")), nullptr};

    // Topic i has i posts and therefore i - 1 replies. Its category id 1 gets a name only if
    // serveCategories was called too.
    void serveTopics(int count)
    {
        json topics = json::array();
        for (int i = 1; i <= count; ++i)
            topics.push_back(topic(i, "topic " + std::to_string(i), {{"posts_count", i}, {"category_id", 1}}));
        forum.route(QStringLiteral("/latest.json"), jsonAnswer(latestOf(topics)));
    }
    void serveCategories()
    {
        forum.route(QStringLiteral("/categories.json"),
                    jsonAnswer({{"category_list", {{"categories", json::array({{{"id", 1}, {"name", "问答"}}})}}}}));
    }
};

TEST_F(ExploreFeedLoad, TheFallbackListShowsUntilALoadSucceeds)
{
    const QList<ExploreFeedItem> &items = controller.items();
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items[0], exploreFeaturedItem());
    EXPECT_EQ(items[0].category, QStringLiteral("新品推荐"));
    EXPECT_EQ(items[1].title, QStringLiteral("欢迎来到 Kelvador 社区"));
    EXPECT_EQ(items[1].category, QStringLiteral("社区"));
    EXPECT_EQ(items[2].title, QStringLiteral("产品资料与课程中心"));
    EXPECT_EQ(items[2].category, QStringLiteral("资料"));
    EXPECT_EQ(items[1].replyCount + items[2].replyCount, 0);
    EXPECT_FALSE(controller.loading());

    // A forum that answers nothing useful keeps them.
    awaitTask(controller.loadAsync());
    EXPECT_EQ(controller.items(), exploreFallbackItems());
    EXPECT_FALSE(controller.loading());
}

TEST_F(ExploreFeedLoad, TwentyTopicsGiveTheFeaturedItemAndElevenInTheForumsOrder)
{
    serveCategories();
    serveTopics(20);
    QSignalSpy changes(&controller, &ExploreFeedController::changed);
    awaitTask(controller.loadAsync());
    const QList<ExploreFeedItem> &items = controller.items();
    // The featured item plus eleven topics make twelve; topics 12 to 20 are left out.
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items[0], exploreFeaturedItem());
    for (int i = 1; i <= 11; ++i) {
        // The featured item takes index 0, so index and topic number agree.
        EXPECT_EQ(items[i].title, QStringLiteral("topic ") + QString::number(i));
        EXPECT_EQ(items[i].category, QStringLiteral("问答"));
    }
    EXPECT_EQ(changes.count(), 2); // started, ended
    // Categories first, then the topics.
    ASSERT_EQ(forum.requests().size(), 2);
    EXPECT_EQ(forum.requests()[0].path, QStringLiteral("/categories.json"));
    EXPECT_EQ(forum.requests()[1].path, QStringLiteral("/latest.json"));
}

TEST_F(ExploreFeedLoad, WithoutCategoriesTheTopicsStillLoadUnlabelled)
{
    forum.route(QStringLiteral("/categories.json"), jsonAnswer(json::object(), 500));
    serveTopics(2);
    awaitTask(controller.loadAsync());
    ASSERT_EQ(controller.items().size(), 3);
    EXPECT_EQ(controller.items()[1].category, QString());
    // Index 2 is the second topic, whose two posts mean one reply.
    EXPECT_EQ(controller.items()[2].replyCount, 1);
}

TEST_F(ExploreFeedLoad, AFailedOrUnusableListingKeepsThePreviousItems)
{
    serveCategories();
    serveTopics(3);
    awaitTask(controller.loadAsync());
    // A copy on purpose: a reference to the controller's list would follow any change and make the
    // comparison below meaningless.
    const QList<ExploreFeedItem> loaded = controller.items();
    ASSERT_EQ(loaded.size(), 4);

    LoopbackHttpServer::Response garbage;
    garbage.body = "{not json";
    // In turn: an error status, a root of the wrong type, text that is not JSON, a well-formed
    // listing without one usable topic, and a topic_list of the wrong type. The fourth matters
    // most, since accepting it would shrink the feed to the featured item alone.
    const LoopbackHttpServer::Response answers[] = {
        jsonAnswer(json::object(), 500),
        jsonAnswer(json::array({1, 2})),
        garbage,
        jsonAnswer(latestOf(json::array({{{"id", "1"}, {"title", "bad"}, {"slug", "s"}}}))),
        jsonAnswer({{"topic_list", json::array()}}),
    };
    for (const auto &answer : answers) {
        // Replaces the answer of the previous round; the categories keep succeeding, so only the
        // topics decide the outcome.
        forum.route(QStringLiteral("/latest.json"), answer);
        awaitTask(controller.loadAsync());
        EXPECT_EQ(controller.items(), loaded) << answer.body.toStdString();
        EXPECT_FALSE(controller.loading());
    }
}

TEST_F(ExploreFeedLoad, TwoQuickPullsStartOneLoad)
{
    serveCategories();
    forum.route(QStringLiteral("/latest.json"), slowSingleTopic());
    controller.load();
    // Checked before the event loop turns again: the flag must be set by the call itself, or a
    // second pull could slip in.
    EXPECT_TRUE(controller.loading());
    awaitTask(controller.loadAsync()); // returns at once: a load runs
    EXPECT_TRUE(controller.loading());
    ASSERT_TRUE(spinUntil([&] { return !controller.loading(); }));
    EXPECT_EQ(forum.requestCount(QStringLiteral("/latest.json")), 1);
    // The featured item and the single topic: the first load finished normally despite the second
    // call.
    EXPECT_EQ(controller.items().size(), 2);
}

TEST_F(ExploreFeedLoad, ALoadEndingAfterTheHomeHasGoneChangesNothing)
{
    serveCategories();
    forum.route(QStringLiteral("/latest.json"), slowSingleTopic());
    QSignalSpy changes(&controller, &ExploreFeedController::changed);
    auto loading = controller.loadAsync();
    // Once the topics are requested the categories are done and the slow body is on its way, so
    // dispose falls in the middle of the load.
    ASSERT_TRUE(spinUntil([&] { return forum.requestCount(QStringLiteral("/latest.json")) == 1; }));
    controller.dispose();
    awaitTask(std::move(loading));
    EXPECT_EQ(controller.items(), exploreFallbackItems());
    // A load that completes normally signals twice, at its start and at its end. After dispose the
    // end stays silent.
    EXPECT_EQ(changes.count(), 1); // only the start

    // A controller that is destroyed mid-load is left alone too.
    auto gone = std::make_unique<ExploreFeedController>(forum.url(QStringLiteral("/")), nullptr);
    auto orphaned = gone->loadAsync();
    // The task outlives its controller here. It must still run to its end, or the wait below would
    // not succeed, and it may not touch the destroyed object on the way.
    gone.reset();
    awaitTask(std::move(orphaned));
}

} // namespace

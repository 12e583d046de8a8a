/*
 * Checks how server JSON becomes firmware and comment records, how a publish request becomes JSON,
 * and how a firmware is matched to a product. The firmware parsing tests mostly start from one
 * minimal object and change it, so what a test adds or removes is what it is about. The
 * compatibility table takes its firmware from the same parser and then overwrites the chip and the
 * product list. All input is built in memory, and the tests share no state that one could leave
 * changed for the next.
 */
#include "embedded/workshop/workshop_comment.h"
#include "embedded/workshop/workshop_firmware.h"
#include "embedded/workshop/workshop_firmware_compatibility.h"
#include "embedded/workshop/workshop_publish_request.h"

#include "support/json_fixture_text.h"

#include <gtest/gtest.h>

using Json = nlohmann::ordered_json;

namespace {

// The three texts tryParse insists on; without one of them it returns nullopt. A new object comes
// back on each call, so a test may change it freely.
Json minimalFirmware() { return Json{{"id", "fw1"}, {"name", "点灯"}, {"chip", "esp32"}}; }


} // namespace

TEST(WorkshopFirmwareRecord, ReadsEveryFieldTheServerSends)
{
    // The top-level values differ from the defaults a missing field takes (pending and not
    // approved, erase true and not false), so a field that is no longer read fails its check.
    const Json json = Json::parse(R"({
      "id": "fw7", "userId": "u3", "username": "ada", "name": "点灯", "description": "闪烁 LED",
      "chip": "ESP32S3", "offset": 65536, "erase": true, "size": 1024,
      "sha256": "ab12", "downloads": 9, "createdAt": 1700000000123,
      "productIds": ["zennic-uno"], "status": "pending", "likes": 4, "likedByMe": true,
      "cover": {"id": "c1", "purpose": "cover", "contentType": "image/jpeg", "sortOrder": 0},
      "images": [{"id": "i1", "sortOrder": 1}]
    })");
    const std::optional<WorkshopFirmware> firmware = WorkshopFirmware::tryParse(json);
    ASSERT_TRUE(firmware);
    EXPECT_EQ(firmware->id, "fw7");
    EXPECT_EQ(firmware->userId, "u3");
    EXPECT_EQ(firmware->username, "ada");
    EXPECT_EQ(firmware->description, "闪烁 LED");
    EXPECT_EQ(firmware->chip, "ESP32S3"); // kept as sent
    // The family is found whatever the case of the text: "ESP32S3" gives esp32s3, while chip
    // itself keeps its capitals.
    EXPECT_EQ(firmware->chipFamily(), EmbeddedChipFamily::esp32s3);
    EXPECT_EQ(firmware->offset, 65536);
    EXPECT_TRUE(firmware->erase);
    EXPECT_EQ(firmware->size, 1024);
    EXPECT_EQ(firmware->sha256, "ab12");
    EXPECT_EQ(firmware->downloads, 9);
    // The time is in milliseconds and needs 64 bits; the final 123 would be lost if it passed
    // through whole seconds.
    EXPECT_EQ(firmware->createdAt.toMSecsSinceEpoch(), 1700000000123);
    // The same instant can be held in UTC or local time and the check above cannot tell them
    // apart, so the time spec has a check of its own.
    EXPECT_EQ(firmware->createdAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(firmware->productIds, QStringList{"zennic-uno"});
    EXPECT_FALSE(firmware->isApproved());
    EXPECT_EQ(firmware->likes, 4);
    EXPECT_TRUE(firmware->likedByMe);
    // The parentheses around the braced value keep the preprocessor from splitting it at its comma
    // into two macro arguments.
    EXPECT_EQ(firmware->cover, (WorkshopMedia{"c1", 0}));
    EXPECT_EQ(firmware->images, QList<WorkshopMedia>{(WorkshopMedia{"i1", 1})});

    // withLike returns a changed copy. Going from true/4 to false/3 and back to true/4 must equal
    // the untouched original, which also shows that the other compared fields are carried over.
    const WorkshopFirmware liked = firmware->withLike(false, 3);
    EXPECT_FALSE(liked.likedByMe);
    EXPECT_EQ(liked.likes, 3);
    EXPECT_EQ(liked.withLike(true, 4), *firmware);
}

TEST(WorkshopFirmwareRecord, MissingOptionalFieldsTakeTheirDefaults)
{
    const std::optional<WorkshopFirmware> firmware = WorkshopFirmware::tryParse(minimalFirmware());
    ASSERT_TRUE(firmware);
    EXPECT_EQ(firmware->userId, "");
    // Only the name meant for display gets a placeholder text; a missing userId stays empty.
    EXPECT_EQ(firmware->username, "未知用户");
    EXPECT_EQ(firmware->description, "");
    EXPECT_EQ(firmware->offset, 0);
    EXPECT_FALSE(firmware->erase);
    EXPECT_EQ(firmware->createdAt.toMSecsSinceEpoch(), 0);
    EXPECT_TRUE(firmware->productIds.isEmpty());
    EXPECT_FALSE(firmware->hasProductTargets());
    // A record without a status counts as approved, so isApproved() is true for it.
    EXPECT_EQ(firmware->status, "approved");
    EXPECT_TRUE(firmware->isApproved());
    EXPECT_FALSE(firmware->likedByMe);
    EXPECT_FALSE(firmware->cover);
    EXPECT_TRUE(firmware->images.isEmpty());
}

TEST(WorkshopFirmwareRecord, RequiredTextsDecideWhetherAnObjectIsAFirmware)
{
    struct Case {
        const char *change;
        // Null means that the key is erased, not that a JSON null is stored.
        Json value;
        bool parses;
    };
    // Only the presence and kind of the three texts count, not their content: 7, 32 and an array
    // are refused, while an empty string parses.
    const std::vector<Case> cases = {
        {"id", nullptr, false},      {"id", 7, false},          {"name", nullptr, false},
        {"name", Json::array(), false}, {"chip", nullptr, false}, {"chip", 32, false},
        {"id", "", true},            {"name", "", true},        {"chip", "", true},
    };
    for (const Case &c : cases) {
        // Each case starts from a new object, so one change cannot leak into the next.
        Json json = minimalFirmware();
        if (c.value.is_null())
            json.erase(c.change);
        else
            json[c.change] = c.value;
        EXPECT_EQ(WorkshopFirmware::tryParse(json).has_value(), c.parses) << c.change << " = " << c.value.dump();
    }
    // Input that is no object at all gives nullopt too, instead of an exception.
    EXPECT_FALSE(WorkshopFirmware::tryParse(Json::array()));
    EXPECT_FALSE(WorkshopFirmware::tryParse(Json("fw1")));
}

// Outside the required texts a value of the wrong kind counts as missing and never fails the
// parse. Nothing is converted, however close it looks: "true" and 1 give false, "12" gives 0 and
// 42 gives an empty description.
TEST(WorkshopFirmwareRecord, LenientFieldsReadOnlyTheirOwnKind)
{
    Json json = minimalFirmware();
    // Fractions are cut toward zero: 4096.9 gives 4096, where rounding would give 4097, and -12.7
    // below gives -12. Negative numbers are not clamped.
    json["offset"] = 4096.9;
    json["size"] = -12.7;
    json["erase"] = "true";
    json["likedByMe"] = 1;
    json["likes"] = "12";
    json["description"] = 42;
    // Ids are trimmed before duplicates are dropped, so the first two become one. Empty, blank and
    // non-text entries go, and the rest keep their order.
    json["productIds"] = Json::parse(R"(["  zennic-uno ", "zennic-uno", "", "   ", 7, "plinkar"])");
    json["cover"] = Json{{"id", ""}};
    // Images come out by sort order, not by arrival: z (0), a (1), b (2.8), c (3). The entry
    // without an id and the bare "x" are dropped without spoiling the others.
    json["images"] = Json::parse(R"([{"id": "c", "sortOrder": 3}, {"id": "a", "sortOrder": 1},
                                    {"sortOrder": 0}, "x", {"id": "b", "sortOrder": 2.8},
                                    {"id": "z"}])");
    const std::optional<WorkshopFirmware> firmware = WorkshopFirmware::tryParse(json);
    ASSERT_TRUE(firmware);
    EXPECT_EQ(firmware->offset, 4096);
    EXPECT_EQ(firmware->size, -12);
    EXPECT_FALSE(firmware->erase);
    EXPECT_FALSE(firmware->likedByMe);
    EXPECT_EQ(firmware->likes, 0);
    EXPECT_EQ(firmware->description, "");
    EXPECT_EQ(firmware->productIds, (QStringList{"zennic-uno", "plinkar"}));
    EXPECT_FALSE(firmware->cover);
    QStringList order;
    for (const WorkshopMedia &image : firmware->images)
        order.append(image.id);
    EXPECT_EQ(order, (QStringList{"z", "a", "b", "c"})); // a missing sort order is 0

    // A bare string is not taken as a list of one, and an object is not taken as a list of images.
    json["productIds"] = "zennic-uno";
    json["images"] = Json::object();
    EXPECT_TRUE(WorkshopFirmware::tryParse(json)->productIds.isEmpty());
    EXPECT_TRUE(WorkshopFirmware::tryParse(json)->images.isEmpty());
}

TEST(WorkshopCommentRecord, EveryObjectIsACommentInTextForm)
{
    // A numeric id is turned into text, 42 into "42".
    const WorkshopComment numeric =
        WorkshopComment::fromJson(Json::parse(R"({"id": 42, "userId": "u1", "username": "ada", "body": "好用",
                                                   "createdAt": 1700000000000})"));
    EXPECT_EQ(numeric, (WorkshopComment{"42", "ada", "好用", QDateTime::fromMSecsSinceEpoch(1700000000000)}));

    // There is no required field here, so fromJson returns a plain record and not an optional.
    // Unlike a firmware, a comment without a username gets no placeholder.
    const WorkshopComment bare = WorkshopComment::fromJson(Json::object());
    EXPECT_EQ(bare.id, "");
    EXPECT_EQ(bare.username, "");
    EXPECT_EQ(bare.body, "");
    EXPECT_EQ(bare.createdAt.toMSecsSinceEpoch(), 0);
    // A number as body becomes its text, whereas a firmware's description of 42 is read as empty.
    EXPECT_EQ(WorkshopComment::fromJson(Json{{"id", "c-9"}, {"body", 3}}).body, "3");
}

TEST(WorkshopPublishBody, KeysGoInTheServersOrderWithStandardBase64)
{
    WorkshopPublishRequest request;
    request.name = "点灯";
    request.description = "闪烁";
    request.chip = EmbeddedChipFamily::esp32c3;
    request.offset = 4096;
    request.erase = true;
    request.productIds = {"zennic-uno"};
    // These bytes split into the six-bit groups 62, 63, 60 and 1, which give "+/8B". The first two
    // are the ones where the URL-safe alphabet differs; it would give "-_8B".
    request.payload = QByteArray("\xfb\xff\x01", 3);
    request.cover = WorkshopImageUpload{"image/jpeg", "jpg"};
    request.images = {WorkshopImageUpload{"image/png", "p"}, WorkshopImageUpload{"image/webp", "w"}};

    const Json body = request.toJson();
    // The order can be checked because ordered_json keeps keys as inserted; the plain json type
    // would sort them by name.
    EXPECT_EQ(keysOf(body), (std::vector<std::string>{"name", "description", "chip", "offset", "erase", "productIds",
                                                      "payload", "cover", "images"}));
    EXPECT_EQ(body["chip"], "esp32c3");
    EXPECT_EQ(body["offset"], 4096);
    EXPECT_EQ(body["erase"], true);
    EXPECT_EQ(body["payload"], "+/8B"); // standard alphabet, not URL-safe
    EXPECT_EQ(keysOf(body["cover"]), (std::vector<std::string>{"contentType", "payload"}));
    // Three bytes fill a Base64 group exactly, so no padding here; the one-byte "p" below needs
    // two "=".
    EXPECT_EQ(body["cover"]["payload"], "anBn");
    EXPECT_EQ(body["images"][0]["payload"], "cA=="); // padded
    EXPECT_EQ(body["images"][1]["contentType"], "image/webp");

    // Empty lists are still written, as [], and not left out.
    request.productIds.clear();
    request.images.clear();
    EXPECT_EQ(request.toJson()["productIds"], Json::array());
    EXPECT_EQ(request.toJson()["images"], Json::array());
}

namespace {

// The catalog firmware is a blank entry: the cases turn on whether the list is empty, not on what
// it holds.
EmbeddedFlashTargetPtr target(const char *chip, bool withFirmware)
{
    auto made = std::make_shared<EmbeddedFlashTarget>();
    made->id = QString::fromLatin1(chip);
    made->chip = QString::fromLatin1(chip);
    if (withFirmware)
        made->firmwares.append(std::make_shared<EmbeddedFirmware>());
    return made;
}

EmbeddedProduct product(const char *id, QList<EmbeddedFlashTargetPtr> targets)
{
    EmbeddedProduct made;
    made.id = QString::fromLatin1(id);
    made.targets = std::move(targets);
    return made;
}

// Chip and product ids are set after parsing, so the parser's trimming does not touch them and
// blanks reach the rule as written.
WorkshopFirmware workshopFirmware(const char *chip, QStringList productIds)
{
    WorkshopFirmware firmware = *WorkshopFirmware::tryParse(minimalFirmware());
    firmware.chip = QString::fromLatin1(chip);
    firmware.productIds = std::move(productIds);
    return firmware;
}

} // namespace

TEST(WorkshopFirmwareCompatibilityRule, FollowsTheFiveOutcomesInOrder)
{
    using C = WorkshopFirmwareCompatibility;
    // The cases hold plain pointers to these products, so they must outlive the table.
    const EmbeddedProduct uno = product("zennic-uno", {target("avr", true), target("esp32", true)});
    const EmbeddedProduct catalogless = product("plinkar", {target("esp32", false)});
    const EmbeddedProduct spaced = product("trevick", {target(" esp32", true)});
    struct Case {
        const char *name;
        WorkshopFirmware firmware;
        const EmbeddedProduct *product;
        C expected;
    };
    // The chip's family is judged first: esp8266 is unsupported even though the firmware names the
    // product. The last case shows that two checks read the chip differently: " esp32 " with
    // blanks is still a known family, so it ends as chipMismatch and not unsupportedChip, because
    // the comparison with the targets is exact but for case.
    const std::vector<Case> cases = {
        {"unknown chip, even for a product named by it", workshopFirmware("esp8266", {"zennic-uno"}), &uno,
         C::unsupportedChip},
        {"capitals match a lower-case target", workshopFirmware("ESP32", {"zennic-uno"}), &uno, C::compatible},
        {"no product list", workshopFirmware("avr", {}), &uno, C::legacyCompatible},
        {"another product's firmware", workshopFirmware("avr", {"plinkar"}), &uno, C::productMismatch},
        {"no target of that chip", workshopFirmware("stm32", {"zennic-uno"}), &uno, C::chipMismatch},
        // A board whose firmware no catalog lists is flashed from any image of its chip.
        {"the target lists no catalog firmware", workshopFirmware("esp32", {"plinkar"}), &catalogless,
         C::compatible},
        {"no catalog firmware and no product list", workshopFirmware("esp32", {}), &catalogless, C::legacyCompatible},
        {"blanks are not trimmed in the comparison", workshopFirmware("esp32", {"trevick"}), &spaced,
         C::chipMismatch},
        {"blanks in the firmware's chip", workshopFirmware(" esp32 ", {"zennic-uno"}), &uno, C::chipMismatch},
    };
    for (const Case &c : cases)
        EXPECT_EQ(workshopFirmwareCompatibility(c.firmware, *c.product), c.expected) << c.name;
    // Firmware without a product list may still be flashed; legacyCompatible only marks that no
    // list confirmed the product.
    EXPECT_TRUE(isWorkshopFirmwareFlashable(C::legacyCompatible));
    EXPECT_FALSE(isWorkshopFirmwareFlashable(C::productMismatch));
}

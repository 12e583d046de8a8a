// The upload form: its limits, the chip and product choice, the cover race, every
// publish message in order, and a failed publish keeping what was entered.
#include "embedded/experience/workshop/workshop_upload_form_controller.h"
#include "embedded/experience/workshop/workshop_upload_payload.h"

#include "auth/client/auth_client_exception.h"
#include "embedded/experience/workshop/workshop_screens_test_support.h"
#include "support/test_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QTemporaryDir>

namespace {

// The form keeps a pointer to the base class's panel. As a member of the derived class it is
// destroyed before that panel.
class WorkshopUploadForm : public WorkshopScreensTest {
protected:
    void SetUp() override
    {
        // The base must build the panel before it can sign in, and the form is attached only once
        // the list has loaded.
        WorkshopScreensTest::SetUp();
        signIn();
        form.setPanel(&panel);
    }

    // Writes the bytes under the given name in the temporary folder and returns the path. An
    // existing file of that name is replaced, which one test uses to change a picture after it was
    // picked. The QFile closes when the function returns, so the bytes are on disk before a caller
    // uses the path.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
        return path;
    }
    static QByteArray png(int width, int height, Qt::GlobalColor colour = Qt::darkGreen)
    {
        return pngPicture(width, height, colour);
    }
    // A PNG padded to exactly `size` bytes (trailing bytes after IEND are ignored).
    static QByteArray pngOfSize(qint64 size)
    {
        // The size asked for must be at least that of this encoded picture, since padding can only
        // lengthen it.
        QByteArray bytes = png(64, 48);
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        return bytes;
    }
    // Waits for the cover as well as for the pick, because publishing is refused while the cover
    // is still being made.
    void addPictures(const QStringList &paths)
    {
        awaitTask(form.addImages(paths));
        spinUntil([&] { return !form.coverGenerating(); });
    }
    // Everything a publication needs, so one missing piece can be tested at a time.
    void fillIn()
    {
        // Picking the file also fills the empty name with "blink"; the offset stays empty and the
        // panel's own product stays selected, so nothing else has to be entered.
        form.filePicked(file(QStringLiteral("blink.bin"), QByteArray(100, 'b')));
        addPictures({file(QStringLiteral("a.png"), png(400, 300))});
    }

    QTemporaryDir folder;
    WorkshopUploadFormController form;
};

} // namespace

// The suffix is matched without regard to case, and a path without one counts as JPEG. Base names
// are cut at either kind of slash, so a Windows path works on every platform.
TEST(WorkshopUploadFormRules, ContentTypesByTheSuffixAndBaseNames)
{
    EXPECT_EQ(workshopImageContentType(QStringLiteral("/x/A.PNG")), QStringLiteral("image/png"));
    EXPECT_EQ(workshopImageContentType(QStringLiteral("/x/a.webp")), QStringLiteral("image/webp"));
    EXPECT_EQ(workshopImageContentType(QStringLiteral("/x/a.jpeg")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(workshopImageContentType(QStringLiteral("/x/a.jpg")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(workshopImageContentType(QStringLiteral("/x/photo")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(workshopFileBaseName(QStringLiteral("C:\\fw\\blink.bin")), QStringLiteral("blink.bin"));
    EXPECT_EQ(workshopFileBaseName(QStringLiteral("/tmp/fw/blink.bin")), QStringLiteral("blink.bin"));
    // The three results fit first - second / (third * fourth), held at 0 or above: 0.5 - 384/384
    // would be -0.5 and becomes 0, 0.5 - 384/768 is exactly 0, and 0.5 + 96/768 is 0.625.
    EXPECT_DOUBLE_EQ(WorkshopUploadFormController::draggedFocus(0.5, 384, 1, 384), 0.0);
    EXPECT_DOUBLE_EQ(WorkshopUploadFormController::draggedFocus(0.5, 384, 2, 384), 0.0);
    EXPECT_DOUBLE_EQ(WorkshopUploadFormController::draggedFocus(0.5, -96, 2, 384), 0.625);
}

// The limit is inclusive: 8 * 1024 * 1024 = 8,388,608 bytes are read, and one byte more is
// refused.
TEST_F(WorkshopUploadForm, ReadsThePayloadWithinItsLimits)
{
    EXPECT_EQ(awaitTask(readWorkshopUploadPayload(file(QStringLiteral("max.bin"), QByteArray(8'388'608, 'm')))).size(), 8'388'608);
    struct Case {
        QString path;
        QString message;
    };
    // Never created, so the read has to report it missing, with the full path at the end of the
    // message.
    const QString gone = folder.filePath(QStringLiteral("gone.bin"));
    for (const Case &c : {Case{file(QStringLiteral("over.bin"), QByteArray(8'388'609, 'o')), QStringLiteral("固件不能超过 8 MB。")},
                          Case{file(QStringLiteral("empty.bin"), QByteArray()), QStringLiteral("固件文件为空。")},
                          Case{gone, QStringLiteral("固件文件不存在：") + gone}}) {
        // Reaching the line after the read means nothing was thrown, which is recorded as a
        // failure without skipping the remaining cases.
        try {
            awaitTask(readWorkshopUploadPayload(c.path));
            ADD_FAILURE() << "read " << c.path.toStdString();
        } catch (const AuthClientException &error) {
            EXPECT_EQ(error.message(), c.message);
        }
    }
}

// Every other field is valid here, so the offset alone decides whether a publish reaches the
// service. A case without a value is one the form must refuse by itself.
TEST_F(WorkshopUploadForm, ParsesOffsets)
{
    fillIn();
    struct Case {
        QString text;
        std::optional<qint64> sent;
    };
    // Empty text means 0, the prefix may be in either case, and 0x1000 equals decimal 4096. A bare
    // prefix, a unit letter or a sign, even one behind the prefix, is refused.
    const QList<Case> cases = {{QString(), 0},         {QStringLiteral("0x1000"), 4096}, {QStringLiteral("0X1000"), 4096},
                               {QStringLiteral("4096"), 4096}, {QStringLiteral("0x"), std::nullopt}, {QStringLiteral("1k"), std::nullopt},
                               {QStringLiteral("-1"), std::nullopt}, {QStringLiteral("0x-10"), std::nullopt}};
    for (const Case &c : cases) {
        form.setOffsetText(c.text);
        if (c.sent) {
            // Accepted offsets get as far as the service; the name is refused there.
            service.script("POST", QStringLiteral("/api/workshop/firmwares"), 400, R"({"message":"stop"})");
            awaitTask(form.publishNow());
            ASSERT_FALSE(service.requestsTo(QStringLiteral("/api/workshop/firmwares")).isEmpty());
            // The default of -1 makes a request without an offset fail the comparison, which
            // matters most for the empty text, where 0 is expected.
            EXPECT_EQ(service.requestsTo(QStringLiteral("/api/workshop/firmwares")).last().json().value("offset", -1), *c.sent)
                << c.text.toStdString();
            EXPECT_EQ(form.errorText(), QStringLiteral("stop"));
        } else {
            awaitTask(form.publishNow());
            EXPECT_EQ(form.errorText(), QStringLiteral("烧录偏移无效，可填 0x1000 或十进制数。")) << c.text.toStdString();
        }
    }
}

// Follows the selection through chip changes: it may hold only products of the current chip, and
// what a change removes is not remembered.
TEST_F(WorkshopUploadForm, ChipChangesPruneTheProducts)
{
    // The third argument puts this product on another chip family than the two esp32 ones.
    const EmbeddedProductPtr s3 = boardsProduct(boardsProductJson(QStringLiteral("s3kit"), {}, QStringLiteral("esp32s3")));
    panel.setProducts({product, otherProduct, s3});
    EXPECT_EQ(form.chipId(), QStringLiteral("esp32"));
    // devkit is already selected as the panel's own product, so this makes two.
    form.setProductSelected(QStringLiteral("otherkit"), true);
    EXPECT_EQ(form.selectedProductIds(), QStringList({QStringLiteral("devkit"), QStringLiteral("otherkit")}));
    // chooseChip takes a position in the list of families, not a family, hence the lookup.
    form.chooseChip(allEmbeddedChipFamilies().indexOf(EmbeddedChipFamily::esp32s3));
    EXPECT_EQ(form.compatibleProductEntries().size(), 1);
    EXPECT_TRUE(form.selectedProductIds().isEmpty()) << "the esp32 products are dropped";
    form.chooseChip(0);
    EXPECT_TRUE(form.selectedProductIds().isEmpty()) << "switching back does not restore them";

    // No product in the panel uses this family. The demand for at least one product applies only
    // when there is something to choose from, so the publish goes through with an empty array.
    form.chooseChip(allEmbeddedChipFamilies().indexOf(EmbeddedChipFamily::k210));
    EXPECT_TRUE(form.compatibleProducts().isEmpty());
    fillIn();
    awaitTask(form.publishNow());
    ASSERT_EQ(form.errorText(), QString());
    EXPECT_EQ(service.requestsTo(QStringLiteral("/api/workshop/firmwares")).last().json()["productIds"], Json::array())
        << "no product of the chip: published without products";
}

TEST_F(WorkshopUploadForm, PictureLimits)
{
    // 3 * 1024 * 1024 = 3,145,728 bytes is the largest picture accepted; the next file is one byte
    // longer.
    const QString exact = file(QStringLiteral("exact.png"), pngOfSize(3'145'728));
    const QString over = file(QStringLiteral("over.png"), pngOfSize(3'145'729));
    addPictures({over});
    EXPECT_TRUE(form.imagePaths().isEmpty());
    EXPECT_EQ(form.errorText(), QStringLiteral("单张展示图不能超过 3 MB。"));
    // A mixed pick keeps what is acceptable: the oversized file is left out, the other is added,
    // and the earlier error disappears.
    addPictures({over, exact});
    EXPECT_EQ(form.imagePaths(), QStringList{exact});
    EXPECT_EQ(form.errorText(), QString()) << "a pick that added one clears the line";

    // One pixel too wide and very low, so a single side over the limit is enough for a refusal.
    const QString wide = file(QStringLiteral("wide.png"), png(4097, 10));
    // Named like a picture but holding text, so the refusal has to come from its content and not
    // from its suffix.
    const QString notPicture = file(QStringLiteral("text.png"), QByteArray("hello"));
    addPictures({wide});
    EXPECT_EQ(form.errorText(), QStringLiteral("展示图宽高不能超过 4096 像素。"));
    addPictures({notPicture});
    EXPECT_EQ(form.errorText(), QStringLiteral("无法解析所选图片。"));

    QStringList eight;
    for (int i = 0; i < 8; ++i)
        eight.append(file(QStringLiteral("p%1.png").arg(i), png(40, 30)));
    // One picture is already in the list, which leaves five places: the first five of the eight
    // are taken in order and the rest is dropped. Nothing ends up listed twice, although the last
    // path of this pick is already there.
    addPictures(eight + QStringList{exact});
    EXPECT_EQ(form.imagePaths().size(), 6);
    EXPECT_EQ(form.imagePaths().mid(1), eight.mid(0, 5));
    EXPECT_FALSE(form.canAddImage());
}

// The cover is made in the background, so its path and its bytes are checked separately. Plain red
// and blue pictures show by one pixel which source the bytes came from.
TEST_F(WorkshopUploadForm, CoverFollowsTheFirstPictureAndTheLastChoice)
{
    const QString first = file(QStringLiteral("first.png"), png(400, 300, Qt::red));
    const QString second = file(QStringLiteral("second.png"), png(400, 300, Qt::blue));
    // Called without the helper so that the cover's path can be checked before waiting for its
    // bytes: the path is already set when the pick completes.
    awaitTask(form.addImages({first, second}));
    EXPECT_EQ(form.coverPath(), first);
    ASSERT_TRUE(spinUntil([&] { return !form.coverGenerating(); }));
    // A threshold instead of an exact colour, because the cover is encoded as JPEG and its values
    // can shift.
    EXPECT_EQ(QImage::fromData(form.coverBytes()).pixelColor(10, 10).red() > 200, true);

    // Two framings in quick succession: the last one's picture wins.
    auto older = form.rebuildCover(first, WorkshopCoverSelection{0.5, 0.5, 2.0});
    // Both tasks are running before either is awaited. Awaiting the newer one first gives the
    // older one the chance to finish last, and its result must then be discarded.
    auto newer = form.rebuildCover(second, WorkshopCoverSelection{});
    awaitTask(std::move(newer));
    awaitTask(std::move(older));
    EXPECT_EQ(form.coverPath(), second);
    EXPECT_GT(QImage::fromData(form.coverBytes()).pixelColor(10, 10).blue(), 200);
    // Only one flag covers both runs, so it must be down once they are over, whichever of them
    // finished last.
    EXPECT_FALSE(form.coverGenerating());

    // Removing the picture behind the cover starts another cover from the one that remains, so the
    // bytes have to be waited for again.
    form.removeImage(second);
    EXPECT_EQ(form.coverPath(), first) << "the cover moves to the next remaining picture";
    ASSERT_TRUE(spinUntil([&] { return !form.coverGenerating(); }));
    // With no picture left there is nothing to generate: path and bytes are emptied at once.
    form.removeImage(first);
    EXPECT_EQ(form.coverPath(), QString());
    EXPECT_TRUE(form.coverBytes().isEmpty());
}

TEST_F(WorkshopUploadForm, PublishMessagesInOrderAndAFailureKeepsEverything)
{
    // Each `fix` settles the complaint of the step before it and leaves exactly the next one open,
    // so the steps build on each other and cannot be reordered.
    struct Step {
        std::function<void()> fix;
        QString message;
    };
    const QString bin = file(QStringLiteral("fw.bin"), QByteArray(64, 'f'));
    form.setNameText(QString());
    // In the second step the blank name is set after the pick, because picking a file fills an
    // empty name. In the fourth, devkit is the only selected product, so deselecting it leaves
    // none; the fifth selects otherkit, and only the picture is missing.
    const QList<Step> steps = {
        {[] {}, QStringLiteral("请先选择固件文件。")},
        {[&] { form.filePicked(bin); form.setNameText(QStringLiteral("  ")); }, QStringLiteral("请填写固件名称。")},
        {[&] { form.setNameText(QStringLiteral(" 点灯 ")); form.setOffsetText(QStringLiteral("oops")); },
         QStringLiteral("烧录偏移无效，可填 0x1000 或十进制数。")},
        {[&] { form.setOffsetText(QStringLiteral("0x1000")); form.setProductSelected(QStringLiteral("devkit"), false); },
         QStringLiteral("请至少选择一个适用产品。")},
        {[&] { form.setProductSelected(QStringLiteral("otherkit"), true); }, QStringLiteral("请至少添加一张展示图。")},
    };
    for (const Step &step : steps) {
        step.fix();
        awaitTask(form.publishNow());
        EXPECT_EQ(form.errorText(), step.message);
    }
    // A large first picture: its cover takes the worker a while.
    auto adding = form.addImages({file(QStringLiteral("cover.jpg"), png(4000, 3000)), file(QStringLiteral("two.PNG"), png(64, 48))});
    // Checked right after the call, without awaiting it: the cover must still be in progress, or
    // the next publish would not meet the message under test.
    ASSERT_TRUE(form.coverGenerating());
    awaitTask(form.publishNow());
    EXPECT_EQ(form.errorText(), QStringLiteral("封面还在生成，请稍候。"));
    awaitTask(std::move(adding));
    ASSERT_TRUE(spinUntil([&] { return !form.coverGenerating(); }));
    // The gallery's list is fetched from the same address, so a GET may be the last request there.
    // A POST would mean that one of the refused publishes was sent.
    EXPECT_TRUE(service.requestsTo(QStringLiteral("/api/workshop/firmwares")).isEmpty() ||
                service.requestsTo(QStringLiteral("/api/workshop/firmwares")).last().method == "GET");

    // The service refuses: everything stays, the controls come back.
    service.script("POST", QStringLiteral("/api/workshop/firmwares"), 409, R"({"message":"同名固件已存在。"})");
    awaitTask(form.publishNow());
    EXPECT_EQ(form.errorText(), QStringLiteral("同名固件已存在。"));
    EXPECT_FALSE(form.publishing());
    EXPECT_EQ(form.payloadPath(), bin);
    // The field keeps its outer spaces as typed; only the name that is sent is trimmed.
    EXPECT_EQ(form.nameText(), QStringLiteral(" 点灯 "));
    EXPECT_EQ(form.offsetText(), QStringLiteral("0x1000"));
    EXPECT_EQ(form.imagePaths().size(), 2);
    EXPECT_FALSE(form.coverBytes().isEmpty());
    EXPECT_EQ(form.selectedProductIds(), QStringList{QStringLiteral("otherkit")});

    // The body of the refused POST, which shows what the form sends for the values entered above.
    const Json sent = service.requestsTo(QStringLiteral("/api/workshop/firmwares")).last().json();
    EXPECT_EQ(sent["name"], "点灯");
    EXPECT_EQ(sent["offset"], 4096);
    EXPECT_EQ(sent["chip"], "esp32");
    EXPECT_EQ(sent["cover"]["contentType"], "image/jpeg");
    // The type follows the suffix, not the content: the first file holds PNG bytes under a .jpg
    // name and is announced as JPEG, the second has its suffix in capitals.
    EXPECT_EQ(sent["images"][0]["contentType"], "image/jpeg");
    EXPECT_EQ(sent["images"][1]["contentType"], "image/png");

    // Without the scripted refusal the same form is accepted, with nothing entered again.
    service.clearScripts();
    awaitTask(form.publishNow());
    EXPECT_EQ(form.errorText(), QString());
    // Unlike after a failure, the flag stays set on success, so the controls do not come back for
    // a second publish.
    EXPECT_TRUE(form.publishing()) << "the panel takes the form away";
    EXPECT_EQ(panel.firmwares().first().name, QStringLiteral("点灯"));
}

TEST_F(WorkshopUploadForm, SendsThePictureBytesItChecked)
{
    fillIn();
    const QString path = form.imagePaths().first();
    // Reads the file as it was when picked, before the next step overwrites it under the same
    // name. The new content is both above 3 MB and no picture, so rereading the disk at publish
    // would send something that was never checked.
    const QByteArray checked = awaitTask(readWorkshopUploadPayload(path));
    // Replaced on disk after the pick by something that would have been refused.
    file(QStringLiteral("a.png"), QByteArray(4'000'000, 'x'));
    awaitTask(form.publishNow());
    ASSERT_EQ(form.errorText(), QString());
    const Json sent = service.requestsTo(QStringLiteral("/api/workshop/firmwares")).last().json();
    EXPECT_EQ(QByteArray::fromBase64(QByteArray::fromStdString(sent["images"][0]["payload"].get<std::string>())), checked);
}

// A shared file and its name are taken when the panel is attached, so both are set before
// setPanel() here. The fixture's form was attached earlier and took neither, which is why its name
// is still empty at the end.
TEST_F(WorkshopUploadForm, TakesASharedFileAndItsName)
{
    panel.setShareName(QStringLiteral("AI 点灯"));
    panel.setSharePath(QStringLiteral("/tmp/build/app.bin"));
    WorkshopUploadFormController shared;
    shared.setPanel(&panel);
    EXPECT_EQ(shared.fileTitle(), QStringLiteral("app.bin"));
    EXPECT_EQ(shared.nameText(), QStringLiteral("AI 点灯"));
    // None of these paths has to exist: picking only notes the path and derives a name, and the
    // file is read later.
    shared.filePicked(QStringLiteral("/tmp/other.bin"));
    EXPECT_EQ(shared.nameText(), QStringLiteral("AI 点灯")) << "a name is never replaced";
    // An empty name is filled from the file name, without the suffix in whatever case it is
    // written, and keeping the capitals of the rest.
    form.filePicked(QStringLiteral("/tmp/Blink.BIN"));
    EXPECT_EQ(form.nameText(), QStringLiteral("Blink"));
}

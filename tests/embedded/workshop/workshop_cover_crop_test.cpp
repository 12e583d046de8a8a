/*
 * Checks how a picked picture becomes a cover: the crop arithmetic on its own, then the whole path
 * from encoded picture to cropped, scaled and re-encoded JPEG, and last the size check that
 * refuses a picture from its header. Pictures makes the inputs by running ImageMagick's convert,
 * cover() waits for the asynchronous crop and decoded() reads the result back for its size, format
 * or pixels. The convert program has to be on the path, or each test that draws a picture fails.
 */
#include "embedded/workshop/workshop_cover_crop.h"
#include "embedded/workshop/workshop_image_format_exception.h"

#include "support/await_task.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kUnreadable = QStringLiteral("无法解析所选图片。");
const QString kTooWide = QStringLiteral("展示图宽高不能超过 4096 像素。");
const QString kTooMany = QStringLiteral("展示图总像素过大，请压缩后再试。");

// Test pictures drawn by ImageMagick's convert into a folder of the test.
class Pictures {
public:
    // outputFormat forces the encoding ("PNG8:" for a palette PNG).
    QByteArray make(const QString &name, const QStringList &arguments, const QString &outputFormat = {})
    {
        const QString path = folder_.filePath(name);
        QProcess convert;
        convert.setStandardInputFile(QProcess::nullDevice());
        convert.start(QStringLiteral("convert"), arguments + QStringList{outputFormat + path});
        // waitForFinished() is also false when the program could not be started. The failure is
        // recorded without stopping the test, and the caller goes on with empty bytes.
        if (!convert.waitForFinished(120000) || convert.exitCode() != 0) {
            ADD_FAILURE() << "convert failed for " << name.toStdString() << ": "
                          << convert.readAllStandardError().toStdString();
            return {};
        }
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }
    QByteArray plain(int width, int height, const QString &name)
    {
        return make(name, {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(width).arg(height),
                           QStringLiteral("xc:gray")});
    }

private:
    QTemporaryDir folder_;
};

QImage decoded(const QByteArray &bytes, QByteArray *format = nullptr)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    // The format has to be asked for before read(), which moves the device past the header it is
    // detected from.
    if (format)
        *format = reader.format();
    return reader.read();
}

QByteArray cover(const QByteArray &picture, WorkshopCoverSelection selection = {})
{
    // An exception thrown by the crop comes out of this call; the case with text instead of a
    // picture relies on that.
    return awaitTask(cropWorkshopCover(picture, selection), 120000);
}

// Near the colour, as a JPEG keeps it.
bool near(QRgb pixel, QColor colour)
{
    return std::abs(qRed(pixel) - colour.red()) < 24 && std::abs(qGreen(pixel) - colour.green()) < 24
        && std::abs(qBlue(pixel) - colour.blue()) < 24;
}

} // namespace

TEST(WorkshopCoverCropRule, CutsTheLargest43RectangleAroundTheFocus)
{
    struct Case {
        int width;
        int height;
        WorkshopCoverSelection selection;
        WorkshopCoverCropRect expected;
    };
    // Zoom shrinks the rectangle around the centre it has at zoom 1. For 2000 × 1000 the largest
    // 4:3 cut is 1333.3 × 1000; focus 0 puts its left edge at 0 and its centre at 666.7, and zoom
    // 2 leaves 666.7 × 500 around that, so x = 333 and y = 250. With focus 1 the centre lies at
    // 1333.3 and the cut starts at 1000. A focus of 0 at zoom 2 therefore does not reach the
    // picture's edge.
    const std::vector<Case> cases = {
        {4000, 3000, {0.0, 0.0, 1.0}, {0, 0, 4000, 3000}},
        {4000, 3000, {1.0, 1.0, 1.0}, {0, 0, 4000, 3000}},
        {1000, 1000, {0.5, 0.5, 1.0}, {0, 125, 1000, 750}},
        {1000, 1000, {0.5, 0.0, 1.0}, {0, 0, 1000, 750}},
        {1000, 1000, {0.5, 1.0, 1.0}, {0, 250, 1000, 750}},
        {2000, 1000, {0.0, 0.5, 2.0}, {333, 250, 667, 500}},
        // A zoom below 1 counts as 1; a focus outside 0 to 1 as the nearer end.
        {1000, 1000, {0.5, 0.5, 0.25}, {0, 125, 1000, 750}},
        {1000, 1000, {-3.0, 7.0, 1.0}, {0, 250, 1000, 750}},
        {2000, 1000, {1.5, -0.5, 2.0}, {1000, 250, 667, 500}},
        // Halves round away from zero: 0.5 × (1001 − 1000) = 0.5 → 1.
        {1001, 750, {0.5, 0.5, 1.0}, {1, 0, 1000, 750}},
    };
    for (const Case &c : cases) {
        const WorkshopCoverCropRect rect = calculateWorkshopCoverCrop(c.width, c.height, c.selection);
        EXPECT_EQ(rect, c.expected) << c.width << "x" << c.height << " focus " << c.selection.focusX << ","
                                    << c.selection.focusY << " zoom " << c.selection.zoom << " gave " << rect.x << ","
                                    << rect.y << " " << rect.width << "x" << rect.height;
    }
    // A given 0.0 has to count as a value and nullopt as "keep"; the other two fields show the
    // defaults.
    EXPECT_EQ(WorkshopCoverSelection{}.copyWith(std::nullopt, 0.0), (WorkshopCoverSelection{0.5, 0.0, 1.0}));
}

TEST(WorkshopCoverCrop, CutsScalesAndEncodesTheChosenPart)
{
    Pictures pictures;
    // Red top band (125 rows), green middle, blue bottom band.
    const QByteArray bands = pictures.make(QStringLiteral("bands.png"),
                                           {QStringLiteral("-size"), QStringLiteral("1000x1000"), QStringLiteral("xc:lime"),
                                            QStringLiteral("-fill"), QStringLiteral("red"), QStringLiteral("-draw"),
                                            QStringLiteral("rectangle 0,0 999,124"), QStringLiteral("-fill"),
                                            QStringLiteral("blue"), QStringLiteral("-draw"),
                                            QStringLiteral("rectangle 0,875 999,999")});
    struct Case {
        WorkshopCoverSelection selection;
        QColor top;
        QColor bottom;
    };
    // At focus 0.5 the cut takes rows 125 to 874, exactly between the bands, so neither red nor
    // blue may appear. Focus 1 starts at row 250, so the sampled row 746 is source row 996, which
    // is blue. Qt::green is the full 0,255,0 that ImageMagick calls lime.
    for (const Case &c : std::vector<Case>{{{0.5, 0.5, 1.0}, Qt::green, Qt::green},
                                           {{0.5, 0.0, 1.0}, Qt::red, Qt::green},
                                           {{0.5, 1.0, 1.0}, Qt::green, Qt::blue},
                                           {{0.5, -2.0, 0.5}, Qt::red, Qt::green}}) {
        QByteArray format;
        const QImage made = decoded(cover(bands, c.selection), &format);
        EXPECT_EQ(format, "jpeg");
        ASSERT_EQ(made.size(), QSize(1000, 750)) << "narrower than 1200: not scaled";
        EXPECT_TRUE(near(made.pixel(500, 3), c.top)) << c.selection.focusY;
        EXPECT_TRUE(near(made.pixel(500, 746), c.bottom)) << c.selection.focusY;
    }

    const QImage wide = decoded(cover(pictures.plain(4000, 3000, QStringLiteral("wide.jpg"))));
    EXPECT_EQ(wide.size(), QSize(1200, 900));
    const QImage zoomed = decoded(cover(pictures.plain(4000, 3000, QStringLiteral("zoomed.png")), {0.5, 0.5, 2.0}));
    EXPECT_EQ(zoomed.size(), QSize(1200, 900));
    const QImage tall = decoded(cover(pictures.plain(1500, 4000, QStringLiteral("tall.png"))));
    EXPECT_EQ(tall.size(), QSize(1200, 900)) << "1500 × 1125 cut, then scaled";
    const QImage tiny = decoded(cover(pictures.plain(1, 1, QStringLiteral("tiny.png")), {0.5, 0.5, 3.0}));
    EXPECT_EQ(tiny.size(), QSize(1, 1)) << "a crop that rounds to nothing keeps one pixel";
}

TEST(WorkshopCoverCrop, PalettePicturesScaleWithoutBlendingTheirColours)
{
    Pictures pictures;
    // Columns alternate red and blue: blending would give purple.
    const QByteArray stripes = pictures.make(
        QStringLiteral("stripes.png"), {QStringLiteral("-size"), QStringLiteral("2400x1800"),
                                        QStringLiteral("pattern:VERTICAL2"), QStringLiteral("+level-colors"),
                                        QStringLiteral("red,blue")},
        QStringLiteral("PNG8:"));
    // Confirms that convert kept the palette; with a true-colour file the checks below would test
    // the other path.
    ASSERT_EQ(decoded(stripes).format(), QImage::Format_Indexed8);
    const QImage made = decoded(cover(stripes));
    ASSERT_EQ(made.size(), QSize(1200, 900));
    const QRgb middle = made.pixel(600, 450);
    // Either stripe may be the one that is kept; a blend would lie near 128 in both red and blue
    // and match neither.
    EXPECT_TRUE(near(middle, Qt::red) || near(middle, Qt::blue)) << std::hex << middle;

    // The same drawing in true colour is the counter-check: it shows that halving this pattern
    // does blend, so the palette result is not a matter of lucky columns.
    const QByteArray rgbStripes = pictures.make(
        QStringLiteral("rgb-stripes.png"), {QStringLiteral("-size"), QStringLiteral("2400x1800"),
                                            QStringLiteral("pattern:VERTICAL2"), QStringLiteral("+level-colors"),
                                            QStringLiteral("red,blue")},
        QStringLiteral("PNG24:"));
    EXPECT_TRUE(near(decoded(cover(rgbStripes)).pixel(600, 450), QColor(128, 0, 128))) << "true colour blends";
}

TEST(WorkshopCoverCrop, WebPIsReadAndTextIsNotAPicture)
{
    Pictures pictures;
    const QByteArray webp = pictures.make(QStringLiteral("green.webp"),
                                          {QStringLiteral("-size"), QStringLiteral("800x800"), QStringLiteral("xc:lime")});
    EXPECT_EQ(decoded(cover(webp)).size(), QSize(800, 600));
    EXPECT_EQ(workshopImageSizeError(webp), std::nullopt);

    const QByteArray text("这不是图片，只是名字以 .jpg 结尾的文本。\n");
    for (const QByteArray &notPicture : {text, QByteArray()}) {
        EXPECT_EQ(workshopImageSizeError(notPicture), kUnreadable);
        // Caught by hand so that the message can be compared too; reaching the line after cover()
        // means nothing was thrown.
        try {
            cover(notPicture);
            ADD_FAILURE() << "text became a cover";
        } catch (const WorkshopImageFormatException &error) {
            EXPECT_EQ(error.message(), kUnreadable);
        }
    }
}

TEST(WorkshopImageSizeCheck, RefusesPicturesBeyondTheLimitsFromTheirHeaders)
{
    Pictures pictures;
    struct Case {
        const char *name;
        int width;
        int height;
        std::optional<QString> error;
    };
    // 4096 × 3072 = 12,582,912 pixels pass and one more row, 12,587,008, is refused, although both
    // sides are within 4096. The pictures one pixel wide or high have few pixels, so they show the
    // side limit by itself.
    const std::vector<Case> cases = {
        {"boundary.jpg", 4096, 3072, std::nullopt},  {"square.png", 3072, 3072, std::nullopt},
        {"wide.png", 4097, 1, kTooWide},             {"high.png", 1, 4097, kTooWide},
        {"many.png", 4096, 3073, kTooMany},
    };
    for (const Case &c : cases)
        EXPECT_EQ(workshopImageSizeError(pictures.plain(c.width, c.height, QString::fromLatin1(c.name))), c.error) << c.name;

    // Only the header is read: a picture cut short after it is still measured.
    QByteArray truncated = pictures.plain(4096, 3073, QStringLiteral("cut.png"));
    // A PNG carries its width and height in the first 33 bytes, so 200 bytes keep them. Getting
    // kTooMany instead of kUnreadable shows that the pixels were not needed.
    truncated.truncate(200);
    EXPECT_EQ(workshopImageSizeError(truncated), kTooMany);
}

// Cropping a 4096 × 3072 JPEG into a workshop list cover (cropWorkshopCover: decode on a
// worker, cut, scale to 1200 wide, JPEG 88) against a bare QImageReader decode,
// QImage::scaled and QImageWriter JPEG encode of the same picture in the same run; and
// the longest stall of the UI thread's event loop while covers are cut, against a
// 16.7 ms frame. The last line gives both ratios.
#include "embedded/workshop/workshop_cover_crop.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 7;

double medianMs(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

QByteArray jpegOf(const QImage &image, int quality)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    writer.write(image);
    return buffer.data();
}

// A photograph-like picture: smooth colour fields with fine detail, so the codec works
// as it would on a real photo.
QByteArray testPhoto()
{
    QImage image(4096, 3072, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int detail = int(24 * std::sin(x * 0.31) * std::cos(y * 0.27));
            line[x] = qRgb(std::clamp(x / 16 + detail, 0, 255), std::clamp(y / 12 - detail, 0, 255),
                           std::clamp((x + y) / 28 + detail, 0, 255));
        }
    }
    return jpegOf(image, 90);
}

QByteArray bareDecodeScaleEncode(const QByteArray &jpeg)
{
    QBuffer source;
    source.setData(jpeg);
    source.open(QIODevice::ReadOnly);
    QImageReader reader(&source);
    const QImage scaled = reader.read().scaled(1200, 900, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return jpegOf(scaled, 88);
}

struct CoverRun {
    QByteArray cover;
    double ms = 0;
};

QCoro::Task<> cut(QByteArray jpeg, CoverRun *run, QEventLoop *loop)
{
    QElapsedTimer clock;
    clock.start();
    auto cropping = cropWorkshopCover(jpeg, WorkshopCoverSelection{});
    run->cover = co_await cropping;
    run->ms = clock.nsecsElapsed() / 1e6;
    loop->quit();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray photo = testPhoto();

    // The UI thread's pulse: a 1 ms timer; the longest gap between two ticks is the
    // longest the thread was kept from its events.
    QElapsedTimer pulseClock;
    double longestGapMs = 0;
    bool measuring = false;
    qint64 lastTick = 0;
    QTimer pulse;
    pulse.setInterval(1);
    QObject::connect(&pulse, &QTimer::timeout, [&] {
        const qint64 now = pulseClock.nsecsElapsed();
        if (measuring)
            longestGapMs = std::max(longestGapMs, (now - lastTick) / 1e6);
        lastTick = now;
    });
    pulseClock.start();
    pulse.start();

    // The same pulse with nothing else to do: what the machine itself costs.
    {
        QEventLoop idle;
        QTimer::singleShot(2000, &idle, &QEventLoop::quit);
        lastTick = pulseClock.nsecsElapsed();
        measuring = true;
        idle.exec();
        measuring = false;
    }
    const double idleGapMs = longestGapMs;
    longestGapMs = 0;

    std::vector<double> ours, bare;
    for (int round = 0; round < kRounds; ++round) {
        CoverRun run;
        QEventLoop loop;
        lastTick = pulseClock.nsecsElapsed();
        measuring = true;
        auto task = cut(photo, &run, &loop);
        if (run.cover.isEmpty())
            loop.exec();
        measuring = false;
        const QSize size = QImage::fromData(run.cover, "jpeg").size();
        if (size != QSize(1200, 900)) {
            std::fprintf(stderr, "the cover came out %dx%d\n", size.width(), size.height());
            return 1;
        }
        ours.push_back(run.ms);

        QElapsedTimer clock;
        clock.start();
        const QByteArray reference = bareDecodeScaleEncode(photo);
        bare.push_back(clock.nsecsElapsed() / 1e6);
        if (reference.isEmpty())
            return 1;
    }

    const double oursMs = medianMs(ours);
    const double bareMs = medianMs(bare);
    std::printf("picture: 4096x3072 JPEG, %lld bytes; median of %d rounds\n", qlonglong(photo.size()), kRounds);
    std::printf("cropWorkshopCover: %.1f ms; bare decode + scale + encode: %.1f ms\n", oursMs, bareMs);
    std::printf("longest UI-thread stall while cutting: %.2f ms (idle event loop, same timer: %.2f ms)\n",
                longestGapMs, idleGapMs);
    std::printf("cover/bare time ratio (bar <= 1.2) %.3f, UI stall / 16.7 ms frame (bar <= 0.5) %.3f\n",
                oursMs / bareMs, longestGapMs / 16.7);
    return 0;
}

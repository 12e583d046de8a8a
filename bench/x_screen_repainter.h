#pragma once

#include <QImage>
#include <QString>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

// Repaints the whole screen of an X display continuously, cycling through pictures at
// about 60 a second, as a video or a moving desktop would: each picture is uploaded
// once into a pixmap of the server's, and every repaint is a copy there, so the
// painter itself costs next to nothing. Stops when the object goes.
class XScreenRepainter {
public:
    ~XScreenRepainter() { stop(); }

    // Starts painting `pictures` (each the size of the screen, Format_RGB32) on the
    // display; false with error set when the display cannot be used.
    bool start(const QString &display, const std::vector<QImage> &pictures, QString *error)
    {
        x_ = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(x_)) {
            *error = QStringLiteral("cannot open display ") + display;
            return false;
        }
        const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(x_)).data;
        root_ = screen->root;
        gc_ = xcb_generate_id(x_);
        xcb_create_gc(x_, gc_, root_, 0, nullptr);
        // Uploaded in strips that stay below the smallest request size limit.
        const uint32_t maxRequestBytes = xcb_get_maximum_request_length(x_) * 4;
        for (const QImage &picture : pictures) {
            const xcb_pixmap_t pixmap = xcb_generate_id(x_);
            xcb_create_pixmap(x_, screen->root_depth, pixmap, root_, uint16_t(picture.width()),
                              uint16_t(picture.height()));
            const int rowBytes = int(picture.bytesPerLine());
            const int rowsPerStrip = std::max(1, int((maxRequestBytes - 1024) / uint32_t(rowBytes)));
            for (int y = 0; y < picture.height(); y += rowsPerStrip) {
                const int rows = std::min(rowsPerStrip, picture.height() - y);
                xcb_put_image(x_, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc_, uint16_t(picture.width()), uint16_t(rows), 0,
                              int16_t(y), 0, screen->root_depth, uint32_t(rows * rowBytes), picture.constScanLine(y));
            }
            pixmaps_.push_back(pixmap);
            width_ = uint16_t(picture.width());
            height_ = uint16_t(picture.height());
        }
        syncWithServer();
        thread_ = std::thread([this] { paint(); });
        return true;
    }

    void stop()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        if (x_)
            xcb_disconnect(x_);
        x_ = nullptr;
    }

private:
    void syncWithServer()
    {
        std::free(xcb_get_input_focus_reply(x_, xcb_get_input_focus(x_), nullptr));
    }

    void paint()
    {
        for (size_t i = 0; !stop_ && !xcb_connection_has_error(x_); ++i) {
            xcb_copy_area(x_, pixmaps_[i % pixmaps_.size()], root_, gc_, 0, 0, 0, 0, width_, height_);
            // Waits for the copy, so requests never pile up in the server.
            syncWithServer();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
    }

    xcb_connection_t *x_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_gcontext_t gc_ = 0;
    std::vector<xcb_pixmap_t> pixmaps_;
    uint16_t width_ = 0;
    uint16_t height_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
};

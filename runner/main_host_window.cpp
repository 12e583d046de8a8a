#include "main_host_window.h"

#include <QSurfaceFormat>

MainHostWindow::MainHostWindow()
{
    QSurfaceFormat format = requestedFormat();
    format.setAlphaBufferSize(8);
    setFormat(format);
    setColor(Qt::transparent);
    setFlags(flags() | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    setOpacity(0.0);
    resize(1440, 900);
}

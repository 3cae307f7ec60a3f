#include "platform/snapshot.h"

#include "platform/files.h"
#include "platform/handles.h"
#include "platform/runtime.h"
#include "platform/threads.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QUrl>
#include <QWidget>

#include <png.h>

#include <cstring>

namespace platform {
namespace {
std::function<void(const QString &)> shellOpenRecorder;

void PutLe(uchar *at, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        at[i] = uchar((value >> (8 * i)) & 0xFF);
}

// Bottom-up BGR rows padded to four bytes behind a BITMAPINFOHEADER: the plain 24-bit form
// every reader knows.
QByteArray EncodeBmp24(const QImage &rgb)
{
    constexpr int headerBytes = 14 + 40;
    const int w = rgb.width();
    const int h = rgb.height();
    const qsizetype rowBytes = (qsizetype(w) * 3 + 3) & ~qsizetype(3);
    const qsizetype pixelBytes = rowBytes * h;
    QByteArray out(headerBytes + pixelBytes, '\0');
    auto *d = reinterpret_cast<uchar *>(out.data());
    d[0] = 'B';
    d[1] = 'M';
    PutLe(d + 2, quint32(headerBytes + pixelBytes), 4);
    PutLe(d + 10, headerBytes, 4);
    PutLe(d + 14, 40, 4);
    PutLe(d + 18, quint32(w), 4);
    PutLe(d + 22, quint32(h), 4);
    PutLe(d + 26, 1, 2);
    PutLe(d + 28, 24, 2);
    PutLe(d + 34, quint32(pixelBytes), 4);
    PutLe(d + 38, 2835, 4); // 72 dpi
    PutLe(d + 42, 2835, 4);
    for (int y = 0; y < h; ++y) {
        const uchar *src = rgb.constScanLine(y);
        uchar *row = d + headerBytes + rowBytes * (h - 1 - y);
        for (int x = 0; x < w; ++x) {
            row[3 * x] = src[3 * x + 2];
            row[3 * x + 1] = src[3 * x + 1];
            row[3 * x + 2] = src[3 * x];
        }
    }
    return out;
}
} // namespace

QByteArray Snapshot(int handle, int width, int height)
{
    QImage image;
    RunOnUiThread([&] {
        QWidget *w = WidgetOfHandle(handle);
        if (!w)
            return;
        const QRect area = QRect(0, 0, width > 0 ? width : w->width(), height > 0 ? height : w->height())
                               .intersected(w->rect());
        if (area.isEmpty())
            return;
        // Rendered rather than read off the screen, so a covered window or the offscreen
        // platform gives the same page.
        image = w->grab(area).toImage();
        image.setDevicePixelRatio(1.0);
        if (image.size() != area.size())
            image = image.scaled(area.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    });
    if (image.isNull())
        return {};
    return EncodeBmp24(image.convertToFormat(QImage::Format_RGB888));
}

int ConvertImageToPng(const QString &source, const QString &destination, int depth)
{
    if (depth != 24)
        return PngBadDepth;
    QImage image;
    if (!image.load(NativePath(source)) || image.isNull())
        return PngSourceUnreadable;
    image = image.convertToFormat(QImage::Format_RGB888);

    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width());
    png.height = png_uint_32(image.height());
    png.format = PNG_FORMAT_RGB;
    // One component is one byte here, so the stride in components is the line's byte count.
    const auto stride = png_int_32(image.bytesPerLine());
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.constBits(), stride, nullptr) || size == 0) {
        png_image_free(&png);
        return PngEncodeFailed;
    }
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.constBits(), stride, nullptr)) {
        png_image_free(&png);
        return PngEncodeFailed;
    }
    bytes.resize(qsizetype(size));
    return WriteBytesToFile(destination, bytes) ? 1 : PngWriteFailed;
}

bool RunShellOperation(int operation, const QString &path, const QString &parameters, const QString &directory,
                       int showMode)
{
    Q_UNUSED(parameters);
    Q_UNUSED(directory);
    Q_UNUSED(showMode);
    constexpr int Explore = 2;
    constexpr int Open = 4;
    if (operation != Open && operation != Explore)
        return false;
    const QString native = NativePath(path);
    // The shell refuses a path that is not there; so do we, rather than let the desktop complain.
    if (native.isEmpty() || !QFileInfo::exists(native))
        return false;
    bool opened = false;
    RunOnUiThread([&] {
        if (shellOpenRecorder) {
            shellOpenRecorder(native);
            opened = true;
            return;
        }
        opened = QDesktopServices::openUrl(QUrl::fromLocalFile(native));
    });
    return opened;
}

void SetShellOpenRecorderForTest(std::function<void(const QString &)> recorder)
{
    RunOnUiThread([&] { shellOpenRecorder = std::move(recorder); });
}

} // namespace platform

#include "ui/thumbnailer.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>

#include "core/fileio.h"
#include "core/png_writer.h"
#include "ui/picturedecoder.h"

namespace kavelora {

QImage makeThumbnailImage(const QString& file, ThumbnailSize size) {
    const int side = thumbnailPixels(size);
    return decodePicture(file, QSize(side, side));
}

ThumbnailOutcome thumbnailFor(const QString& file, ThumbnailSize size, const std::string& cacheFolder,
                              bool wantImage) {
    ThumbnailOutcome outcome;
    std::string why;
    const auto plan = planThumbnail(QFile::encodeName(file).toStdString(), size, cacheFolder, &why);
    if (!plan) {
        outcome.error = QString::fromLocal8Bit(why);
        return outcome;
    }
    const QString cached = QFile::decodeName(QByteArray::fromStdString(plan->path));
    if (plan->fresh) {
        if (wantImage) outcome.image = QImage(cached, "png");
        if (!wantImage || !outcome.image.isNull()) {
            outcome.path = cached;
            return outcome;
        }
    } else if (QFile::exists(cached)) {
        // A thumbnail written by Qt (some file managers) carries its longer texts compressed (zTXt),
        // which the cache's own check does not unpack; Qt's reader gives them with the picture.
        const QImage theirs(cached, "png");
        if (theirs.text(QStringLiteral("Thumb::URI")) == QString::fromStdString(plan->uri) &&
            theirs.text(QStringLiteral("Thumb::MTime")) == QString::number(plan->mtime)) {
            outcome.path = cached;
            if (wantImage) outcome.image = theirs;
            return outcome;
        }
    }
    QImage image = makeThumbnailImage(file, size);
    if (image.isNull()) {
        outcome.error = QStringLiteral("cannot be decoded");
        return outcome;
    }
    // Thumbnails are sRGB without a profile of their own: the desktop shows them as sRGB.
    if (image.colorSpace().isValid()) {
        if (image.colorSpace() != QColorSpace(QColorSpace::SRgb)) image.convertToColorSpace(QColorSpace::SRgb);
        image.setColorSpace(QColorSpace());
    }
    // 8-bit RGB, or RGBA where the picture has an alpha channel; the texts go in as plain tEXt chunks,
    // where readers of the cache look for Thumb::URI and Thumb::MTime.
    const bool alpha = image.hasAlphaChannel();
    const QImage rows = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    const std::string stored =
        pngFromRows(std::uint32_t(rows.width()), std::uint32_t(rows.height()), alpha ? 4 : 3,
                    [&rows](std::uint32_t y) { return rows.constScanLine(int(y)); },
                    {{"Thumb::URI", plan->uri}, {"Thumb::MTime", std::to_string(plan->mtime)}, {"Software", "Kavelora"}});
    if (stored.empty()) {
        outcome.error = QStringLiteral("cannot be stored as PNG");
        return outcome;
    }
    if (!storeThumbnail(*plan, stored, &why)) {
        // The picture is made all the same: a window still shows it where the cache cannot be written.
        outcome.error = QString::fromLocal8Bit(why);
        if (wantImage) outcome.image = image;
        return outcome;
    }
    outcome.path = cached;
    outcome.made = true;
    if (wantImage) outcome.image = image;
    return outcome;
}

}  // namespace kavelora

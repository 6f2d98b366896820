// The one place where the window turns a photo or a clip into pixels: JPEG, WebP, PNG and TIFF through
// Qt's image plugins, HEIF and AVIF through libheif, a clip's first frame through FFmpeg (with a small
// film mark so it reads as a clip), a camera raw file's embedded preview through LibRaw. The preview, the large view and the slide show all load through it.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace kavelora {

// The picture at path, upright, scaled down to fit within fit (never enlarged); a null image when it
// cannot be decoded. natural, when given, receives the picture's own upright size. An embedded
// thumbnail is used instead of the whole picture when it is at least as large as the fitted size.
QImage decodePicture(const QString& path, const QSize& fit, QSize* natural = nullptr);

}  // namespace kavelora

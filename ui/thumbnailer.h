// Thumbnails in the desktop's shared cache: the cached one when it is still good, else one made through
// the decoding call and stored. Used by the window (off its event loop's thread) and by kavelora-cli.
#pragma once

#include <QImage>
#include <QString>
#include <string>

#include "core/thumbnail_cache.h"

namespace kavelora {

struct ThumbnailOutcome {
    QString path;    // the thumbnail's file in the cache; empty when there is none
    QImage image;    // the thumbnail itself, when asked for
    QString error;   // why there is none
    bool made = false;  // made now (the cached one was missing or stale)
};

// The picture of file as a thumbnail of size: the embedded thumbnail or preview where the file has one
// large enough, else the picture decoded at reduced size; upright, never enlarged. A null image when the
// file cannot be decoded.
QImage makeThumbnailImage(const QString& file, ThumbnailSize size);

// The cached thumbnail of file in cacheFolder, made (and stored) when it is missing or stale. With
// wantImage, the outcome holds the picture as well (also when it could not be stored: then path is
// empty and error says why).
ThumbnailOutcome thumbnailFor(const QString& file, ThumbnailSize size, const std::string& cacheFolder,
                              bool wantImage);

}  // namespace kavelora

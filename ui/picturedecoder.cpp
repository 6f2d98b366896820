#include "ui/picturedecoder.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTransform>

#include <libheif/heif.h>
#include <libraw/libraw.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/display.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "metadata/containers.h"
#include "metadata/embedded_thumbnail.h"
#include "metadata/exif_reader.h"

namespace kavelora {

namespace {

QSize fitted(const QSize& natural, const QSize& fit) {
    if (!fit.isValid() || fit.isEmpty()) return natural;
    if (natural.width() <= fit.width() && natural.height() <= fit.height()) return natural;
    return natural.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
}

QImage scaledTo(const QImage& image, const QSize& size) {
    if (image.isNull() || image.size() == size) return image;
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

FileType typeOf(const QString& path) {
    QFile file(path);
    // Unbuffered: a buffered file would read 16 KiB to hand out these 64 bytes.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return FileType::Unknown;
    const QByteArray head = file.read(64);
    return sniffFileType(Bytes(reinterpret_cast<const std::uint8_t*>(head.constData()), static_cast<std::size_t>(head.size())));
}

// The camera's Exif thumbnail of a JPEG (a few kilobytes), when it is at least as large as the picture
// shown: upright by the main picture's orientation, and with the black bars cut off that cameras add
// when the thumbnail's shape (4:3) differs from the picture's.
QImage exifThumbnailFitting(const QString& path, const QSize& want, QImageIOHandler::Transformations turn,
                            const QSize& upright) {
    QByteArray bytes = QByteArray::fromStdString(readExifThumbnail(QFile::encodeName(path).toStdString()));
    if (bytes.isEmpty()) return {};
    QBuffer buffer(&bytes);
    QImageReader reader(&buffer, "jpeg");
    reader.setAutoTransform(false);
    QImage thumb = reader.read();
    if (thumb.isNull()) return {};
    if (turn & QImageIOHandler::TransformationMirror) thumb = thumb.mirrored(true, false);
    if (turn & QImageIOHandler::TransformationFlip) thumb = thumb.mirrored(false, true);
    if (turn & QImageIOHandler::TransformationRotate90) thumb = thumb.transformed(QTransform().rotate(90));
    const QSize shape = upright.scaled(thumb.size(), Qt::KeepAspectRatio);
    if (shape.width() < want.width() || shape.height() < want.height()) return {};
    const QRect inner((thumb.width() - shape.width()) / 2, (thumb.height() - shape.height()) / 2, shape.width(),
                      shape.height());
    return scaledTo(thumb.copy(inner), want);
}

// Qt's plugins: JPEG is scaled while it is decoded; the size applies before the picture is turned.
QImage decodeWithQt(const QString& path, const QSize& fit, QSize* natural, FileType type) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (type == FileType::Jpeg && stored.isValid() && !stored.isEmpty() && fit.isValid() && !fit.isEmpty()) {
        const QSize upright = turned ? stored.transposed() : stored;
        const QSize want = fitted(upright, fit);
        if (want != upright) {
            QImage thumb = exifThumbnailFitting(path, want, reader.transformation(), upright);
            if (!thumb.isNull()) {
                if (natural) *natural = upright;
                return thumb;
            }
        }
    }
    if (stored.isValid() && !stored.isEmpty()) {
        const QSize upright = turned ? stored.transposed() : stored;
        if (natural) *natural = upright;
        QSize decode = fitted(upright, fit);
        if (turned) decode.transpose();
        if (decode != stored) reader.setScaledSize(decode);
    }
    QImage image = reader.read();
    if (natural && !(stored.isValid() && !stored.isEmpty())) *natural = image.size();
    if (!image.isNull() && !(stored.isValid() && !stored.isEmpty())) image = scaledTo(image, fitted(image.size(), fit));
    return image;
}

// libheif: the primary picture, or one of its thumbnails when that is large enough. libheif applies
// the file's rotation, mirroring and crop, so the sizes it gives are upright.
QImage decodeHeif(const QString& path, const QSize& fit, QSize* natural) {
    std::unique_ptr<heif_context, decltype(&heif_context_free)> context(heif_context_alloc(), heif_context_free);
    if (!context) return {};
    if (heif_context_read_from_file(context.get(), QFile::encodeName(path).constData(), nullptr).code != heif_error_Ok)
        return {};
    heif_image_handle* primaryRaw = nullptr;
    if (heif_context_get_primary_image_handle(context.get(), &primaryRaw).code != heif_error_Ok) return {};
    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> primary(primaryRaw, heif_image_handle_release);
    const QSize upright(heif_image_handle_get_width(primary.get()), heif_image_handle_get_height(primary.get()));
    if (natural) *natural = upright;
    const QSize want = fitted(upright, fit);

    std::unique_ptr<heif_image_handle, decltype(&heif_image_handle_release)> chosen(nullptr, heif_image_handle_release);
    const int thumbnails = heif_image_handle_get_number_of_thumbnails(primary.get());
    if (thumbnails > 0) {
        std::vector<heif_item_id> ids(static_cast<std::size_t>(thumbnails));
        heif_image_handle_get_list_of_thumbnail_IDs(primary.get(), ids.data(), thumbnails);
        for (heif_item_id id : ids) {
            heif_image_handle* thumb = nullptr;
            if (heif_image_handle_get_thumbnail(primary.get(), id, &thumb).code != heif_error_Ok) continue;
            if (heif_image_handle_get_width(thumb) >= want.width() && heif_image_handle_get_height(thumb) >= want.height() &&
                !chosen) {
                chosen.reset(thumb);
            } else {
                heif_image_handle_release(thumb);
            }
        }
    }
    heif_image_handle* handle = chosen ? chosen.get() : primary.get();
    heif_image* decodedRaw = nullptr;
    if (heif_decode_image(handle, &decodedRaw, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code !=
        heif_error_Ok)
        return {};
    std::unique_ptr<heif_image, decltype(&heif_image_release)> decoded(decodedRaw, heif_image_release);
    int stride = 0;
    const std::uint8_t* plane = heif_image_get_plane_readonly(decoded.get(), heif_channel_interleaved, &stride);
    const int w = heif_image_get_width(decoded.get(), heif_channel_interleaved);
    const int h = heif_image_get_height(decoded.get(), heif_channel_interleaved);
    if (!plane || w <= 0 || h <= 0) return {};
    const QImage view(plane, w, h, stride, QImage::Format_RGBA8888);
    return scaledTo(view.convertToFormat(QImage::Format_ARGB32), want);
}

// A strip of sprocket holes down the left edge, so a clip's frame reads as a clip.
void drawFilmMark(QImage& image) {
    const int strip = qBound(6, image.width() / 14, 24);
    QPainter painter(&image);
    painter.fillRect(0, 0, strip, image.height(), QColor(20, 20, 20));
    const int hole = qMax(2, strip / 2);
    for (int y = hole / 2; y + hole <= image.height(); y += hole * 2)
        painter.fillRect((strip - hole) / 2, y, hole, hole, QColor(235, 235, 235));
}

// The quarter turns, clockwise, that show the stream's frames upright: its display matrix holds the
// counter-clockwise angle of the turn the player applies.
int clockwiseTurn(const AVStream* stream) {
    size_t size = 0;
    const std::uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, &size);
    if (!matrix || size < 9 * sizeof(std::int32_t)) return 0;
    const double angle = av_display_rotation_get(reinterpret_cast<const std::int32_t*>(matrix));
    if (std::isnan(angle)) return 0;
    const int quarter = static_cast<int>(std::lround(-angle / 90.0));
    return ((quarter % 4) + 4) % 4 * 90;
}

// FFmpeg: the first frame of the clip's best video stream, scaled while it is converted to RGB.
QImage decodeClip(const QString& path, const QSize& fit, QSize* natural) {
    // A damaged clip is no news to the user: its frame is simply not shown.
    av_log_set_level(AV_LOG_QUIET);
    AVFormatContext* formatRaw = nullptr;
    if (avformat_open_input(&formatRaw, QFile::encodeName(path).constData(), nullptr, nullptr) < 0) return {};
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(
        formatRaw, [](AVFormatContext* f) { avformat_close_input(&f); });
    if (avformat_find_stream_info(format.get(), nullptr) < 0) return {};
    const AVCodec* codec = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (stream < 0 || !codec) return {};
    std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(
        avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
    if (!decoder || avcodec_parameters_to_context(decoder.get(), format->streams[stream]->codecpar) < 0 ||
        avcodec_open2(decoder.get(), codec, nullptr) < 0)
        return {};
    std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(), [](AVPacket* p) { av_packet_free(&p); });
    std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
    bool got = false;
    // A damaged clip ends the search: packets are read until one frame comes out or the file ends.
    for (int packets = 0; !got && packets < 2000; ++packets) {
        const bool more = av_read_frame(format.get(), packet.get()) >= 0;
        if (more && packet->stream_index != stream) {
            av_packet_unref(packet.get());
            continue;
        }
        avcodec_send_packet(decoder.get(), more ? packet.get() : nullptr);
        if (more) av_packet_unref(packet.get());
        got = avcodec_receive_frame(decoder.get(), frame.get()) == 0;
        if (!more && !got) break;
    }
    if (!got || frame->width <= 0 || frame->height <= 0) return {};
    // A phone held upright stores its frames lying down and turns the track by its display matrix.
    const int turn = clockwiseTurn(format->streams[stream]);
    const bool sideways = turn == 90 || turn == 270;
    const QSize stored(frame->width, frame->height);
    const QSize upright = sideways ? stored.transposed() : stored;
    if (natural) *natural = upright;
    QSize want = fitted(upright, fit);
    if (sideways) want.transpose();
    std::unique_ptr<SwsContext, void (*)(SwsContext*)> scaler(
        sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), want.width(),
                       want.height(), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr),
        sws_freeContext);
    if (!scaler) return {};
    // The scaler writes whole blocks of pixels, past the end of a row whose width is not a multiple of its
    // block: it gets a buffer of its own with padded rows and a spare row, and the picture is copied out.
    const int rowBytes = want.width() * 4;
    const int padded = (rowBytes + 63) / 64 * 64 + 64;
    std::vector<std::uint8_t> scaled(static_cast<std::size_t>(padded) * static_cast<std::size_t>(want.height() + 1) + 64);
    std::uint8_t* aligned = scaled.data() + (64 - reinterpret_cast<std::uintptr_t>(scaled.data()) % 64) % 64;
    std::uint8_t* planes[4] = {aligned, nullptr, nullptr, nullptr};
    const int strides[4] = {padded, 0, 0, 0};
    if (sws_scale(scaler.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) != want.height())
        return {};
    QImage image(want, QImage::Format_ARGB32);
    if (image.isNull()) return {};
    for (int y = 0; y < want.height(); ++y)
        std::memcpy(image.scanLine(y), aligned + static_cast<std::size_t>(y) * static_cast<std::size_t>(padded),
                    static_cast<std::size_t>(rowBytes));
    if (turn != 0) image = image.transformed(QTransform().rotate(turn));
    drawFilmMark(image);
    return image;
}

// A raw file without an embedded preview (a DNG may carry none): its pixels at half size, which LibRaw
// hands out already turned upright.
QImage decodeRawPixels(const QString& path, const QSize& fit, QSize* natural) {
    auto owned = std::make_unique<LibRaw>();  // a fresh reader: a failed preview read leaves the last one unusable
    LibRaw& raw = *owned;
    raw.set_dataerror_handler([](void*, const char*, int) {}, nullptr);  // damage gives a poorer picture, not a message
    if (raw.open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS) return {};
    raw.imgdata.params.half_size = 1;
    raw.imgdata.params.use_camera_wb = 1;
    if (raw.unpack() != LIBRAW_SUCCESS || raw.dcraw_process() != LIBRAW_SUCCESS) return {};
    int error = 0;
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> pixels(
        raw.dcraw_make_mem_image(&error), [](libraw_processed_image_t* p) { LibRaw::dcraw_clear_mem(p); });
    if (!pixels || pixels->type != LIBRAW_IMAGE_BITMAP || pixels->colors != 3 || pixels->bits != 8) return {};
    const QImage image = QImage(pixels->data, pixels->width, pixels->height, pixels->width * 3, QImage::Format_RGB888).copy();
    if (natural) *natural = image.size();
    return scaledTo(image, fitted(image.size(), fit));
}

// A raw file's embedded preview through LibRaw (which only reads here), scaled while the JPEG is decoded
// and turned as the raw file's orientation says (LibRaw's flip: 3 half a turn, 5 a quarter turn to the
// left, 6 a quarter turn to the right).
QImage decodeRaw(const QString& path, const QSize& fit, QSize* natural) {
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS) return {};
    if (raw->unpack_thumb() != LIBRAW_SUCCESS) return decodeRawPixels(path, fit, natural);
    int error = 0;
    std::unique_ptr<libraw_processed_image_t, void (*)(libraw_processed_image_t*)> preview(
        raw->dcraw_make_mem_thumb(&error), [](libraw_processed_image_t* p) { LibRaw::dcraw_clear_mem(p); });
    if (!preview) return decodeRawPixels(path, fit, natural);
    const int flip = raw->imgdata.sizes.flip;
    const bool quarter = flip == 5 || flip == 6;
    QImage image;
    if (preview->type == LIBRAW_IMAGE_JPEG) {
        QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(preview->data), static_cast<qsizetype>(preview->data_size));
        QBuffer buffer(&bytes);
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoTransform(false);
        const QSize stored = reader.size();
        if (stored.isValid() && !stored.isEmpty()) {
            QSize decode = fitted(quarter ? stored.transposed() : stored, fit);
            if (quarter) decode.transpose();
            if (decode != stored) reader.setScaledSize(decode);
        }
        image = reader.read();
        if (natural && stored.isValid()) *natural = quarter ? stored.transposed() : stored;
    } else if (preview->type == LIBRAW_IMAGE_BITMAP && preview->colors == 3 && preview->bits == 8) {
        image = QImage(preview->data, preview->width, preview->height, preview->width * 3, QImage::Format_RGB888).copy();
        if (natural) *natural = quarter ? image.size().transposed() : image.size();
        image = scaledTo(image, fitted(image.size(), quarter ? fit.transposed() : fit));
    }
    if (image.isNull()) return decodeRawPixels(path, fit, natural);
    if (flip == 3) image = image.transformed(QTransform().rotate(180));
    else if (flip == 5) image = image.transformed(QTransform().rotate(-90));
    else if (flip == 6) image = image.transformed(QTransform().rotate(90));
    return image;
}

}  // namespace

QImage decodePicture(const QString& path, const QSize& fit, QSize* natural) {
    if (natural) *natural = QSize();
    if (path.isEmpty()) return {};
    const FileType type = typeOf(path);
    switch (type) {
        case FileType::Heif: return decodeHeif(path, fit, natural);
        case FileType::QuickTime: return decodeClip(path, fit, natural);
        case FileType::Cr2: case FileType::Cr3: case FileType::Crw: case FileType::Orf: case FileType::Rw2:
        case FileType::Raf: return decodeRaw(path, fit, natural);
        case FileType::Tiff:
            // NEF, ARW, DNG and PEF share TIFF's first bytes; their IFD0 tells them apart.
            if (isRawType(readExif(QFile::encodeName(path).toStdString()).type)) return decodeRaw(path, fit, natural);
            return decodeWithQt(path, fit, natural, type);
        default: return decodeWithQt(path, fit, natural, type);
    }
}

}  // namespace kavelora

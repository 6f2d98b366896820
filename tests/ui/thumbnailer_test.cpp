// Thumbnails in the shared cache as the window and kavelora-cli make them: sizes that are never
// enlarged, the texts another program reads, a stale thumbnail made again, and a file manager's own
// thumbnail taken as it is.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <utime.h>

#include "core/md5.h"
#include "core/png_writer.h"
#include "core/thumbnail_cache.h"
#include "ui/thumbnailer.h"

using namespace kavelora;

namespace {

QString samples() {
    const QString dir = QStringLiteral(KAVELORA_SAMPLES_DIR);
    return QFile::exists(dir + "/MANIFEST.tsv") ? dir : QString();
}

std::string local(const QString& path) { return QFile::encodeName(path).toStdString(); }

// A copy of a sample in the test's folder, so its time can be changed.
QString copyOf(const QTemporaryDir& dir, const QString& sample) {
    const QString target = dir.filePath(QFileInfo(sample).fileName());
    QFile::copy(samples() + "/" + sample, target);
    return target;
}

void setTime(const QString& path, time_t when) {
    struct utimbuf times {when, when};
    QVERIFY(::utime(QFile::encodeName(path).constData(), &times) == 0);
}

}  // namespace

class ThumbnailerTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        if (samples().isEmpty()) QSKIP("the camera samples are not beside the checkout");
    }

    // The longer side is 128 or 256 unless the picture is smaller: it is never enlarged. A turned
    // picture's thumbnail is upright.
    void sizes_data() {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<bool>("large");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("small camera picture is not enlarged") << "Canon_40D.jpg" << false << QSize(100, 68);
        QTest::newRow("embedded thumbnail, normal") << "kodak-dc240.jpg" << false << QSize(128, 96);
        QTest::newRow("large from the picture") << "kodak-dc240.jpg" << true << QSize(256, 192);
        QTest::newRow("phone picture") << "67-0_length_string.jpg" << false << QSize(128, 63);
        QTest::newRow("heic, turned upright") << "formats/IMG_5195.HEIC" << true << QSize(198, 256);
        QTest::newRow("clip's first frame") << "formats/with-gps.mp4" << false << QSize(128, 72);
    }
    void sizes() {
        QFETCH(QString, sample);
        QFETCH(bool, large);
        QFETCH(QSize, expected);
        QTemporaryDir cache;
        const ThumbnailSize size = large ? ThumbnailSize::Large : ThumbnailSize::Normal;
        const ThumbnailOutcome outcome = thumbnailFor(samples() + "/" + sample, size, local(cache.path()), true);
        QVERIFY2(!outcome.path.isEmpty(), qPrintable(outcome.error));
        QVERIFY(outcome.made);
        QCOMPARE(outcome.image.size(), expected);
        QVERIFY(outcome.path.startsWith(cache.path() + (large ? "/large/" : "/normal/")));
        QCOMPARE(QImage(outcome.path).size(), expected);
    }

    // What another program reads: a PNG whose texts hold the URI and the time, under the URI's digest.
    void storedThumbnailCarriesUriAndTime() {
        QTemporaryDir dir, cache;
        const QString photo = copyOf(dir, "Nikon_D70.jpg");
        setTime(photo, 1500000000);
        const ThumbnailOutcome outcome = thumbnailFor(photo, ThumbnailSize::Normal, local(cache.path()), false);
        QVERIFY2(!outcome.path.isEmpty(), qPrintable(outcome.error));
        const std::string uri = fileUri(local(photo));
        QCOMPARE(outcome.path, cache.path() + "/normal/" + QString::fromStdString(md5Hex(uri)) + ".png");
        const QImage stored(outcome.path, "png");  // libpng checks every chunk's CRC
        QVERIFY(!stored.isNull());
        QCOMPARE(stored.text("Thumb::URI"), QString::fromStdString(uri));
        QCOMPARE(stored.text("Thumb::MTime"), QStringLiteral("1500000000"));
        // Asked again, the cached one serves.
        QVERIFY(!thumbnailFor(photo, ThumbnailSize::Normal, local(cache.path()), true).made);
    }

    void staleThumbnailIsMadeAgain() {
        QTemporaryDir dir, cache;
        const QString photo = copyOf(dir, "Pentax_K10D.jpg");
        setTime(photo, 1500000000);
        const QString first = thumbnailFor(photo, ThumbnailSize::Normal, local(cache.path()), false).path;
        QVERIFY(!first.isEmpty());
        setTime(photo, 1500003600);
        const ThumbnailOutcome again = thumbnailFor(photo, ThumbnailSize::Normal, local(cache.path()), true);
        QVERIFY(again.made);
        QCOMPARE(again.path, first);
        QCOMPARE(QImage(first, "png").text("Thumb::MTime"), QStringLiteral("1500003600"));
    }

    // A file manager's thumbnail (here a plain red square, written by Qt as some do, its long URI
    // compressed) is used as it is, not made again; a stale one of theirs is replaced.
    void fileManagersThumbnailIsUsed_data() {
        QTest::addColumn<bool>("compressedTexts");
        QTest::newRow("texts as tEXt") << false;
        QTest::newRow("texts as zTXt") << true;
    }
    void fileManagersThumbnailIsUsed() {
        QFETCH(bool, compressedTexts);
        QTemporaryDir dir, cache;
        const QString photo = copyOf(dir, "Sony_HDR-HC3.jpg");
        setTime(photo, 1400000000);
        const auto plan = planThumbnail(local(photo), ThumbnailSize::Normal, local(cache.path()));
        QVERIFY(plan);
        QImage theirs(128, 80, QImage::Format_RGB32);
        theirs.fill(Qt::red);
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            if (compressedTexts) {
                theirs.setText("Thumb::URI", QString::fromStdString(plan->uri));
                theirs.setText("Thumb::MTime", "1400000000");
            }
            theirs.save(&buffer, "png");
        }
        std::string bytes = png.toStdString();
        if (!compressedTexts) bytes = withPngTexts(bytes, {{"Thumb::URI", plan->uri}, {"Thumb::MTime", "1400000000"}});
        QVERIFY(storeThumbnail(*plan, bytes));

        const ThumbnailOutcome used = thumbnailFor(photo, ThumbnailSize::Normal, local(cache.path()), true);
        QVERIFY(!used.made);
        QCOMPARE(used.image.size(), QSize(128, 80));
        QCOMPARE(used.image.pixelColor(5, 5), QColor(Qt::red));

        setTime(photo, 1400000001);
        const ThumbnailOutcome remade = thumbnailFor(photo, ThumbnailSize::Normal, local(cache.path()), true);
        QVERIFY(remade.made);
        QCOMPARE(remade.image.size(), QSize(100, 64));
    }

    // The thumbnail writer's PNG read back by libpng (which checks every CRC, the zlib stream and the
    // row filters): every pixel as written, alpha kept, the texts readable. Noise makes every branch
    // of the row filter matter; odd widths catch a row's end.
    void pngRoundTrip_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("alpha");
        QTest::newRow("one pixel") << QSize(1, 1) << false;
        QTest::newRow("rgb, odd width") << QSize(13, 7) << false;
        QTest::newRow("rgb, thumbnail size") << QSize(128, 96) << false;
        QTest::newRow("rgba, odd width") << QSize(9, 5) << true;
    }
    void pngRoundTrip() {
        QFETCH(QSize, size);
        QFETCH(bool, alpha);
        QImage picture(size, alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
        QRandomGenerator noise(7);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) picture.setPixel(x, y, noise.generate());
        const std::string png =
            pngFromRows(std::uint32_t(size.width()), std::uint32_t(size.height()), alpha ? 4 : 3,
                        [&](std::uint32_t y) { return picture.constScanLine(int(y)); },
                        {{"Thumb::URI", "file:///a%20b.jpg"}, {"Thumb::MTime", "17"}});
        QImage back;
        QVERIFY(back.loadFromData(QByteArray::fromStdString(png), "png"));
        QCOMPARE(back.size(), size);
        QCOMPARE(back.hasAlphaChannel(), alpha);
        QCOMPARE(back.text("Thumb::URI"), QStringLiteral("file:///a%20b.jpg"));
        QCOMPARE(back.text("Thumb::MTime"), QStringLiteral("17"));
        QCOMPARE(back.convertToFormat(QImage::Format_ARGB32), picture.convertToFormat(QImage::Format_ARGB32));
    }

    void undecodableAndMissingFilesSayWhy() {
        QTemporaryDir dir, cache;
        QFile text(dir.filePath("notes.jpg"));
        QVERIFY(text.open(QIODevice::WriteOnly));
        text.write("not a picture");
        text.close();
        for (const QString& path : {dir.filePath("notes.jpg"), dir.filePath("missing.jpg")}) {
            const ThumbnailOutcome outcome = thumbnailFor(path, ThumbnailSize::Normal, local(cache.path()), true);
            QVERIFY(outcome.path.isEmpty());
            QVERIFY(!outcome.error.isEmpty());
        }
        QVERIFY(!QFile::exists(cache.path() + "/normal") || QDir(cache.path() + "/normal").isEmpty());
    }
};

QTEST_MAIN(ThumbnailerTest)
#include "thumbnailer_test.moc"

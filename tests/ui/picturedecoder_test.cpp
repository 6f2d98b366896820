// The window's one decoding call on the phone and camera files of the formats folder: every type gives
// its picture (a clip its first frame with the film mark) at the asked size, and cut files give a null
// picture, not a crash.
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include "ui/picturedecoder.h"

namespace {

QString formatsDir() {
    const QString dir = QStringLiteral(KAVELORA_SAMPLES_DIR "/formats");
    return QFile::exists(dir + "/MANIFEST.tsv") ? dir : QString();
}

bool sameSizeEitherWay(QSize a, QSize b) { return a == b || a == b.transposed(); }

}  // namespace

class PictureDecoderTest : public QObject {
    Q_OBJECT

private slots:
    void decodesEveryType_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("natural");
        QTest::addColumn<bool>("clip");
        QTest::newRow("heic iPhone 11") << "IMG_5195.HEIC" << QSize(2566, 3313) << false;
        QTest::newRow("heif Android") << "HMD_Nokia_8.3_5G_hdr.heif" << QSize(4608, 3456) << false;
        QTest::newRow("webp") << "HTC_Desire.webp" << QSize(776, 909) << false;
        QTest::newRow("png") << "sampleWithExifData.png" << QSize(256, 256) << false;
        QTest::newRow("tiff 16-bit grey") << "Issue_151.tif" << QSize(1280, 964) << false;
        QTest::newRow("mov") << "with-gps.mov" << QSize(320, 568) << true;
        QTest::newRow("mp4") << "with-gps.mp4" << QSize(1920, 1080) << true;
        QTest::newRow("3gp") << "sample.3gp" << QSize(176, 144) << true;
    }

    void decodesEveryType() {
        QFETCH(QString, file);
        QFETCH(QSize, natural);
        QFETCH(bool, clip);
        if (formatsDir().isEmpty()) QSKIP("samples folder absent");
        const QSize fit(400, 300);
        QSize own;
        const QImage image = kavelora::decodePicture(formatsDir() + "/" + file, fit, &own);
        QVERIFY(!image.isNull());
        QVERIFY2(sameSizeEitherWay(own, natural), qPrintable(QString("%1x%2").arg(own.width()).arg(own.height())));
        // Scaled to fit, proportions kept, never enlarged.
        QVERIFY(image.width() <= fit.width() && image.height() <= fit.height());
        QVERIFY(image.width() == qMin(fit.width(), own.width()) || image.height() == qMin(fit.height(), own.height()));
        QVERIFY(qAbs(double(image.width()) / image.height() - double(own.width()) / own.height()) < 0.02);
        // The film mark: a dark strip down the left edge with light sprocket holes in it.
        bool edgeDark = true, holes = false;
        for (int y = 0; y < image.height(); ++y) {
            edgeDark = edgeDark && qGray(image.pixel(0, y)) < 25;
            for (int x = 1; x < qMin(30, image.width()); ++x) holes = holes || qGray(image.pixel(x, y)) > 200;
        }
        QCOMPARE(edgeDark && holes, clip);
    }

    // A raw file's embedded preview (or, where it carries none, its pixels at half size), upright and
    // fitted. The cut files whose preview and pixels are not inside give a null picture, not a crash.
    void rawPreviews_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("natural");
        QTest::newRow("raf preview") << "fujifilm_s5pro.RAF" << QSize(160, 120);
        QTest::newRow("rw2 preview") << "panasonic_dmc-lx3.RW2" << QSize(8, 8);
        QTest::newRow("dng pixels") << "canon_eos350d_converted.dng" << QSize(1737, 1157);
        QTest::newRow("dng portrait") << "iphone_12_pro.DNG" << QSize(3024, 4032);
        QTest::newRow("nef pixels") << "nikon_d70.NEF" << QSize(1520, 1007);
        QTest::newRow("cr3 damaged pixels") << "canon_eos_m50.CR3" << QSize(3012, 2010);
        for (const char* f : {"canon_eos1ds_mark3_head.CR2", "canon_eos300d.CRW", "canon_eos350d.CR2",
                              "canon_eos_r6_pruned.CR3", "sony_zv-e10_head.ARW"})
            QTest::newRow(f) << QString(f) << QSize();
    }

    void rawPreviews() {
        QFETCH(QString, file);
        QFETCH(QSize, natural);
        const QString path = QStringLiteral(KAVELORA_SAMPLES_DIR "/raw/") + file;
        if (!QFile::exists(path)) QSKIP("samples folder absent");
        QSize own;
        const QSize fit(400, 300);
        const QImage image = kavelora::decodePicture(path, fit, &own);
        QCOMPARE(image.isNull(), natural.isEmpty());
        if (natural.isEmpty()) return;
        QCOMPARE(own, natural);
        QVERIFY(image.width() <= fit.width() && image.height() <= fit.height());
        QCOMPARE(image.width() > image.height(), natural.width() > natural.height());
    }

    // Every type opened at the sizes the window asks for (the information panel, the large view on a big
    // screen, larger than the picture itself), twice over, as a user opens, closes and opens again. Run
    // under AddressSanitizer or valgrind, a write past a row or past the picture shows here.
    void opensLargeAndAgain_data() {
        QTest::addColumn<QString>("file");
        for (const char* file : {"with-gps.mov", "with-gps.mp4", "sample.3gp", "IMG_5195.HEIC", "HTC_Desire.webp",
                                 "sampleWithExifData.png", "Issue_151.tif"})
            QTest::newRow(file) << QString(file);
    }

    void opensLargeAndAgain() {
        QFETCH(QString, file);
        if (formatsDir().isEmpty()) QSKIP("samples folder absent");
        for (const QSize fit : {QSize(1920, 1080), QSize(333, 251), QSize(4000, 4000), QSize(1366, 768)}) {
            for (int again = 0; again < 2; ++again) {
                const QImage image = kavelora::decodePicture(formatsDir() + "/" + file, fit);
                QVERIFY(!image.isNull());
                QVERIFY(image.width() <= fit.width() && image.height() <= fit.height());
                // Every row holds picture, down to the last one: nothing was written beside the rows.
                QVERIFY(qAlpha(image.pixel(image.width() - 1, image.height() - 1)) == 255);
            }
        }
    }

    // A phone held upright records its clip lying down, with the track turned by a quarter: the frame
    // is shown the way it was filmed, taller than wide, the film mark on its left.
    void clipIsUprightByTrackRotation() {
        if (formatsDir().isEmpty()) QSKIP("samples folder absent");
        QSize own;
        const QImage image = kavelora::decodePicture(formatsDir() + "/with-gps.mov", QSize(800, 800), &own);
        QCOMPARE(own, QSize(320, 568));
        QCOMPARE(image.size(), QSize(320, 568));
        QVERIFY(qGray(image.pixel(0, image.height() / 2)) < 25);
    }

    void cutFilesGiveNoPicture_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("heic") << "IMG_5195.HEIC";
        QTest::newRow("mp4") << "with-gps.mp4";
        QTest::newRow("3gp") << "sample.3gp";
        QTest::newRow("webp") << "HTC_Desire.webp";
    }

    void cutFilesGiveNoPicture() {
        QFETCH(QString, file);
        if (formatsDir().isEmpty()) QSKIP("samples folder absent");
        QFile in(formatsDir() + "/" + file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        const QByteArray whole = in.readAll();
        QTemporaryDir dir;
        for (const qsizetype cut : {qsizetype(0), qsizetype(16), qsizetype(2000), whole.size() / 2}) {
            const QString path = dir.filePath(QString::number(cut) + "_" + file);
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(whole.left(cut));
            out.close();
            // Whatever a decoder makes of half a file, it returns.
            const QImage image = kavelora::decodePicture(path, QSize(200, 200));
            if (cut < 2000) QVERIFY(image.isNull());
        }
    }
};

QTEST_MAIN(PictureDecoderTest)
#include "picturedecoder_test.moc"

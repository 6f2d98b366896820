// The program's pictures: every drawn icon paints something at any size, the SVG window icon is linked
// in, and the start picture has exactly the size asked for.
#include <QIcon>
#include <QImage>
#include <QTest>

#include "ui/icons.h"

using kavelora::IconKind;

namespace {

// How many pixels of the image are not fully transparent.
int paintedPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

}  // namespace

class IconsTest : public QObject {
    Q_OBJECT

private slots:
    void drawnIcons_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("step up") << int(IconKind::StepUp);
        QTest::newRow("step down") << int(IconKind::StepDown);
        QTest::newRow("list up") << int(IconKind::ListUp);
        QTest::newRow("list down") << int(IconKind::ListDown);
        QTest::newRow("delete") << int(IconKind::Delete);
        QTest::newRow("folder") << int(IconKind::Folder);
        QTest::newRow("edit") << int(IconKind::Edit);
        QTest::newRow("program") << int(IconKind::App);
    }
    // Drawn afresh at each size (never a small picture blown up), in every mode, and not blank.
    void drawnIcons() {
        QFETCH(int, kind);
        const QIcon icon = kavelora::drawnIcon(IconKind(kind));
        QVERIFY(!kavelora::kaveloraIcon(IconKind(kind)).isNull());
        for (int side : {16, 33, 256}) {
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled}) {
                const QImage image = icon.pixmap(QSize(side, side), 1.0, mode).toImage();
                QCOMPARE(image.size(), QSize(side, side));
                const int painted = paintedPixels(image);
                QVERIFY2(painted > side * side / 20, qPrintable(QString("%1 px at %2").arg(painted).arg(side)));
                QVERIFY(painted < side * side);  // a shape, not a filled square
            }
        }
        // A high-density screen gets twice the pixels, not the same picture scaled.
        QCOMPARE(icon.pixmap(QSize(24, 24), 2.0).size(), QSize(48, 48));
    }

    // The up and down arrows are mirror images of each other (up to the edge smoothing).
    void arrowsPointOppositeWays() {
        for (auto [up, down] : {std::pair{IconKind::ListUp, IconKind::ListDown}, {IconKind::StepUp, IconKind::StepDown}}) {
            const QImage a = kavelora::drawnIcon(up).pixmap(QSize(48, 48)).toImage();
            const QImage b = kavelora::drawnIcon(down).pixmap(QSize(48, 48)).toImage();
            const QImage flipped = a.mirrored(false, true);
            int same = 0, different = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x) {
                    same += qAbs(qAlpha(flipped.pixel(x, y)) - qAlpha(b.pixel(x, y))) < 64;
                    different += qAbs(qAlpha(a.pixel(x, y)) - qAlpha(b.pixel(x, y))) >= 64;
                }
            QVERIFY(same > 48 * 48 * 98 / 100);
            QVERIFY(different > 48 * 48 / 20);
        }
    }

    void startPictureHasTheSizeAskedFor() {
        for (QSize size : {QSize(233, 169), QSize(1, 1), QSize(600, 90)}) {
            const QPixmap picture = kavelora::startPicture(size);
            QCOMPARE(picture.size(), size);
        }
        // The program's icon sits in the middle of it.
        const QImage picture = kavelora::startPicture(QSize(233, 169)).toImage();
        QVERIFY(picture.pixelColor(116, 84) != picture.pixelColor(5, 5));
    }
};

QTEST_MAIN(IconsTest)
#include "icons_test.moc"

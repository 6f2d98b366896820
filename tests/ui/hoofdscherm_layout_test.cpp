// The layout of the main window in twips: the panels follow the window's size and the task bar.
#include <QtTest>

#include "ui/hoofdscherm_layout.h"

using kavelora::ControlRects;
using kavelora::SchermInput;
using kavelora::TwipRect;

namespace kavelora {
// QCOMPARE calls this overload to print a TwipRect as (left, top, width, height) when two rects
// differ.
char* toString(const TwipRect& r) {
    return QTest::toString(QString("(%1, %2, %3, %4)").arg(r.left).arg(r.top).arg(r.width).arg(r.height));
}
}  // namespace kavelora

class HoofdschermLayoutTest : public QObject {
    Q_OBJECT

private slots:
    // One row per window shape; each checks the places that shape is about.
    void shortening_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("taskBar");
        QTest::addColumn<int>("footerTop");
        // S is how far the tall panels are shortened: 11535 minus footerTop, never below 0 and at
        // most 2000.
        QTest::addColumn<int>("S");
        // footerTop is the height less 375 less 400 less the task bar in twips: 13000 - 775 =
        // 12225, above 11535, so S stays 0.
        QTest::newRow("tall window keeps design heights") << 20000 << 13000 << 0 << 12225 << 0;
        QTest::newRow("footer exactly at the panel bottom") << 20000 << 12310 << 0 << 11535 << 0;
        // 11310 - 775 = 10535, which lies 1000 above the design bottom 11535, so S = 1000.
        QTest::newRow("shortened by 1000") << 20000 << 11310 << 0 << 10535 << 1000;
        // 9000 - 775 = 8225 would give S = 3310; the cap holds it at 2000.
        QTest::newRow("short window shortened by at most 2000") << 20000 << 9000 << 0 << 8225 << 2000;
        // 40 pixels at 15 twips per pixel reserve 600 twips: 12400 - 775 - 600 = 11025, so S =
        // 11535 - 11025 = 510.
        QTest::newRow("bottom task bar of 40 pixels") << 20000 << 12400 << 40 << 11025 << 510;
        // 900 pixels are 13500 twips, the whole height: 13500 - 775 - 13500 = -775, and S is
        // capped at 2000.
        QTest::newRow("side task bar counts the screen's height") << 20000 << 13500 << 900 << -775 << 2000;
    }
    void shortening() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, taskBar);
        QFETCH(int, footerTop);
        QFETCH(int, S);
        // The last field is twips per pixel; at 15 the task-bar rows above convert pixels to
        // twips.
        const ControlRects r = kavelora::schermLayout(SchermInput{width, height, taskBar, 15.0});

        QCOMPARE(r.at("bodeml"), (TwipRect{0, footerTop, width, 375}));
        QCOMPARE(r.at("Shape1"), (TwipRect{0, 0, 5535, 11535 - S}));
        QCOMPARE(r.at("Shape2"), (TwipRect{width - 5895, 0, 5895, 8175 - S}));
        QCOMPARE(r.at("Shape3"), (TwipRect{width - 5895, 8400 - S, 5895, 3135}));
        QCOMPARE(r.at("File1"), (TwipRect{width - 5895 + 480, 1680, 4935, 4575 - S}));
        QCOMPARE(r.at("sortlijst").height, 7710 - S);

        // Everything under a shortened element moves up with it.
        const int toevoegenTop = 1680 + 4575 - S + 200;
        // With S = 1000: File1 ends at 1680 + 3575 = 5255, so Toevoegen and allesselecteren start
        // 200 below, at 5455.
        QCOMPARE(r.at("Toevoegen").top, toevoegenTop);
        QCOMPARE(r.at("allesselecteren").top, toevoegenTop);
        QCOMPARE(r.at("setselectie").top, toevoegenTop + 615 + 200);
        const int datumsortTop = 360 + 7710 - S + 200;
        QCOMPARE(r.at("Datumsort").top, datumsortTop);
        QCOMPARE(r.at("ZetSetmasker").top, datumsortTop);
        // selectall, setselect and deselect follow Datumsort at steps of 695 twips.
        QCOMPARE(r.at("selectall").top, datumsortTop + 695);
        QCOMPARE(r.at("setselect").top, datumsortTop + 1390);
        QCOMPARE(r.at("deselect").top, datumsortTop + 2085);
        QCOMPARE(r.at("bExport").top, 8400 - S + 2160);
        QCOMPARE(r.at("Label9").top, 8400 - S + 240);

        // The information panel keeps its design places.
        QCOMPARE(r.at("Image1"), (TwipRect{960, 1680, 3495, 2535}));
        QCOMPARE(r.at("savefotobutton"), (TwipRect{600, 8760, 3975, 615}));
    }

    // The right-hand panels follow the right edge and the list fills the gap.
    void rightPanels_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("listWidth");
        // listWidth runs from 5760 to 200 short of the arrows at X - 585: 19455 - 5895 - 585 - 200
        // - 5760 = 7015.
        QTest::newRow("design width") << 19455 << 7015;
        QTest::newRow("wide window") << 25000 << 12560;
        // 10000 - 5895 - 585 - 200 - 5760 = -2440, so the list is held at 1 twip and the right
        // panels still follow the right edge.
        QTest::newRow("narrow window: list 1 twip, panels left of it") << 10000 << 1;
    }
    void rightPanels() {
        QFETCH(int, width);
        QFETCH(int, listWidth);
        const ControlRects r = kavelora::schermLayout(SchermInput{width, 13000, 0, 15.0});
        const int X = width - 5895;
        QCOMPARE(r.at("sortlijst"), (TwipRect{5760, 360, listWidth, 7710}));
        for (const char* name : {"omhoog", "deletefoto", "omlaag"}) QCOMPARE(r.at(name).left, X - 585);
        QCOMPARE(r.at("omhoog").top, 480);
        QCOMPARE(r.at("deletefoto").top, 1200);
        QCOMPARE(r.at("omlaag").top, 1920);
        QCOMPARE(r.at("Label8"), (TwipRect{X + 480, 240, 4935, 495}));
        QCOMPARE(r.at("FolderBrowser1"), (TwipRect{X + 480, 1080, 4935, 375}));
        QCOMPARE(r.at("allesselecteren").left, X + 3120);
        QCOMPARE(r.at("lBestnexport"), (TwipRect{X + 240, 9360, 1815, 375}));
        QCOMPARE(r.at("tNaamexport"), (TwipRect{X + 2280, 9360, 2775, 375}));
        QCOMPARE(r.at("lSetloc"), (TwipRect{X + 240, 9960, 1815, 375}));
        QCOMPARE(r.at("FolderBrowser2"), (TwipRect{X + 2280, 9960, 2895, 375}));
        QCOMPARE(r.at("bExport").left, X + 1560);
    }

    void taskBarAtOtherDensity() {
        // 20 twips per pixel (72 dpi): 30 pixels of task bar reserve 600 twips more.
        const ControlRects r = kavelora::schermLayout(SchermInput{20000, 13000, 30, 20.0});
        // The same sum as in shortening, at the other density: 375 and 400 as before, plus 30 × 20
        // = 600 twips of task bar.
        QCOMPARE(r.at("bodeml").top, 13000 - 375 - 600 - 400);
    }
};

QTEST_APPLESS_MAIN(HoofdschermLayoutTest)
#include "hoofdscherm_layout_test.moc"

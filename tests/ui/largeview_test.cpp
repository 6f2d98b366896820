// The large view and the slide show, driven offscreen: window sizes, list order, Escape and closing,
// photos that cannot be shown.
#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "session/declararties.h"
#include "ui/hoofdscherm.h"
#include "ui/largeview_geometry.h"
#include "ui/toonfotogroot.h"

using kavelora::fitLargeView;

namespace {

// A JPEG of the given size in one colour.
QString writeJpeg(const QTemporaryDir& dir, const QString& name, QSize size, QColor colour = Qt::darkCyan) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = dir.filePath(name);
    image.save(path, "JPEG");
    return path;
}

// Puts an Exif segment holding only an orientation tag directly after the JPEG's start marker.
//   FF E1, length 34, "Exif" 00 00, TIFF header "II" 2A 00 08 00 00 00,
//   IFD0: 1 entry (0112 SHORT count 1, value), next IFD 0.
void addOrientation(const QString& path, quint8 orientation) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray bytes = f.readAll();
    f.close();
    const char app1[] = {'\xFF', '\xE1', 0, 34, 'E', 'x', 'i', 'f', 0, 0, 'I', 'I', 0x2A, 0, 8, 0, 0, 0,
                         1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0, char(orientation), 0, 0, 0, 0, 0, 0, 0};
    bytes.insert(2, app1, sizeof app1);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

void addEntry(kavelora::Declararties& state, const QString& path) {
    kavelora::ProjectEntry e;
    e.ProjectPath = QFile::encodeName(path).toStdString();
    state.project.ProjectTable.push_back(e);
}

// What one appearance of the large view looked like.
struct Shown {
    QString path;
    QSize inner;        // the window's inner size
    QSize picture;      // fotozien's size
    QSize decoded;      // the pixmap fotozien got
    QPoint offset;      // top-left corner relative to the main window's
    bool timerRunning;
};

// Counts the appearances of the large view, wherever it is created.
class LargeViewWatch : public QObject {
public:
    int shown = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !event->spontaneous() && watched->objectName() == "Toonfotogroot")
            ++shown;
        return false;
    }
};

}  // namespace

class LargeViewTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        state_ = kavelora::Declararties();
        state_.ListClickEnabled = false;
        main_ = new QWidget;
        main_->setGeometry(50, 40, 700, 500);
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_));
        view_ = new Toonfotogroot(state_, main_);
        shown_.clear();
        connect(view_, &Toonfotogroot::photoShown, this, [this](const QString& path) {
            auto* fotozien = view_->findChild<QLabel*>("fotozien");
            auto* diatimer = view_->findChild<QTimer*>("diatimer");
            shown_.push_back({path, view_->size(), fotozien->size(), fotozien->pixmap().size(),
                              view_->frameGeometry().topLeft() - main_->frameGeometry().topLeft(),
                              diatimer->isActive()});
        });
    }
    void cleanup() {
        delete view_;
        delete main_;
    }

    void fitTable_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("expected");
        // 80 % of 1400 x 900 is 1120 x 720.
        QTest::newRow("small picture keeps its natural size") << QSize(640, 480) << QSize(1400, 900) << QSize(640, 480);
        QTest::newRow("exactly 80 % still fits") << QSize(1120, 720) << QSize(1400, 900) << QSize(1120, 720);
        QTest::newRow("wide panorama limited by width") << QSize(8000, 1000) << QSize(1400, 900) << QSize(1120, 140);
        QTest::newRow("tall picture limited by height") << QSize(1000, 3000) << QSize(1400, 900) << QSize(240, 720);
        QTest::newRow("24 megapixels") << QSize(6000, 4000) << QSize(1400, 900) << QSize(1080, 720);
        QTest::newRow("just too wide") << QSize(1121, 10) << QSize(1400, 900) << QSize(1120, 10);
        // 80 % of 1366 x 768 is 1092.8 x 614.4: 1093 x 614.
        QTest::newRow("screen sizes rounded") << QSize(4000, 3000) << QSize(1366, 768) << QSize(819, 614);
        // 1001 * 1000 / 2000 = 500.5 and 1003 * 1000 / 2000 = 501.5: halves go to the even neighbour.
        QTest::newRow("half rounds down to even") << QSize(2000, 1001) << QSize(1250, 1250) << QSize(1000, 500);
        QTest::newRow("half rounds up to even") << QSize(2000, 1003) << QSize(1250, 1250) << QSize(1000, 502);
        QTest::newRow("no area") << QSize(0, 500) << QSize(1400, 900) << QSize();
    }
    void fitTable() {
        QFETCH(QSize, picture);
        QFETCH(QSize, screen);
        QFETCH(QSize, expected);
        QCOMPARE(fitLargeView(picture, screen), expected);
    }

    // Three photos, a short interval: three windows in list order, each fitted to its photo, centred
    // over the main window, each ended by its timer; afterwards the list takes clicks again.
    void slideShowShowsEveryEntryInOrder() {
        QTemporaryDir dir;
        const QSize screen = view_->screenSize();
        const QList<QSize> sizes{{120, 90}, {screen.width() * 3, 200}, {90, screen.height() * 2}};
        QStringList paths;
        for (int i = 0; i < sizes.size(); ++i) paths << writeJpeg(dir, QString("p%1.jpg").arg(i), sizes[i]);
        for (const QString& p : paths) addEntry(state_, p);
        state_.project.ProjectTable[1].Selected = true;  // selection does not matter
        state_.SlideIntervalMs = 250;  // long enough for the next photo to be decoded while one is shown
        bool listClickDuringShow = true;
        connect(view_, &Toonfotogroot::photoShown, this, [&] { listClickDuringShow = state_.ListClickEnabled; });

        view_->runSlideShow();

        QCOMPARE(shown_.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const Shown& s = shown_[i];
            QCOMPARE(s.path, paths[i]);
            const QSize fit = fitLargeView(sizes[i], screen);
            QCOMPARE(s.inner, fit);
            QCOMPARE(s.picture, fit);
            QCOMPARE(s.decoded, fit);  // decoded at the size shown, not in full
            QCOMPARE(s.offset, QPoint((700 - fit.width()) / 2, (500 - fit.height()) / 2));
            QVERIFY(s.timerRunning);
        }
        QVERIFY(!listClickDuringShow);
        QVERIFY(state_.ListClickEnabled);
        QVERIFY(!state_.SlideShowActive);
        QVERIFY(!view_->isVisible());
    }

    // Escape during the second of five photos: it stays until its interval is over, then the show ends.
    void escapeEndsTheShowAfterTheCurrentPhoto() {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 5; ++i) paths << writeJpeg(dir, QString("e%1.jpg").arg(i), QSize(60 + i, 40));
        for (const QString& p : paths) addEntry(state_, p);
        state_.SlideIntervalMs = 150;
        bool stillShownAfterEscape = false;
        connect(view_, &Toonfotogroot::photoShown, this, [&](const QString& path) {
            if (path != paths[1]) return;
            QTimer::singleShot(10, view_, [&] {
                QTest::keyClick(view_, Qt::Key_Escape);
                QTest::keyClick(view_, Qt::Key_Return);  // other keys change nothing
                stillShownAfterEscape = view_->isVisible() && view_->findChild<QTimer*>("diatimer")->isActive();
            });
        });

        view_->runSlideShow();

        QCOMPARE(shown_.size(), 2);
        QCOMPARE(shown_[1].path, paths[1]);
        QVERIFY(stillShownAfterEscape);
        QVERIFY(state_.SlideShowStop);
        QVERIFY(state_.ListClickEnabled);
    }

    // Closing the window ends the show at once, in the middle of the photo's interval.
    void closingEndsTheShowAtOnce() {
        QTemporaryDir dir;
        QStringList paths;
        for (int i = 0; i < 3; ++i) paths << writeJpeg(dir, QString("c%1.jpg").arg(i), QSize(50, 50));
        for (const QString& p : paths) addEntry(state_, p);
        state_.SlideIntervalMs = 60 * 60 * 1000;  // the show would hang here if closing did not end it
        connect(view_, &Toonfotogroot::photoShown, this, [&](const QString& path) {
            if (path == paths[1]) QTimer::singleShot(0, view_, [&] { view_->close(); });
            else if (path == paths[0]) QTimer::singleShot(0, view_, [&] { view_->hide(); });  // as the timer does
        });

        view_->runSlideShow();

        QCOMPARE(shown_.size(), 2);
        QVERIFY(!view_->findChild<QTimer*>("diatimer")->isActive());
        QVERIFY(state_.ListClickEnabled);
        QVERIFY(!state_.SlideShowActive);
    }

    void emptyProjectShowsNothing() {
        view_->runSlideShow();
        QVERIFY(shown_.isEmpty());
        QVERIFY(state_.ListClickEnabled);
        QVERIFY(!state_.SlideShowActive);
    }

    // Photos that cannot be shown are skipped; the show goes on with the next one and never hangs.
    void unloadablePhotosAreSkipped() {
        QTemporaryDir dir;
        const QString first = writeJpeg(dir, "first.jpg", QSize(30, 20));
        const QString last = writeJpeg(dir, "last.jpg", QSize(20, 30));
        const QString text = dir.filePath("text.jpg");
        const QString empty = dir.filePath("empty.jpg");
        const QString cut = dir.filePath("cut.jpg");
        {
            QFile f(text);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture at all\n");
        }
        {
            QFile f(empty);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        {
            QFile src(first);
            QVERIFY(src.open(QIODevice::ReadOnly));
            QFile f(cut);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(src.read(20));  // ends inside the header
        }
        for (const QString& p : {first, dir.filePath("gone.jpg"), text, empty, cut, QString(), last})
            addEntry(state_, p);
        state_.SlideIntervalMs = 20;

        view_->runSlideShow();

        QCOMPARE(shown_.size(), 2);
        QCOMPARE(shown_[0].path, first);
        QCOMPARE(shown_[1].path, last);
        QVERIFY(state_.ListClickEnabled);

        shown_.clear();
        view_->showLargeView(dir.filePath("gone.jpg"));
        view_->showLargeView(text);
        QVERIFY(shown_.isEmpty());
    }

    // The single large view has no timer: it stays, whatever interval is set, until Escape closes it.
    void largeViewStaysUntilEscape() {
        QTemporaryDir dir;
        const QString path = writeJpeg(dir, "one.jpg", QSize(300, 200));
        state_.SlideIntervalMs = 10;
        state_.ListClickEnabled = true;
        bool visibleLater = false;
        bool closedByEscape = false;
        connect(view_, &Toonfotogroot::photoShown, this, [&] {
            QTimer::singleShot(100, view_, [&] {
                visibleLater = view_->isVisible();
                QTest::keyClick(view_, Qt::Key_Escape);
                closedByEscape = view_->isHidden();
                view_->close();
            });
        });

        view_->showLargeView(path);

        QCOMPARE(shown_.size(), 1);
        QCOMPARE(shown_[0].inner, QSize(300, 200));
        QVERIFY(!shown_[0].timerRunning);
        QVERIFY(visibleLater);
        QVERIFY(closedByEscape);
        QVERIFY(state_.ListClickEnabled);
        QVERIFY(!state_.SlideShowActive);
    }

    // The Exif orientation turns the picture before it is measured and shown.
    void exifOrientationIsApplied() {
        QTemporaryDir dir;
        const QString path = writeJpeg(dir, "turned.jpg", QSize(40, 20));
        addOrientation(path, 6);  // turned a quarter clockwise
        const Toonfotogroot::Picture picture = view_->loadPicture(path);
        QCOMPARE(picture.natural, QSize(20, 40));
        QCOMPARE(picture.image.size(), QSize(20, 40));
    }

    // The same show started from the main window's menu: every entry is shown, and afterwards a click
    // on a project line loads that entry again.
    void slideShowFromTheMainWindow() {
        QTemporaryDir photos, programFolder, config;
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) writeJpeg(photos, name, QSize(64, 48));
        kavelora::Declararties state;
        state.ProgramFolder = QFile::encodeName(programFolder.path()).toStdString();
        hoofdscherm window(state);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setFileFolder(photos.path());
        QTest::mouseClick(window.findChild<QPushButton*>("allesselecteren"), Qt::LeftButton);
        QTest::mouseClick(window.findChild<QPushButton*>("Toevoegen"), Qt::LeftButton);
        QCOMPARE(state.project.EntryCount(), 3);

        state.SlideIntervalMs = 30;
        LargeViewWatch watch;
        qApp->installEventFilter(&watch);
        window.findChild<QAction*>("Diashow")->trigger();
        qApp->removeEventFilter(&watch);
        QCOMPARE(watch.shown, 3);
        QVERIFY(state.ListClickEnabled);

        auto* list = window.findChild<QListView*>("sortlijst");
        const QPoint second = list->visualRect(list->model()->index(1, 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
        QCOMPARE(window.findChild<QLabel*>("bestnaaml")->text(),
                 QString::fromStdString(state.project.ProjectTable[1].ProjectPath));
        qunsetenv("XDG_CONFIG_HOME");
    }

private:
    kavelora::Declararties state_;
    QWidget* main_ = nullptr;
    Toonfotogroot* view_ = nullptr;
    QList<Shown> shown_;
};

QTEST_MAIN(LargeViewTest)
#include "largeview_test.moc"

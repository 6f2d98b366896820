// Thumbnails in the window, used as a user would: View > "Thumbnails" turns the file list into a grid
// whose cells fill with the real pictures, the grid is selected, opened and added from like the list,
// the choice survives a restart, the project's lines carry thumbnails, and a large folder asks only for
// what is on screen and drops the requests of a folder left behind.
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalSpy>
#include <filesystem>

#include "core/thumbnail_cache.h"
#include "tests/support/jpeg_builder.h"
#include "tests/ui/window_fixture.h"
#include "ui/filegrid.h"
#include "ui/filepanel.h"
#include "ui/folderbrowser.h"
#include "ui/thumbnailloader.h"

using namespace kavelora::test;
using kavelora::Declararties;

namespace {

// The placeholder's fill: a cell or a line still showing it has no picture yet.
const QColor Placeholder(222, 222, 222);

// The colour at the middle of rect in what widget shows.
QColor shownAt(QWidget* widget, const QRect& rect) { return widget->grab(rect).toImage().pixelColor(rect.width() / 2, rect.height() / 2); }

}  // namespace

class ThumbnailsWindowTest : public WindowFixture {
    Q_OBJECT

    std::string samples;

    int rowOf(const char* name) {
        for (int r = 0; r < files()->count(); ++r)
            if (files()->item(r)->text() == name) return r;
        return -1;
    }
    ThumbnailLoader* gridLoader() { return w->findChild<FilePanel*>()->fileGrid()->loader(); }
    bool isGrid() { return files()->flow() == QListView::LeftToRight && files()->isWrapping(); }
    // The middle of a cell's picture box: the top part of the cell, above its name.
    QPoint pictureOf(int row) {
        const QRect cell = files()->visualRect(files()->model()->index(row, 0));
        return {cell.center().x(), cell.top() + cell.height() * 2 / 5};
    }

private slots:
    void initTestCase() { useOwnConfigFolder(); }
    void init() {
        samples = samplesDir();
        openWindow();
    }
    void cleanup() { closeWindow(); }

    // The grid from the View menu: the camera files' cells show their pictures, taken through the
    // desktop's cache, and a file that cannot be decoded gets the crossed placeholder, not a wait.
    void gridFromTheViewMenuFillsWithPictures() {
        if (samples.empty()) QSKIP("camera samples not found");
        QVERIFY(!action("thumbnails")->isChecked());
        QVERIFY(!isGrid());
        typeFolder(QString::fromStdString(samples));
        QVERIFY(files()->count() > 10);
        action("thumbnails")->trigger();
        QVERIFY(action("thumbnails")->isChecked());
        QVERIFY(isGrid());
        // Cells side by side: the second file to the right of the first.
        QVERIFY(files()->visualRect(files()->model()->index(1, 0)).left() >
                files()->visualRect(files()->model()->index(0, 0)).right());

        const int canon = rowOf("Canon_40D.jpg");
        QVERIFY(canon >= 0);
        files()->scrollToItem(files()->item(canon));
        const QString path = QString::fromStdString(samples + "/Canon_40D.jpg");
        QTRY_VERIFY_WITH_TIMEOUT(gridLoader()->state(path) == ThumbnailLoader::State::Shown, 20000);
        QTRY_VERIFY(shownAt(files()->viewport(), QRect(pictureOf(canon) - QPoint(4, 4), QSize(9, 9))) != Placeholder);
        const auto plan = kavelora::planThumbnail(QFile::encodeName(path).toStdString(), kavelora::ThumbnailSize::Normal,
                                                  kavelora::thumbnailCacheFolder());
        QVERIFY(plan && plan->fresh);

        // Back to the list: one file under the other, nothing more asked for.
        action("thumbnails")->trigger();
        QVERIFY(!isGrid());
        QCOMPARE(gridLoader()->waiting(), 0);
        QVERIFY(files()->visualRect(files()->model()->index(1, 0)).top() >
                files()->visualRect(files()->model()->index(0, 0)).top());
    }

    // Whatever the list does, the grid does: click and Ctrl+click select, the arrow keys move, Enter
    // and a double-click open the photo, "<<< Add" adds the selected files; each added line then
    // carries the photo's thumbnail.
    void gridSelectsOpensAndAddsAndTheProjectLinesCarryThumbnails() {
        if (samples.empty()) QSKIP("camera samples not found");
        typeFolder(QString::fromStdString(samples));
        action("thumbnails")->trigger();
        QVERIFY(isGrid());
        const int first = rowOf("Canon_40D.jpg");
        const int second = rowOf("Nikon_D70.jpg");
        QVERIFY(first >= 0 && second >= 0);
        files()->scrollToItem(files()->item(first));
        QTest::mouseClick(files()->viewport(), Qt::LeftButton, Qt::NoModifier, pictureOf(first));
        files()->scrollToItem(files()->item(second));
        QTest::mouseClick(files()->viewport(), Qt::LeftButton, Qt::ControlModifier, pictureOf(second));
        QCOMPARE(files()->selectedItems().size(), 2);

        // The arrow to the right moves to the next cell in the same line; Enter opens it.
        files()->setFocus();
        files()->setCurrentRow(first, QItemSelectionModel::NoUpdate);
        QTest::keyClick(files(), Qt::Key_Right, Qt::ControlModifier);  // moves without changing the selection
        QCOMPARE(files()->currentRow(), first + 1);
        QTest::keyClick(files(), Qt::Key_Return);
        QVERIFY(QString::fromStdString(s->Shown.path).endsWith(files()->item(first + 1)->text()));
        files()->scrollToItem(files()->item(first));
        QTest::mouseClick(files()->viewport(), Qt::LeftButton, Qt::NoModifier, pictureOf(first));
        QTest::mouseDClick(files()->viewport(), Qt::LeftButton, Qt::NoModifier, pictureOf(first));
        QVERIFY(QString::fromStdString(s->Shown.path).endsWith("Canon_40D.jpg"));

        files()->clearSelection();
        files()->item(first)->setSelected(true);
        files()->item(second)->setSelected(true);
        click("Toevoegen");
        QCOMPARE(s->project.EntryCount(), 2);
        QVERIFY(s->project.ProjectTable[0].ProjectPath.ends_with("Canon_40D.jpg"));
        QVERIFY(s->project.ProjectTable[1].ProjectPath.ends_with("Nikon_D70.jpg"));

        // Each line shows its picture once it has come; until then the placeholder.
        for (int row = 0; row < 2; ++row) {
            const QModelIndex line = list()->model()->index(row, 0);
            QTRY_VERIFY_WITH_TIMEOUT(!line.data(Qt::DecorationRole).value<QPixmap>().isNull() &&
                                         line.data(Qt::DecorationRole).value<QPixmap>().toImage().pixelColor(16, 11) != Placeholder,
                                     20000);
            const QRect shown = list()->visualRect(line);
            QTRY_VERIFY(shownAt(list()->viewport(), QRect(shown.left() + 12, shown.top() + shown.height() / 2 - 4, 9, 9)) != Placeholder);
        }
    }

    // The choice is kept in the options file and the next start shows the grid again; turned off, the
    // list again.
    void gridRememberedAcrossRestarts() {
        action("thumbnails")->trigger();
        QVERIFY(readBytes(programDir->file("Kavelora-options.ini")).find("THUMBNAILS=TRUE\r\n") != std::string::npos);
        reopenWindow();
        QVERIFY(action("thumbnails")->isChecked());
        QVERIFY(isGrid());
        action("thumbnails")->trigger();
        reopenWindow();
        QVERIFY(!action("thumbnails")->isChecked());
        QVERIFY(!isGrid());
    }

    // A folder of 600 photos: only the cells on screen and around them are asked for; scrolled to the
    // end, the last ones come (a file that is no picture gets the crossed box); another folder drops
    // the requests of the one left.
    void largeFolderAsksOnlyForWhatIsShown() {
        TempDir folder, other;
        // Pictures large enough that making a thumbnail takes a while, so requests are still waiting
        // when the folder is left: one photo under 600 names.
        QImage picture(1600, 1200, QImage::Format_RGB32);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        QVERIFY(picture.save(QString::fromStdString(folder.file("source.picture")), "jpeg", 95));
        for (int i = 0; i < 600; ++i)
            std::filesystem::create_hard_link(folder.file("source.picture"), folder.file(QString::asprintf("p%04d.jpg", i).toStdString()));
        const std::string photo = buildJpeg(ExifImage{}).bytes;
        writeBytes(folder.file("zz_broken.jpg"), "not a picture");
        for (int i = 0; i < 50; ++i) writeBytes(other.file(QString::asprintf("o%04d.jpg", i).toStdString()), photo);

        action("thumbnails")->trigger();
        QSignalSpy arrived(gridLoader(), &ThumbnailLoader::arrived);
        auto arrivedCount = [&] {
            int n = 0;
            for (const QList<QVariant>& batch : arrived) n += batch.at(0).toStringList().size();
            return n;
        };
        typeFolder(QString::fromStdString(folder.path()));
        QCOMPARE(files()->count(), 601);
        const QString firstPath = QString::fromStdString(folder.file("p0000.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(gridLoader()->state(firstPath) == ThumbnailLoader::State::Shown, 20000);
        QTRY_VERIFY(gridLoader()->waiting() == 0 && gridLoader()->busy() == 0);
        QVERIFY2(arrivedCount() < 200, qPrintable(QString::number(arrivedCount())));

        files()->scrollToBottom();
        const QString broken = QString::fromStdString(folder.file("zz_broken.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(gridLoader()->state(broken) == ThumbnailLoader::State::Failed, 20000);
        QVERIFY(gridLoader()->state(QString::fromStdString(folder.file("p0300.jpg"))) == ThumbnailLoader::State::Waiting);
        QTRY_VERIFY(shownAt(files()->viewport(), QRect(pictureOf(files()->count() - 2) - QPoint(4, 4), QSize(9, 9))) != Placeholder);

        // Scrolled back to the middle and, while its thumbnails are being made, to another folder: of
        // the first, only what was already being made still comes.
        files()->scrollToItem(files()->item(300));
        QTRY_VERIFY(gridLoader()->waiting() > 0);
        auto shownOfFirst = [&] {
            int n = 0;
            for (int i = 0; i < 600; ++i)
                if (gridLoader()->state(QString::fromStdString(folder.file(QString::asprintf("p%04d.jpg", i).toStdString()))) ==
                    ThumbnailLoader::State::Shown)
                    ++n;
            return n;
        };
        const int beforeLeaving = shownOfFirst() + gridLoader()->busy();
        w->setFileFolder(QString::fromStdString(other.path()));
        waitForFileList();
        QCOMPARE(files()->count(), 50);
        QTRY_VERIFY_WITH_TIMEOUT(gridLoader()->state(QString::fromStdString(other.file("o0000.jpg"))) ==
                                     ThumbnailLoader::State::Shown, 20000);
        QTRY_VERIFY(gridLoader()->waiting() == 0 && gridLoader()->busy() == 0);
        QVERIFY(shownOfFirst() <= beforeLeaving);
    }
};

QTEST_MAIN(ThumbnailsWindowTest)
#include "thumbnails_window_test.moc"

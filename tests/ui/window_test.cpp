// The main window as a user meets it, driven with real key and mouse events: its keyboard, the change
// dialog backed out of, whole texts, pictures, accessible names. CTest runs it offscreen and again under
// Xvfb with the openbox window manager (run_under_wm.sh), where frames and font widths are real; the
// cases that only a window manager can judge skip offscreen.
#include <cstdlib>
#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHelpEvent>
#include <QImageWriter>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

#include "session/declararties.h"
#include "tests/support/jpeg_builder.h"
#include "tests/support/testutil.h"
#include "tests/ui/modal_helpers.h"
#include "tests/ui/window_fixture.h"
#include "ui/folderbrowser.h"
#include "ui/changedate.h"
#include "ui/commentaarinvoer.h"
#include "ui/fittedtext.h"
#include "ui/helpform.h"
#include "ui/hoofdscherm.h"
#include "ui/overscherm.h"
#include "ui/projectpanel.h"
#include "ui/setselector.h"
#include "ui/taalselect.h"
#include "ui/toonfotogroot.h"

using kavelora::Declararties;
using namespace kavelora::test;

namespace {

bool underWindowManager() { return QGuiApplication::platformName() == "xcb"; }

// A photo of the given pixel size with the builder's Exif block: the builder's segments up to the end
// of its Exif segment, then a JPEG Qt encodes, less its start marker.
std::string photoBytes(QSize size) {
    ExifImage exif;
    exif.picture = false;
    const BuiltJpeg built = buildJpeg(exif);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpeg").write(picture);
    return built.bytes.substr(0, built.exifEnd) + encoded.mid(2).toStdString();
}

using Layout = std::map<QString, QRect>;

}  // namespace

class WindowTest : public WindowFixture {
    Q_OBJECT

private:
    std::unique_ptr<TempDir> photos;

    bool frameKnown() const { return w->frameGeometry().size() != w->geometry().size(); }

    // Shortcuts reach the active window only; a closed modal dialog does not always hand activation back.
    void activate() {
        w->activateWindow();
        QApplication::setActiveWindow(w.get());
        QTRY_VERIFY(w->isActiveWindow());
    }

    Layout layout() {
        Layout places;
        for (QWidget* c : w->centralWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            places[c->objectName()] = c->geometry();
        return places;
    }
    void openFileWithEnter(int row) {
        files()->setFocus();
        files()->setCurrentRow(row);
        QTest::keyClick(files(), Qt::Key_Return);
    }
    void useLanguageFile(const char* name) {
        const std::string source = std::string(KAVELORA_SOURCE_DIR) + "/data/" + name;
        writeBytes(programDir->file(name), readBytes(source));
        s->LanguageName = name;
        w->applyLanguage();
    }

private slots:
    void initTestCase() { useOwnConfigFolder(); }
    void init() {
        photos = std::make_unique<TempDir>();
        openWindow();
        if (underWindowManager()) QTRY_VERIFY(frameKnown());
    }
    void cleanup() {
        closeWindow();
        photos.reset();
    }

    // ---- Under a window manager --------------------------------------------------------------------

    // At start the whole window, frame included, is on the screen.
    void startsWholeOnTheScreen() {
        if (!underWindowManager()) QSKIP("needs a window manager's frame");
        const QRect room = w->screen()->availableGeometry();
        QTRY_VERIFY2(room.contains(w->frameGeometry()),
                     qPrintable(QString("frame %1,%2 %3x%4 on %5x%6").arg(w->frameGeometry().x()).arg(w->frameGeometry().y())
                                    .arg(w->frameGeometry().width()).arg(w->frameGeometry().height())
                                    .arg(room.width()).arg(room.height())));
    }

    // Maximised, the footer and the right-hand panels lie inside the window; restored to the same
    // size, the layout is the one the window started with.
    void maximiseAndRestoreKeepTheLayout() {
        if (w->screen()->availableGeometry().width() < w->minimumWidth() || w->screen()->availableGeometry().height() < w->minimumHeight())
            QSKIP("the screen is smaller than the window's least size");
        QTest::qWait(300);  // the start-up placing has run
        const Layout atStart = layout();
        const QSize normal = w->size();
        w->showMaximized();
        QTRY_VERIFY(w->isMaximized() && w->size() != normal);
        QTest::qWait(100);
        const QWidget* inside = w->centralWidget();
        const QRect footer = child<QWidget>("bodeml")->geometry();
        QVERIFY(footer.bottom() < inside->height());
        QVERIFY(footer.top() > child<QWidget>("Shape3")->geometry().top());
        const QPoint footerEnd = inside->mapToGlobal(footer.bottomRight());
        // A scaled screen may round the maximised window a pixel past its edge.
        QVERIFY2(w->screen()->geometry().adjusted(0, 0, 1, 1).contains(footerEnd),
                 qPrintable(QString("footer ends at %1,%2; inside %3x%4 at %5,%6").arg(footerEnd.x()).arg(footerEnd.y())
                                .arg(inside->width()).arg(inside->height()).arg(inside->mapToGlobal(QPoint()).x())
                                .arg(inside->mapToGlobal(QPoint()).y())));
        QCOMPARE(child<QWidget>("Shape2")->geometry().right() + 1, inside->width());
        w->showNormal();
        QTRY_VERIFY(!w->isMaximized() && w->size() == normal);
        QTest::qWait(100);
        QCOMPARE(layout(), atStart);
    }

    // Every dialog opens with its frame centred over the main window's, the first time included.
    void dialogsOpenCentred_data() {
        QTest::addColumn<QString>("kind");
        for (const char* kind : {"changedate", "Setselector", "Taalselect", "commentaarinvoer", "Helpform", "overscherm"})
            QTest::newRow(kind) << QString(kind);
    }
    void dialogsOpenCentred() {
        QFETCH(QString, kind);
        s->ChangeTarget = kavelora::ChangeFile;
        s->ChangeBase = "2009:07:15 10:20:30";
        QDialog* dialog = nullptr;
        if (kind == "changedate") dialog = new changedate(*s, w.get());
        else if (kind == "Setselector") dialog = new Setselector(*s, w.get());
        else if (kind == "Taalselect") dialog = new Taalselect(*s, w.get());
        else if (kind == "commentaarinvoer") dialog = new commentaarinvoer(*s, w.get());
        else if (kind == "Helpform") dialog = new Helpform(*s, w.get());
        else dialog = new overscherm(*s, w.get());
        std::unique_ptr<QDialog> owner(dialog);
        for (int showing = 1; showing <= 2; ++showing) {
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog));
            const QPoint mainCentre = w->frameGeometry().center();
            // Now and then Qt never learns a dialog's frame extents from the window manager and reports a
            // frame smaller than the dialog itself; then the client area is judged, allowing for the title
            // bar the frame would add above it.
            const auto centred = [&] {
                const QRect frame = dialog->frameGeometry();
                if (frame.width() >= dialog->width() && frame.height() >= dialog->height())
                    return (frame.center() - mainCentre).manhattanLength() <= 2;
                const QPoint off = dialog->geometry().center() - mainCentre;
                const int titleBar = w->frameGeometry().height() - w->geometry().height();
                return std::abs(off.x()) <= 2 && std::abs(off.y()) <= titleBar + 2;
            };
            // A loaded machine's window manager may take a while to frame the dialog.
            QTRY_VERIFY2_WITH_TIMEOUT(centred(),
                         qPrintable(QString("showing %1: frame %6x%7, centre %2,%3, main %4,%5").arg(showing)
                                        .arg(dialog->frameGeometry().center().x()).arg(dialog->frameGeometry().center().y())
                                        .arg(mainCentre.x()).arg(mainCentre.y()).arg(dialog->frameGeometry().width()).arg(dialog->frameGeometry().height())),
                                      10000);
            dialog->hide();
        }
    }

    // With real font widths, every caption of the shipped languages fits its control.
    void shippedCaptionsFit_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("English") << QString();
        const QDir data(KAVELORA_SOURCE_DIR "/data");
        for (const QString& name : data.entryList({"Kavelora??.lng"}, QDir::Files, QDir::Name))
            QTest::newRow(qPrintable(name)) << name;
    }
    void shippedCaptionsFit() {
        if (!underWindowManager()) QSKIP("offscreen font widths are not the screen's");
        QFETCH(QString, file);
        if (!file.isEmpty()) useLanguageFile(file.toLatin1());
        QStringList cut;
        for (auto* label : w->findChildren<ElidedLabel*>())
            if (label->isVisible() && label->isElided()) cut << label->objectName() + ": " + label->text();
        for (auto* button : w->findChildren<ElidedPushButton*>())
            if (button->isVisible() && button->isElided()) cut << button->objectName() + ": " + button->text();
        changedate dialog(*s, w.get());
        s->ChangeTarget = kavelora::ChangeFile;
        s->ChangeBase = "2009:07:15 10:20:30";
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (auto* box : dialog.findChildren<ElidedCheckBox*>())
            if (box->isElided()) cut << box->objectName() + ": " + box->text();
        for (auto* button : dialog.findChildren<ElidedPushButton*>())
            if (button->isElided()) cut << button->objectName() + ": " + button->text();
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join("; ")));
    }

    // ---- Offscreen and under a window manager ------------------------------------------------------

    // A long path keeps the file name in view; the whole text shows in a tool tip.
    void longTextsElideWithATip() {
        std::string deep = photos->path();
        for (int i = 0; i < 8; ++i) deep += "/a-rather-long-folder-name-" + std::to_string(i);
        std::filesystem::create_directories(deep);
        writeBytes(deep + "/holiday-photo.jpg", buildJpeg().bytes);
        typeFolder(deep);
        openFileWithEnter(0);
        auto* path = child<ElidedLabel>("bestnaaml");
        QCOMPARE(path->text(), QString::fromStdString(deep + "/holiday-photo.jpg"));
        QVERIFY(path->isElided());
        QVERIFY(path->shownText().endsWith("holiday-photo.jpg"));
        QVERIFY(path->shownText().contains(QChar(0x2026)));
        QHelpEvent tip(QEvent::ToolTip, path->rect().center(), path->mapToGlobal(path->rect().center()));
        QApplication::sendEvent(path, &tip);
        QTRY_COMPARE(QToolTip::text(), path->text());
        // A short text is shown whole and has no tip of its own.
        auto* model = child<ElidedLabel>("modell");
        QVERIFY(!model->isElided());
    }

    // The preview keeps a portrait photo's proportions and is decoded at device pixels.
    void previewKeepsProportionsAtDevicePixels() {
        writeBytes(photos->file("portrait.jpg"), photoBytes(QSize(300, 600)));
        typeFolder(photos->path());
        openFileWithEnter(0);
        auto* preview = child<QLabel>("Image1");
        const QPixmap shown = preview->pixmap();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.devicePixelRatio(), preview->devicePixelRatioF());
        const QSizeF logical = shown.deviceIndependentSize();
        QVERIFY2(qAbs(logical.width() / logical.height() - 0.5) < 0.02,
                 qPrintable(QString("%1x%2").arg(logical.width()).arg(logical.height())));
        QVERIFY(qAbs(logical.height() - preview->height()) <= 1);
        QVERIFY(qRound(logical.height() * shown.devicePixelRatio()) == shown.height());
    }

    // A click on the start picture shows it large; Escape closes the large view.
    void startPictureShowsLargeEscapeCloses() {
        bool shownLarge = false, closed = false;
        whenShown<Toonfotogroot>([&](Toonfotogroot* view) {
            shownLarge = view->width() > child<QLabel>("Image1")->width();
            QTest::keyClick(view, Qt::Key_Escape);
            closed = view->isHidden();
            if (!closed) view->close();
        });
        QTest::mouseClick(child<QLabel>("Image1"), Qt::LeftButton);
        QVERIFY(shownLarge);
        QVERIFY(closed);
    }

    // Backing out of the change dialog, by Escape or its close control, changes neither the photo on
    // screen nor a project line.
    void backingOutOfTheChangeDialog() {
        writeBytes(photos->file("a.jpg"), buildJpeg().bytes);
        typeFolder(photos->path());
        openFileWithEnter(0);
        const QString before = child<QLabel>("datorgl")->text();
        whenShown<changedate>([](changedate* d) {
            QTest::mouseClick(d->findChild<QToolButton*>("uurup"), Qt::LeftButton);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        QTest::mouseClick(child<QToolButton>("editdatorg"), Qt::LeftButton);
        QCOMPARE(child<QLabel>("datorgl")->text(), before);
        QVERIFY(!child<QPushButton>("savefotobutton")->isEnabled());

        // A project line.
        files()->selectAll();
        QTest::mouseClick(child<QPushButton>("Toevoegen"), Qt::LeftButton);
        QCOMPARE(s->project.EntryCount(), 1);
        const std::string line = s->project.ProjectTable[0].ProjectLine;
        const std::string mask = s->project.ProjectTable[0].ProjectShift;
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(list()->model()->index(0, 0)).center());
        whenShown<changedate>([](changedate* d) {
            QTest::mouseClick(d->findChild<QToolButton*>("dagup"), Qt::LeftButton);
            d->close();
        });
        QTest::mouseClick(child<QToolButton>("editdatorg"), Qt::LeftButton);
        QCOMPARE(s->project.ProjectTable[0].ProjectLine, line);
        QCOMPARE(s->project.ProjectTable[0].ProjectShift, mask);
    }

    // Alt and a letter open the menus; the usual shortcuts work.
    void menusAndShortcuts() {
        QMenu* file = child<QMenu>("Bestand");
        activate();
        QTest::keyClick(w.get(), Qt::Key_F, Qt::AltModifier);
        QTRY_VERIFY(file->isVisible());
        QTest::keyClick(file, Qt::Key_Escape);
        QTRY_VERIFY(!file->isVisible());

        // Ctrl+S saves under the typed name with ".kvo" added.
        whenShown<QFileDialog>([this](QFileDialog* d) {
            d->setDirectory(QString::fromStdString(photos->path()));
            auto* name = d->findChild<QLineEdit*>("fileNameEdit");
            name->clear();
            QTest::keyClicks(name, "trip");
            QTest::keyClick(name, Qt::Key_Return);
            if (d->isVisible()) d->reject();
        });
        activate();
        QTest::keyClick(w.get(), Qt::Key_S, Qt::ControlModifier);
        QVERIFY(exists(photos->file("trip.kvo")));
        QVERIFY(!exists(photos->file("trip")));

        // Ctrl+O opens the load dialog, F1 the help.
        bool loadShown = false, helpShown = false;
        whenShown<QFileDialog>([&](QFileDialog* d) { loadShown = d->acceptMode() == QFileDialog::AcceptOpen; d->reject(); });
        activate();
        QTest::keyClick(w.get(), Qt::Key_O, Qt::ControlModifier);
        QVERIFY(loadShown);
        whenShown<Helpform>([&](Helpform* d) { helpShown = true; d->close(); });
        activate();
        QTest::keyClick(w.get(), Qt::Key_F1);
        QVERIFY(helpShown);

        // Delete on the project list removes the selected lines; in a text box it removes a character.
        writeBytes(photos->file("a.jpg"), buildJpeg().bytes);
        writeBytes(photos->file("b.jpg"), buildJpeg().bytes);
        typeFolder(photos->path());
        files()->selectAll();
        QTest::mouseClick(child<QPushButton>("Toevoegen"), Qt::LeftButton);
        QCOMPARE(s->project.EntryCount(), 2);
        auto* name = child<QLineEdit>("tNaamexport");
        name->setText("xy");
        name->setFocus();
        name->setCursorPosition(0);
        QTest::keyClick(name, Qt::Key_Delete);
        QCOMPARE(name->text(), QString("y"));
        QCOMPARE(s->project.EntryCount(), 2);
        activate();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualRect(list()->model()->index(1, 0)).center());
        QVERIFY(list()->hasFocus());
        QTest::keyClick(list(), Qt::Key_Delete);
        QCOMPARE(s->project.EntryCount(), 1);
    }

    // Tab walks the panels from left to right, each from top to bottom; a folder browser's button comes
    // right after its text box.
    void tabOrderFollowsThePanels() {
        writeBytes(photos->file("a.jpg"), buildJpeg().bytes);
        typeFolder(photos->path());
        openFileWithEnter(0);  // enables the date buttons
        activate();  // focus moves only in the active window
        child<QWidget>("editdatorg")->setFocus();
        QStringList visited;
        for (int i = 0; i < 24; ++i) {
            QWidget* at = QApplication::focusWidget();
            QWidget* named = at;
            while (named && named->objectName().isEmpty()) named = named->parentWidget();
            QString name = named ? named->objectName() : QString("?");
            if (at && at->parentWidget() && at->parentWidget()->objectName().startsWith("FolderBrowser"))
                name = at->parentWidget()->objectName() + (at->inherits("QLineEdit") ? "" : ".button");
            if (visited.isEmpty() || visited.last() != name) visited << name;
            QTest::keyClick(at ? at : w.get(), Qt::Key_Tab);
        }
        const QStringList expected{"editdatorg", "editdatdig", "sortlijst", "omhoog", "deletefoto", "omlaag",
                                   "Datumsort", "ZetSetmasker", "selectall", "setselect", "alignsets", "deselect",
                                   "FolderBrowser1", "FolderBrowser1.button", "File1", "Toevoegen",
                                   "allesselecteren", "setselectie", "tNaamexport", "FolderBrowser2",
                                   "FolderBrowser2.button", "bExport"};
        QCOMPARE(visited.mid(0, expected.size()), expected);
    }

    // The keyboard starts in the file panel's folder box; Tab reaches its folder button, and Space there
    // opens the folder picker, whose choice is listed.
    void keyboardStartsInTheFolderBox() {
        writeBytes(photos->file("a.jpg"), buildJpeg().bytes);
        activate();
        auto* browser = child<FolderBrowser>("FolderBrowser1");
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(browser->txtFolder()));
        QString pickerTitle;
        browser->setPicker([&](QWidget*, const QString& title, const QString&) {
            pickerTitle = title;
            return QString::fromStdString(photos->path());
        });
        QTest::keyClick(browser->txtFolder(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(browser->cmdBrowse()));
        QTest::keyClick(browser->cmdBrowse(), Qt::Key_Space);
        QCOMPARE(pickerTitle, QString("Select Folder"));
        QCOMPARE(browser->Text(), QString::fromStdString(photos->path()));
        QTRY_COMPARE(files()->count(), 1);
    }

    // A screen reader reads each value line as its caption and its value, as shown now: after another
    // photo, and in another language.
    void valueLinesReadWithTheirCaptions() {
        auto nameOf = [this](const char* control) {
            return QAccessible::queryAccessibleInterface(child<QWidget>(control))->text(QAccessible::Name);
        };
        QCOMPARE(nameOf("fabricantl"), QString("Manufacturer"));  // no photo yet: the caption alone
        ExifImage canon;
        canon.original = "2008:05:30 15:56:01";
        writeBytes(photos->file("a.jpg"), buildJpeg(canon).bytes);
        ExifImage nikon;
        nikon.make = "NIKON CORPORATION";
        nikon.model.reset();
        writeBytes(photos->file("b.jpg"), buildJpeg(nikon).bytes);
        typeFolder(photos->path());
        openFileWithEnter(0);
        QCOMPARE(nameOf("fabricantl"), QString("Manufacturer: Canon"));
        QCOMPARE(nameOf("modell"), QString("Model: Canon EOS 40D"));
        QCOMPARE(nameOf("datorgl"), QString("Date original: 2008:05:30 15:56:01"));
        openFileWithEnter(1);
        QCOMPARE(nameOf("fabricantl"), QString("Manufacturer: NIKON CORPORATION"));
        QCOMPARE(nameOf("modell"), QString("Model: not available"));
        QCOMPARE(nameOf("datorgl"), QString("Date original: 2009:07:15 10:20:30"));
        useLanguageFile("KaveloraNL.lng");
        QCOMPARE(nameOf("fabricantl"), QString("Fabrikant: NIKON CORPORATION"));
    }

    // What the user cannot see is not in the accessibility tree: the hidden template button, the hidden
    // remark button, a control placed outside the window's inside.
    void hiddenControlsAreNotInTheTree() {
        // Each child as the tree lists it, and "?" where a child does not know its own place.
        auto children = [](QWidget* container) {
            QStringList names;
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(container);
            for (int i = 0; i < face->childCount(); ++i) {
                QAccessibleInterface* c = face->child(i);
                names << (c && face->indexOfChild(c) == i ? c->object()->objectName() : QString("?"));
            }
            return names;
        };
        QStringList listed = children(w->centralWidget());
        QVERIFY(!listed.contains("?"));
        QVERIFY(listed.contains("savefotobutton"));
        QVERIFY(listed.contains("editdatorg"));
        QVERIFY(!listed.contains("Command1"));
        QVERIFY(!listed.contains("editomschr"));
        auto* moved = child<QWidget>("bExport");
        moved->move(-moved->width() - 10, moved->y());
        listed = children(w->centralWidget());
        QVERIFY(!listed.contains("bExport"));
        QVERIFY(listed.contains("Label9"));
    }

    // Every control has a name for screen readers, and it follows the language.
    void accessibleNamesFollowTheLanguage() {
        auto nameOf = [](QWidget* c) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c);
            return face ? face->text(QAccessible::Name) : QString();
        };
        QStringList unnamed;
        for (QWidget* c : w->centralWidget()->findChildren<QWidget*>()) {
            if (c->isHidden() || c->objectName().startsWith("qt_") || c->parentWidget()->inherits("QAbstractScrollArea"))
                continue;
            if (c->objectName().isEmpty() && !c->parentWidget()->inherits("FolderBrowser")) continue;  // Qt's own parts
            if (nameOf(c).trimmed().isEmpty()) unnamed << c->objectName() + " (" + c->metaObject()->className() + ")";
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        QCOMPARE(nameOf(list()), QString("Project list"));
        QCOMPARE(nameOf(child<QWidget>("deletefoto")), QString("Delete photo"));
        useLanguageFile("KaveloraNL.lng");
        QCOMPARE(nameOf(list()), QString("Projectlijst"));
        QCOMPARE(nameOf(child<QWidget>("deletefoto")), QString("Foto verwijderen"));
        QCOMPARE(nameOf(child<QWidget>("Datumsort")), QString("Sorteer op datum"));
    }

    // "Save project" stores under a name the load dialog's filter shows.
    void projectNamesEndInKvo_data() {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain name") << "/p/trip" << "/p/trip.kvo";
        QTest::newRow("already .kvo") << "/p/trip.kvo" << "/p/trip.kvo";
        QTest::newRow("upper case .KVO") << "/p/trip.KVO" << "/p/trip.KVO";
        QTest::newRow("another suffix") << "/p/trip.kvo.bak" << "/p/trip.kvo.bak.kvo";
        QTest::newRow("cancelled") << "" << "";
    }
    void projectNamesEndInKvo() {
        QFETCH(QString, chosen);
        QTEST(withProjectSuffix(chosen), "stored");
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"

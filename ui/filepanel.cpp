#include "ui/filepanel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>

#include "core/fileio.h"
#include "project/project_list.h"
#include "session/session.h"
#include "ui/filegrid.h"
#include "ui/filelisting.h"
#include "ui/folderbrowser.h"

using namespace kavelora;

namespace {

const QColor PanelGrey(224, 224, 224);

}  // namespace

// One folder listing on a thread of its own. The thread keeps the listing alive; the panel drops its
// hold when a newer listing takes over, and then only the cancel flag still matters.
struct FilePanel::Listing {
    std::string folder;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    std::atomic<std::size_t> found{0};
    std::vector<FileListName> names;  // written by the thread before done is set
};

FilePanel::FilePanel(Declararties& state, QWidget* surface) : Panel(state, surface) {
    addShape("Shape2", PanelGrey);
    addTitle("Label8", "Bestand selectie");
    FolderBrowser1_ = add("FolderBrowser1", new FolderBrowser(surface));
    File1_ = add("File1", new QListWidget(surface));
    File1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    File1_->setUniformItemSizes(true);
    File1_->installEventFilter(this);  // Enter opens the current file as a double-click does
    fileGrid_ = new FileGrid(File1_, [this](int row) {
        return QFile::decodeName(QByteArray::fromStdString(
            joinPath(fileFolder_, File1_->item(row)->data(Qt::UserRole).toByteArray().toStdString())));
    });
    QPushButton* toevoegen = addButton("Toevoegen", "<<< Toevoegen");
    QPushButton* allesselecteren = addButton("allesselecteren", "Selecteer alles");
    setselectie_ = add("setselectie", new QComboBox(surface));
    for (int n = 1; n <= 15; ++n) setselectie_->addItem(QString("SET %1").arg(n, 2, 10, QChar('0')));
    // "<<< Add" puts photos in SET 01 until another set is chosen, and the drop-down says so.
    setselectie_->setCurrentIndex(0);

    lister_ = [](const std::string& folder, const WorkControl& c) { return listFileNames(folder, c); };
    connect(FolderBrowser1_, &FolderBrowser::Change, this, [this] { setFileFolder(FolderBrowser1_->Text()); });
    // A click shows the photo (a double click too, once: its second press is no click). Clicks with
    // Ctrl or Shift only choose files to add.
    connect(File1_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        if (!(QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier))) openPhotoFromFileList(item);
    });
    connect(toevoegen, &QAbstractButton::clicked, this, &FilePanel::addFiles);
    connect(allesselecteren, &QAbstractButton::clicked, this, &FilePanel::selectAllFilesInList);
}

FilePanel::~FilePanel() {
    if (listing_) listing_->cancel = true;
    for (QThread* thread : listers_) {
        thread->wait();
        delete thread;
    }
}

void FilePanel::setLister(Lister lister) {
    lister_ = lister ? std::move(lister)
                     : [](const std::string& folder, const WorkControl& c) { return listFileNames(folder, c); };
}

QList<QWidget*> FilePanel::tabOrder() const {
    return {FolderBrowser1_, File1_, control("Toevoegen"), control("allesselecteren"), setselectie_};
}

QString FilePanel::folderText() const { return FolderBrowser1_->Text(); }

QStringList FilePanel::listedPaths() const {
    QStringList paths;
    paths.reserve(File1_->count());
    for (int row = 0; row < File1_->count(); ++row)
        paths << fromBytes(joinPath(fileFolder_, File1_->item(row)->data(Qt::UserRole).toByteArray().toStdString()));
    return paths;
}

void FilePanel::setThumbnailGrid(bool on) { fileGrid_->setOn(on); }

void FilePanel::applyLanguage() {
    static_cast<QLabel*>(control("Label8"))->setText(text(22));
    static_cast<QAbstractButton*>(control("Toevoegen"))->setText(text(27));
    static_cast<QAbstractButton*>(control("allesselecteren"))->setText(text(25));
    // The folder picker takes its title from the table when it opens.
    FolderBrowser1_->setPickerTitle(text(9));

    nameByCaptions();
    control("Shape2")->setAccessibleName(text(22));
    File1_->setAccessibleName(text(44));
    setselectie_->setAccessibleName(text(95));
    // A screen reader on Linux names the box by the set it holds; what the box is for goes with it.
    setselectie_->setAccessibleDescription(text(95));
    FolderBrowser1_->setAccessibleNames(text(48), text(9));
}

void FilePanel::setFileFolder(const QString& folder) {
    fileGrid_->folderLeft();
    fileFolder_ = toBytes(folder);
    if (listing_) listing_->cancel = true;  // its names would be of a folder no longer asked for
    listing_.reset();
    selectAllWhenListed_ = false;
    File1_->clear();
    if (fileFolder_.empty()) return;

    auto listing = std::make_shared<Listing>();
    listing->folder = fileFolder_;
    QThread* thread = QThread::create([listing, lister = lister_] {
        WorkControl control;
        control.cancel = &listing->cancel;
        control.progress = [&](std::size_t found, std::size_t) { listing->found = found; };
        try {
            listing->names = lister(listing->folder, control);
        } catch (...) {
            listing->names.clear();  // an unreadable folder lists nothing, as a missing one does
        }
        listing->done = true;
    });
    listers_.push_back(thread);
    connect(thread, &QThread::finished, this, [this, thread, listing] {
        listers_.erase(std::find(listers_.begin(), listers_.end(), thread));
        thread->deleteLater();
        if (listing == listing_) showListing(listing);
    });
    listing_ = listing;
    thread->start();
    // Most folders on a local disk are listed within a few milliseconds: waited for right here, with no
    // event loop running, the list fills before the next letter is handled.
    if (thread->wait(longwork::QuickWaitMs)) showListing(listing);
}

void FilePanel::showListing(const std::shared_ptr<Listing>& listing) {
    if (listing != listing_) return;
    listing_.reset();
    fillFileList(File1_, listing->names);
    // A folder is seen from its start, also where the one before was scrolled down.
    File1_->scrollToTop();
    if (selectAllWhenListed_) selectAllFilesInList();
    selectAllWhenListed_ = false;
    emit listingFinished();
}

void FilePanel::finishListing() {
    const std::shared_ptr<Listing> listing = listing_;
    if (!listing) return;
    longwork::run(window(), longWorkTexts(65, 68), [&](const WorkControl& c) {
        while (!listing->done) {
            if (c.cancelled()) listing->cancel = true;  // what was found so far is shown
            c.report(listing->found, 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    showListing(listing);
}

void FilePanel::openPaths(const QStringList& paths) {
    if (paths.isEmpty()) return;
    const QFileInfo first(paths.front());
    const QString folder = first.isDir() ? first.absoluteFilePath() : first.absolutePath();
    FolderBrowser1_->setText(folder);
    if (fileFolder_ != toBytes(folder)) setFileFolder(folder);  // an unchanged text reports no change
    finishListing();
    if (first.isDir()) return;
    QListWidgetItem* shown = nullptr;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.absolutePath() != folder) continue;
        const QByteArray name = QFile::encodeName(info.fileName());
        for (int row = 0; row < File1_->count(); ++row) {
            QListWidgetItem* item = File1_->item(row);
            if (item->data(Qt::UserRole).toByteArray() != name) continue;
            item->setSelected(true);
            if (!shown) shown = item;
        }
    }
    if (!shown) return;
    File1_->setCurrentItem(shown, QItemSelectionModel::NoUpdate);
    File1_->scrollToItem(shown);
    openPhotoFromFileList(shown);
}

void FilePanel::openPhotoFromFileList(QListWidgetItem* item) {
    if (!item) return;
    const std::string path = joinPath(fileFolder_, item->data(Qt::UserRole).toByteArray().toStdString());
    showPhoto(state_, path);
    emit photoOpened(path);
    state_.ChangeTarget = ChangeFile;
}

void FilePanel::addFiles() {
    finishListing();
    if (File1_->count() == 0) return;
    QModelIndexList rows = File1_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const QModelIndex& index : rows) names.push_back(index.data(Qt::UserRole).toByteArray().toStdString());
    if (names.empty()) return;
    // A photo the project holds already is not added again; the project ends at MaxEntries.
    const FilesToAdd toAdd = filesNotInProject(state_.project, fileFolder_, names);
    const int room = std::max(0, MaxEntries - state_.project.EntryCount());
    const int beyond = std::max(0, static_cast<int>(toAdd.names.size()) - room);
    if (!toAdd.names.empty() && room > 0) {
        // The reads run off the event loop's thread on a copy of the project, which the list keeps
        // showing meanwhile; the copy, with the files added so far when cancelled, then becomes the project.
        Project work = state_.project;
        const std::string set = setselectie_->currentText().toStdString();
        longwork::run(window(), longWorkTexts(64, 67), [&](const WorkControl& c) {
            addSelectedFiles(work, fileFolder_, toAdd.names, set, c);
        });
        state_.project = std::move(work);
        emit projectChanged();
    }
    QStringList said;
    if (beyond > 0) said << text(180).replace("%1", QString::number(beyond));
    if (toAdd.alreadyInProject > 0) said << text(181).replace("%1", QString::number(toAdd.alreadyInProject));
    if (said.isEmpty()) return;
    QMessageBox box(beyond > 0 ? QMessageBox::Warning : QMessageBox::Information, window()->windowTitle(),
                    said.join("\n"), QMessageBox::NoButton, window());
    box.setObjectName("addreport");
    box.addButton(text(6), QMessageBox::AcceptRole)->setObjectName("addreportok");
    box.exec();
}

void FilePanel::selectAllFilesInList() {
    if (listing_) selectAllWhenListed_ = true;  // the names are still coming
    if (File1_->count() > 0) File1_->selectAll();
}

bool FilePanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == File1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && File1_->currentItem()) {
            openPhotoFromFileList(File1_->currentItem());
            return true;
        }
    }
    return Panel::eventFilter(watched, event);
}

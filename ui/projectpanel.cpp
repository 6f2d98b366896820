/*
 * Builds the project panel: a monospaced list view over a ProjectListModel, small thumbnails
 * loaded only for rows on screen and near them, the move and delete picture buttons, the text
 * buttons and the Delete shortcut. Each list command first changes state_.project through the
 * project/ functions and then tells the model through reload, reorder or marksChanged. The model's
 * reset, layout, data and row signals all raise projectStateChanged. Unsaved changes are found by
 * serializing the project and comparing the bytes with savedProjectBytes_, which markProjectSaved
 * records after a load, a save or a reset. keepOrDropChanges guards open and reset, and an opened
 * project is followed by a search for its missing photos.
 */
#include "ui/projectpanel.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QFontDatabase>
#include <QKeySequence>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>

#include "project/project_file.h"
#include "project/missing_photos.h"
#include "project/project_list.h"
#include "project/sets.h"
#include "session/session.h"
#include "ui/dialogsupport.h"
#include "ui/folderbrowser.h"
#include "ui/icons.h"
#include "ui/projectlistmodel.h"
#include "ui/reportdialog.h"
#include "ui/thumbnailloader.h"

using namespace kavelora;

namespace {

// The thumbnail on each line of the project list: a little taller than a line of its text.
const QSize ProjectThumbnail(32, 24);

}  // namespace

QString withProjectSuffix(const QString& name) {
    // The load dialog lists "*.kvo" only: a project saved under another name could not be found again.
    if (name.isEmpty() || name.endsWith(".kvo", Qt::CaseInsensitive)) return name;
    // For example "trip" becomes "trip.kvo" while "trip.KVO" is kept; an empty name stays empty,
    // so a cancelled dialog still reads as cancelled.
    return name + ".kvo";
}

ProjectPanel::ProjectPanel(Declararties& state, QWidget* surface) : Panel(state, surface) {
    sortlijst_ = add("sortlijst", new QListView(surface));
    sortlijst_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With uniform sizes the view measures one row instead of every row, which matters for long
    // projects.
    sortlijst_->setUniformItemSizes(true);
    sortlijst_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFixedPitch(true);
    // A fixed-pitch font gives every character the same width, so the characters of the display
    // lines stand in columns.
    fixed.setPointSizeF(8.25);
    sortlijst_->setFont(fixed);
    projectModel_ = new ProjectListModel(state_, this);
    projectModel_->bindView(sortlijst_);
    // Each line carries a small thumbnail; only the lines on screen and near them are asked for.
    auto* thumbnails = new ThumbnailLoader(ProjectThumbnail, 8ll * 1024 * 1024, true, this);
    projectModel_->setThumbnails(thumbnails);
    sortlijst_->setIconSize(ProjectThumbnail);
    new VisibleRows(sortlijst_, [this, thumbnails](int first, int last) {
        thumbnails->want(wantedAround(first, last, state_.project.EntryCount(),
                                      [this](int row) { return projectModel_->pathOfRow(row); }));
    });
    // Each arrival repaints the list, so data() is asked again and the row shows the picture
    // instead of its placeholder.
    connect(thumbnails, &ThumbnailLoader::arrived, sortlijst_->viewport(), qOverload<>(&QWidget::update));
    // Whatever changes the project passes through its list model: the unsaved state follows every change.
    savedProjectBytes_ = projectBytes();
    connect(projectModel_, &QAbstractItemModel::modelReset, this, &ProjectPanel::projectStateChanged);
    connect(projectModel_, &QAbstractItemModel::layoutChanged, this, &ProjectPanel::projectStateChanged);
    connect(projectModel_, &QAbstractItemModel::dataChanged, this, &ProjectPanel::projectStateChanged);
    connect(projectModel_, &QAbstractItemModel::rowsInserted, this, &ProjectPanel::projectStateChanged);
    connect(projectModel_, &QAbstractItemModel::rowsRemoved, this, &ProjectPanel::projectStateChanged);
    auto* datumsort = addButton("Datumsort", "Sorteer op datum");
    auto* zetSetmasker = addButton("ZetSetmasker", "Verschuif settijd");
    auto* selectall = addButton("selectall", "Selecteer alles");
    auto* setselect = addButton("setselect", "Selecteer set");
    auto* alignsets = addButton("alignsets", "Sets gelijkzetten");
    auto* deselect = addButton("deselect", "Deselecteer alles");
    QToolButton* up = addPictureButton("omhoog");
    up->setIcon(kaveloraIcon(IconKind::ListUp));
    QToolButton* del = addPictureButton("deletefoto");
    del->setIcon(kaveloraIcon(IconKind::Delete));
    del->setToolTip("Delete photo");
    QToolButton* down = addPictureButton("omlaag");
    down->setIcon(kaveloraIcon(IconKind::ListDown));

    // Delete works on the project list only, so it never takes lines away while a text box has the
    // keyboard.
    auto* remove = new QShortcut(QKeySequence::Delete, sortlijst_, nullptr, nullptr, Qt::WidgetShortcut);
    remove->setObjectName("deleteShortcut");
    // The shortcut and the delete button share one handler.
    connect(remove, &QShortcut::activated, this, &ProjectPanel::deleteEntries);

    connect(del, &QAbstractButton::clicked, this, &ProjectPanel::deleteEntries);
    connect(up, &QAbstractButton::clicked, this, &ProjectPanel::moveUp);
    connect(down, &QAbstractButton::clicked, this, &ProjectPanel::moveDown);
    connect(datumsort, &QAbstractButton::clicked, this, &ProjectPanel::sortDates);
    connect(selectall, &QAbstractButton::clicked, this, &ProjectPanel::selectAllLines);
    connect(deselect, &QAbstractButton::clicked, this, &ProjectPanel::deselectAllLines);
    connect(setselect, &QAbstractButton::clicked, this, &ProjectPanel::selectSetRequested);
    connect(alignsets, &QAbstractButton::clicked, this, &ProjectPanel::alignRequested);
    connect(zetSetmasker, &QAbstractButton::clicked, this, &ProjectPanel::setShiftRequested);
    connect(sortlijst_, &QListView::clicked, this, [this](const QModelIndex& index) { entryClicked(index.row()); });
    // Moving to another line with the keyboard counts as a click on it, as in a list box.
    sortlijst_->installEventFilter(this);
    // currentChanged also fires for mouse clicks and for the current row that reload restores;
    // keyOnList_ limits it to keyboard moves, and clicks come through the clicked signal instead.
    connect(sortlijst_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (keyOnList_ && current.isValid()) entryClicked(current.row());
            });
}

QList<QWidget*> ProjectPanel::tabOrder() const {
    QList<QWidget*> order;
    // The order runs from the list to the picture buttons beside it and then to the text buttons.
    for (const char* name : {"sortlijst", "omhoog", "deletefoto", "omlaag", "Datumsort", "ZetSetmasker", "selectall",
                             "setselect", "alignsets", "deselect"})
        order << control(name);
    return order;
}

void ProjectPanel::applyLanguage() {
    // Each named control is taken to be a button, whose caption is the entry i of the language
    // texts.
    auto caption = [this](const char* name, int i) { static_cast<QAbstractButton*>(control(name))->setText(text(i)); };
    caption("Datumsort", 24);
    caption("selectall", 25);
    caption("ZetSetmasker", 26);
    control("omhoog")->setToolTip(text(38));
    control("omlaag")->setToolTip(text(39));
    control("deletefoto")->setToolTip(text(40));
    caption("setselect", 41);
    caption("deselect", 42);
    caption("alignsets", 56);

    nameByCaptions();
    // The list and the picture buttons carry no caption, so they get accessible names; the picture
    // buttons use the same texts as their tool tips.
    sortlijst_->setAccessibleName(text(43));
    control("omhoog")->setAccessibleName(text(38));
    control("omlaag")->setAccessibleName(text(39));
    control("deletefoto")->setAccessibleName(text(40));
}

void ProjectPanel::reload() { projectModel_->reload(); }
void ProjectPanel::marksChanged() { projectModel_->marksChanged(); }
void ProjectPanel::lineChanged(int row) { projectModel_->lineChanged(row); }
int ProjectPanel::currentRow() const { return sortlijst_->currentIndex().row(); }

void ProjectPanel::deleteEntries() {
    deleteSelectedEntries(state_.project);
    // Deleting changes the number of rows, so the model is reset rather than reordered.
    projectModel_->reload();
}

// The project call returns for each new line its old line, which reorder needs so the current line
// follows its photo.
void ProjectPanel::moveUp() { projectModel_->reorder(moveSelectedUp(state_.project)); }

void ProjectPanel::moveDown() { projectModel_->reorder(moveSelectedDown(state_.project)); }

void ProjectPanel::sortDates() {
    // Each pass lets the window repaint; input waits, so no click can change the list mid-sort.
    projectModel_->reorder(
        sortOnDate(state_.project, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }));
}

void ProjectPanel::selectAllLines() {
    selectAllEntries(state_.project);
    projectModel_->marksChanged();
}

void ProjectPanel::deselectAllLines() {
    deselectAllEntries(state_.project);
    projectModel_->marksChanged();
}

void ProjectPanel::entryClicked(int row) {
    // entryShown is raised only when showEntry reports that the entry was shown.
    if (showEntry(state_, row)) emit entryShown();
}

void ProjectPanel::applySetShift(int set, const std::string& mask) {
    // Rewritten off the event loop's thread on a copy; the list shows the old lines until it is done.
    // Cancelled, the copy is dropped and the project stays as it was.
    Project work = state_.project;
    // run returns false when the work was cancelled; the copy is then dropped unused.
    if (!longwork::run(window(), longWorkTexts(66, 0), [&](const WorkControl&) { applySetMask(work, set, mask); }))
        return;
    // The finished copy replaces the project in one step, and the reset makes the list show its
    // rewritten lines.
    state_.project = std::move(work);
    projectModel_->reload();
}

// ---- Project file ----------------------------------------------------------------------------------

QString ProjectPanel::chooseProjectFile(bool save) {
    // The dialog is created once and kept, so later opens and saves reuse it.
    if (!opensave_) {
        opensave_ = new QFileDialog(window());
        opensave_->setObjectName("opensave");
        opensave_->setNameFilter("Kavelora (*.kvo)");
        closeCompletionWhenFinished(opensave_);
    }
    opensave_->setWindowTitle(text(save ? 11 : 2));
    opensave_->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    opensave_->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The dialog opens on the file last chosen, loaded or saved.
    if (!lastProjectName_.isEmpty()) opensave_->selectFile(lastProjectName_);
    if (opensave_->exec() != QDialog::Accepted) return {};
    // value(0) gives an empty name when nothing was selected, which callers treat as a cancel.
    const QString chosen = opensave_->selectedFiles().value(0);
    if (!chosen.isEmpty()) lastProjectName_ = chosen;
    return chosen;
}

void ProjectPanel::openProject() {
    if (!keepOrDropChanges()) return;
    const QString name = chooseProjectFile(false);
    if (name.isEmpty()) return;
    loadProject(state_.project, toBytes(name));
    projectModel_->reload();
    // markProjectSaved comes after the reset, so the loaded project and not the one before it
    // becomes the saved baseline.
    markProjectSaved(name);
    // The first folder picker opens in the project file's own folder.
    findMissingPhotos(QFileInfo(name).absolutePath());
}

void ProjectPanel::findMissingPhotos(QString start) {
    // Photos moved since the project was saved are looked for, under the same names, in the folders the
    // user picks, for as long as some are missing and the user goes on.
    for (;;) {
        // Counted anew on each pass, since a chosen folder may hold only some of the missing
        // photos.
        const int missing = static_cast<int>(missingEntries(state_.project).size());
        if (missing == 0) return;
        QMessageBox box(QMessageBox::Question, text(2), text(183).replace("%1", QString::number(missing)),
                        QMessageBox::NoButton, window());
        box.setObjectName("missingphotos");
        QPushButton* look = box.addButton(text(9), QMessageBox::AcceptRole);
        look->setObjectName("missingphotoslook");
        QPushButton* cancel = box.addButton(text(8), QMessageBox::RejectRole);
        cancel->setObjectName("missingphotoscancel");
        box.setDefaultButton(look);
        box.setEscapeButton(cancel);
        box.exec();
        // Cancel, Escape or closing the box ends the search.
        if (box.clickedButton() != look) return;
        const QString folder = FolderBrowser::browseForFolder(window(), text(9), start);
        if (folder.isEmpty()) return;
        // The next picker opens in the folder just chosen.
        start = folder;
        // The new paths are a change of the project, to be saved.
        if (relinkMissing(state_.project, toBytes(folder)) > 0) projectModel_->reload();
    }
}

void ProjectPanel::saveProjectAs() {
    // The suffix is added only to a name the user chose; a cancel stays empty.
    const QString name = withProjectSuffix(chooseProjectFile(true));
    if (name.isEmpty()) return;
    lastProjectName_ = name;
    saveTo(name);
}

bool ProjectPanel::saveTo(const QString& name) {
    if (!saveProject(state_.project, toBytes(name))) {
        // A failed save leaves savedProjectBytes_ and the file name alone, so the project still
        // counts as changed.
        ReportDialog(text(11), name, {}, text(6), window()).exec();
        return false;
    }
    markProjectSaved(name);
    emit statusMessage(text(186) + " " + name);
    return true;
}

void ProjectPanel::resetProject() {
    if (!keepOrDropChanges()) return;
    clearProject(state_.project);
    projectModel_->reload();
    // A reset project counts as a new one: no file name and nothing unsaved.
    markProjectSaved(QString());
}

std::string ProjectPanel::projectBytes() const {
    std::string bytes;
    serializeProject(state_.project, bytes);
    return bytes;
}

// The whole serialized project is compared, so a change that is later undone counts as no change.
bool ProjectPanel::projectChanged() const { return projectBytes() != savedProjectBytes_; }

void ProjectPanel::markProjectSaved(const QString& name) {
    savedProjectBytes_ = projectBytes();
    projectFileName_ = name;
    emit projectStateChanged();
}

bool ProjectPanel::keepOrDropChanges() {
    if (!projectChanged()) return true;
    // A project without a file gets the untitled name text instead.
    const QString name = projectFileName_.isEmpty() ? text(165) : QFileInfo(projectFileName_).fileName();
    QMessageBox box(QMessageBox::Question, window()->windowTitle(), text(162).replace("%1", name),
                    QMessageBox::NoButton, window());
    box.setObjectName("savechanges");
    QPushButton* save = box.addButton(text(163), QMessageBox::AcceptRole);
    save->setObjectName("savechangessave");
    QPushButton* discard = box.addButton(text(164), QMessageBox::DestructiveRole);
    discard->setObjectName("savechangesdiscard");
    QPushButton* cancel = box.addButton(text(8), QMessageBox::RejectRole);
    cancel->setObjectName("savechangescancel");
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    // Discard returns true without touching the project; the caller goes on and replaces it.
    if (box.clickedButton() == discard) return true;
    // Cancel, Escape or closing the box keeps the project and stops the caller.
    if (box.clickedButton() != save) return false;
    // Saved where it was loaded from or last saved; a new project asks for its name first.
    const QString target = projectFileName_.isEmpty() ? withProjectSuffix(chooseProjectFile(true)) : projectFileName_;
    // A save dialog cancelled for a new project stops the caller as Cancel does.
    if (target.isEmpty()) return false;
    lastProjectName_ = target;
    return saveTo(target);
}

bool ProjectPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sortlijst_ && event->type() == QEvent::KeyPress) {
        // The view handles the key right after this filter; the mark lasts until then.
        keyOnList_ = true;
        // A zero timer runs only after the pending key event has been handled, so the mark covers
        // just that key.
        QTimer::singleShot(0, this, [this] { keyOnList_ = false; });
    }
    return Panel::eventFilter(watched, event);
}

#include "ui/hoofdscherm.h"

#include <algorithm>
#include <cstdio>
#include <cmath>

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QFileInfo>
#include <QMenuBar>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QWindowStateChangeEvent>

#include "i18n/language.h"
#include "i18n/language_folders.h"
#include "session/options.h"
#include "session/settings.h"
#include "ui/accessibility.h"
#include "ui/changedate.h"
#include "ui/commentaarinvoer.h"
#include "ui/exportpanel.h"
#include "ui/filepanel.h"
#include "ui/fittedtext.h"
#include "ui/folderbrowser.h"
#include "ui/helpform.h"
#include "ui/icons.h"
#include "ui/infopanel.h"
#include "ui/mnemonics.h"
#include "ui/overscherm.h"
#include "ui/projectpanel.h"
#include "ui/triptimeline.h"
#include "ui/reportdialog.h"
#include "ui/setselector.h"
#include "ui/taalselect.h"
#include "ui/toonfotogroot.h"

using namespace kavelora;

namespace {

const QColor FooterGrey(192, 192, 192);
const char* const ProgramName = "Kavelora 1.0";

}  // namespace

hoofdscherm::hoofdscherm(Declararties& state, QWidget* parent)
    : QMainWindow(parent), state_(state), endProgram_([] { QCoreApplication::exit(0); }) {
    setObjectName("hoofdscherm");
    setWindowTitle("Kavelora 1.0");
    setWindowIcon(kavelora::windowIcon());
    kavelora::installAccessibility();
    buildPanels();
    buildMenus();
    connectPanels();
    chainTabOrder();

    // Below this inside size the panels would overlap (see minimumInsideTwips).
    const double tpp = twipsPerPixel();
    const QSize least = minimumInsideTwips();
    setMinimumSize(static_cast<int>(std::lround(least.width() / tpp)),
                   static_cast<int>(std::lround(least.height() / tpp)) + menuBar()->sizeHint().height());
    // Open at the design size where the screen has room for it, frame included; scherm fits the panels
    // either way.
    resize(startSize());

    // A first start (no settings file yet) speaks the desktop's language when a file for it exists.
    if (kavelora::settingsPathForReading(state_).empty())
        state_.LanguageName = kavelora::firstStartLanguage(
            kavelora::languageSearchFolders(kavelora::languageFolder(state_.ProgramFolder)));
    kavelora::startUp(state_, [this] { scherm(); }, [this] { applyLanguage(); });
    const kavelora::Options options = kavelora::loadOptions(state_.ProgramFolder);
    state_.KeepFileDates = options.KeepFileDates;
    state_.CopyFileTimes = options.CopyFileTimes;
    mirrorSettings();
    thumbnails_->setChecked(options.ThumbnailGrid);
    filePanel_->setThumbnailGrid(options.ThumbnailGrid);
    infoPanel_->showStartPicture();
    connect(projectPanel_, &ProjectPanel::projectStateChanged, this, &hoofdscherm::updateTitle);
    // The project the start left (empty, with its set masks) is nothing to save.
    projectPanel_->markProjectSaved(QString());
    // Work starts by choosing a folder: the keyboard starts in the file panel's folder box.
    filePanel_->tabOrder().front()->setFocus(Qt::OtherFocusReason);
}

hoofdscherm::~hoofdscherm() = default;

QSize hoofdscherm::minimumInsideTwips() {
    // Wide enough that the right-hand panels start right of the buttons under the list (which end at
    // 8520 + 2415 twips) with a small gap; tall enough that the footer stays below the panels at the
    // greatest shortening.
    const TwipRect& lastButton = designRects().at("ZetSetmasker");
    const int width = lastButton.left + lastButton.width + 120 + designRects().at("Shape2").width;
    const int height = DesignPanelHeight - MaxShortening + designRects().at("bodeml").height;
    return {width, height};
}

QSize hoofdscherm::frameExtra() const {
    // The window manager's frame around the window, once it has told us; before that, a usual title bar
    // and border, so that a first size already leaves room for them.
    const QSize known = frameGeometry().size() - geometry().size();
    if (!known.isEmpty()) return known;
    const int title = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
    return {8, std::max(title, 24) + 8};
}

QSize hoofdscherm::startSize() const {
    const double tpp = twipsPerPixel();
    QSize size(static_cast<int>(std::lround(DesignInsideWidth / tpp)),
               static_cast<int>(std::lround(DesignInsideHeight / tpp)) + menuBar()->sizeHint().height());
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size() - frameExtra());
    return size.expandedTo(minimumSize());
}

void hoofdscherm::keepOnScreen() {
    // Once at start, when the frame is known: the whole window, frame included, on the screen.
    const QScreen* screen = this->screen();
    if (!screen || isMaximized() || isFullScreen()) return;
    const QRect room = screen->availableGeometry();
    QRect frame = frameGeometry();
    if (room.contains(frame)) return;
    const QSize extra = frame.size() - geometry().size();
    const QSize inside = size().boundedTo(room.size() - extra).expandedTo(minimumSize());
    if (inside != size()) resize(inside);
    frame = frameGeometry();
    const int left = std::clamp(frame.left(), room.left(), std::max(room.left(), room.right() + 1 - frame.width()));
    const int top = std::clamp(frame.top(), room.top(), std::max(room.top(), room.bottom() + 1 - frame.height()));
    move(left, top);
}

void hoofdscherm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (keptOnScreen_ || event->spontaneous()) return;
    keptOnScreen_ = true;
    // The frame arrives from the window manager after the window is mapped.
    QTimer::singleShot(0, this, [this] { keepOnScreen(); });
    QTimer::singleShot(200, this, [this] { keepOnScreen(); });
}

void hoofdscherm::buildPanels() {
    central_ = new QWidget(this);
    central_->setObjectName("centralWidget");
    setCentralWidget(central_);
    QFont base = central_->font();
    base.setPointSizeF(8.25);
    central_->setFont(base);

    infoPanel_ = new InfoPanel(state_, central_);
    projectPanel_ = new ProjectPanel(state_, central_);
    filePanel_ = new FilePanel(state_, central_);
    exportPanel_ = new ExportPanel(state_, central_);

    // The footer.
    bodeml_ = new ElidedLabel(central_);
    bodeml_->setObjectName("bodeml");
    bodeml_->setText(ProgramName);
    bodeml_->setAlignment(Qt::AlignCenter);
    QFont captionFont = base;
    captionFont.setBold(true);
    bodeml_->setFont(captionFont);
    bodeml_->setAutoFillBackground(true);
    QPalette footer = bodeml_->palette();
    footer.setColor(QPalette::Window, FooterGrey);
    bodeml_->setPalette(footer);
}

void hoofdscherm::buildMenus() {
    auto action = [this](QMenu* menu, const char* name, const char* caption) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(name);
        return a;
    };
    auto separator = [](QMenu* menu, const char* name) { menu->addSeparator()->setObjectName(name); };

    Bestand_ = menuBar()->addMenu("Bestand");
    Bestand_->setObjectName("Bestand");
    saveproject_ = action(Bestand_, "saveproject", "Project opslaan");
    Loadproject_ = action(Bestand_, "Loadproject", "Project openen");
    projectleegmaken_ = action(Bestand_, "projectleegmaken", "Reset project");
    restorefoto_ = action(Bestand_, "restorefoto", "Restore photo from backup");
    restorefoto_->setEnabled(false);
    separator(Bestand_, "streep2");
    Eindeprog_ = action(Bestand_, "Eindeprog", "Einde");

    View_ = menuBar()->addMenu("Beeld");
    View_->setObjectName("View");
    Diashow_ = action(View_, "Diashow", "Dia show");
    triptimeline_ = action(View_, "triptimeline", "Trip timeline");
    thumbnails_ = action(View_, "thumbnails", "Thumbnails");
    thumbnails_->setCheckable(true);

    setup_ = menuBar()->addMenu("Setup");
    setup_->setObjectName("setup");
    taal_ = action(setup_, "taal", "Language");
    separator(setup_, "streep1");
    QMenu* interval = setup_->addMenu("Slide interval (sec)");
    diainterval_ = interval;
    interval->setObjectName("diainterval");
    // One checked item at most; a click on the checked item keeps it checked.
    auto* intervals = new QActionGroup(this);
    intervals->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    auto addInterval = [&](const char* name, const char* caption, int code) {
        QAction* a = action(interval, name, caption);
        a->setCheckable(true);
        intervals->addAction(a);
        connect(a, &QAction::triggered, this, [this, code] { setSlideInterval(code); });
        return a;
    };
    sec1_ = addInterval("sec1", "1", 1);
    sec5_ = addInterval("sec5", "5", 2);
    sec10_ = addInterval("sec10", "10", 3);
    separator(setup_, "streep3");
    backupcopy_ = action(setup_, "backupcopy", "Backup copy");
    backupcopy_->setCheckable(true);
    backupcopy_->setChecked(true);
    keepfiledates_ = action(setup_, "keepfiledates", "Keep file dates");
    keepfiledates_->setCheckable(true);
    copyfiletimes_ = action(setup_, "copyfiletimes", "Copies get the capture time as file time");
    copyfiletimes_->setCheckable(true);
    tripzone_ = action(setup_, "tripzone", "Time zone of the trip…");

    helpmenu_ = menuBar()->addMenu("Help");
    helpmenu_->setObjectName("helpmenu");
    help_ = action(helpmenu_, "help", "Help");
    Over_ = action(helpmenu_, "Over", "About");

    // The usual keys. Ctrl+Q ends as "End program" does.
    saveproject_->setShortcut(QKeySequence::Save);
    Loadproject_->setShortcut(QKeySequence::Open);
    Eindeprog_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    help_->setShortcut(QKeySequence::HelpContents);

    connect(saveproject_, &QAction::triggered, projectPanel_, &ProjectPanel::saveProjectAs);
    connect(Loadproject_, &QAction::triggered, projectPanel_, &ProjectPanel::openProject);
    connect(projectleegmaken_, &QAction::triggered, projectPanel_, &ProjectPanel::resetProject);
    // Ends as closing the window does: unsaved work is asked about, the settings are saved.
    connect(Eindeprog_, &QAction::triggered, this, [this] {
        if (close()) endProgram_();
    });
    connect(Diashow_, &QAction::triggered, this, &hoofdscherm::runSlideShow);
    connect(triptimeline_, &QAction::triggered, this, &hoofdscherm::openTripTimeline);
    connect(thumbnails_, &QAction::triggered, this, &hoofdscherm::setThumbnailGrid);
    connect(taal_, &QAction::triggered, this, &hoofdscherm::openLanguageDialog);
    connect(backupcopy_, &QAction::toggled, this, [this](bool on) { state_.BackupCopy = on; });
    connect(keepfiledates_, &QAction::triggered, this, &hoofdscherm::setKeepFileDates);
    connect(copyfiletimes_, &QAction::triggered, this, &hoofdscherm::setCopyFileTimes);
    connect(tripzone_, &QAction::triggered, this, &hoofdscherm::chooseTripZone);
    connect(restorefoto_, &QAction::triggered, this, &hoofdscherm::restoreShownPhoto);
    connect(help_, &QAction::triggered, this, &hoofdscherm::openHelp);
    connect(Over_, &QAction::triggered, this, &hoofdscherm::openAbout);
    applyMnemonics();
}

void hoofdscherm::applyMnemonics() {
    // Each menu title and each item within a menu gets its own letter, chosen from its caption.
    std::vector<QAction*> titles;
    for (QMenu* menu : {Bestand_, View_, setup_, helpmenu_}) titles.push_back(menu->menuAction());
    setMnemonics(titles);
    for (QMenu* menu : findChildren<QMenu*>()) {
        std::vector<QAction*> items;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) items.push_back(a);
        setMnemonics(items);
    }
}

void hoofdscherm::connectPanels() {
    // What one panel does that another shows.
    connect(infoPanel_, &InfoPanel::photoShown, this, &hoofdscherm::updateRestoreAction);
    connect(filePanel_, &FilePanel::photoOpened, infoPanel_, &InfoPanel::showOpenedPhoto);
    connect(filePanel_, &FilePanel::projectChanged, projectPanel_, &ProjectPanel::reload);
    connect(projectPanel_, &ProjectPanel::entryShown, this, [this] {
        infoPanel_->showPhotoInfo(state_.Shown.path);
        infoPanel_->showEntryCorrection(projectPanel_->currentRow());
    });
    for (Panel* panel : std::initializer_list<Panel*>{infoPanel_, projectPanel_, filePanel_, exportPanel_})
        connect(panel, &Panel::statusMessage, this, &hoofdscherm::showStatus);
    // A picker opens at its own folder; the export's, before it has one, at the file panel's.
    exportPanel_->setFallbackFolder([this] { return filePanel_->folderText(); });

    // Commands that open a dialog the window owns.
    connect(infoPanel_, &InfoPanel::originalDateEditRequested, this, &hoofdscherm::editOriginalDate);
    connect(infoPanel_, &InfoPanel::digitizedDateEditRequested, this, &hoofdscherm::editDigitizedDate);
    connect(infoPanel_, &InfoPanel::remarkEditRequested, this, &hoofdscherm::openRemarkDialog);
    connect(infoPanel_, &InfoPanel::largeViewRequested, this, &hoofdscherm::openLargeView);
    connect(projectPanel_, &ProjectPanel::selectSetRequested, this, &hoofdscherm::selectSetLines);
    connect(projectPanel_, &ProjectPanel::setShiftRequested, this, &hoofdscherm::shiftSetMask);
    connect(projectPanel_, &ProjectPanel::alignRequested, this, &hoofdscherm::alignSets);
}

void hoofdscherm::chainTabOrder() {
    // Tab goes through the panels from left to right, each from top to bottom.
    QWidget* previous = nullptr;
    for (const Panel* panel : std::initializer_list<const Panel*>{infoPanel_, projectPanel_, filePanel_, exportPanel_}) {
        for (QWidget* w : panel->tabOrder()) {
            if (auto* browser = qobject_cast<FolderBrowser*>(w)) {
                // Into the text box, then the browse button.
                if (previous) QWidget::setTabOrder(previous, browser->txtFolder());
                QWidget::setTabOrder(browser->txtFolder(), browser->cmdBrowse());
                previous = browser->cmdBrowse();
                continue;
            }
            w->setFocusPolicy(Qt::StrongFocus);
            if (previous) QWidget::setTabOrder(previous, w);
            previous = w;
        }
    }
}

void hoofdscherm::mirrorSettings() {
    backupcopy_->setChecked(state_.BackupCopy);
    keepfiledates_->setChecked(state_.KeepFileDates);
    copyfiletimes_->setChecked(state_.CopyFileTimes);
    sec1_->setChecked(state_.DiaIntervalCode == 1);
    sec5_->setChecked(state_.DiaIntervalCode == 2);
    sec10_->setChecked(state_.DiaIntervalCode == 3);
}

void hoofdscherm::setSlideInterval(int code) {
    state_.DiaIntervalCode = code;
    state_.SlideIntervalMs = slideIntervalForCode(code);
    mirrorSettings();
}

// ---- Layout ---------------------------------------------------------------------------------------

double hoofdscherm::twipsPerPixel() const {
    const QScreen* s = screen();
    const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

int hoofdscherm::taskBarPixels() const {
    const QScreen* s = screen();
    if (!s) return 0;
    const QRect all = s->geometry();
    const QRect avail = s->availableGeometry();
    return std::max(0, (all.y() + all.height()) - (avail.y() + avail.height()));
}

void hoofdscherm::scherm() {
    const double tpp = twipsPerPixel();
    const ControlRects rects = schermLayout(schermInputFor(central_->size(), taskBarPixels(), tpp));
    for (Panel* panel : std::initializer_list<Panel*>{infoPanel_, projectPanel_, filePanel_, exportPanel_})
        panel->place(rects, tpp);
    auto px = [tpp](int twips) { return static_cast<int>(std::lround(twips / tpp)); };
    const TwipRect& footer = rects.at("bodeml");
    bodeml_->setGeometry(px(footer.left), px(footer.top), px(footer.width), px(footer.height));
}

SchermInput schermInputFor(QSize inside, int taskBarPixels, double twipsPerPixel) {
    // The layout counts in the window's outer size. The real frame comes and goes with the window
    // manager (unknown before the first showing, different when maximised), so the outer size is taken
    // as the inside plus exactly what the layout reserves below the footer: the footer then rests on
    // the inside's bottom edge and the right-hand panels on its right edge, whatever the frame.
    SchermInput in;
    in.twipsPerPixel = twipsPerPixel;
    in.taskBarPixels = taskBarPixels;
    const int reserve = static_cast<int>(std::lround(taskBarPixels * twipsPerPixel)) + 400;
    in.outerWidth = static_cast<int>(std::lround(inside.width() * twipsPerPixel));
    in.outerHeight = static_cast<int>(std::lround(inside.height() * twipsPerPixel)) + reserve;
    return in;
}

void hoofdscherm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    if (!isMinimized()) scherm();
}

void hoofdscherm::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Restoring a minimised window may keep its size; the layout runs all the same.
    if (event->type() == QEvent::WindowStateChange) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(event);
        if ((change->oldState() & Qt::WindowMinimized) && !isMinimized()) scherm();
    }
}

// ---- Language -------------------------------------------------------------------------------------

void hoofdscherm::applyLanguage() {
    loadLanguageTable(state_.LanguageTable, languageFolder(state_.ProgramFolder), state_.LanguageName);
    auto text = [this](int i) { return QString::fromStdString(state_.LanguageTable[i]); };
    help_->setText(text(4));
    Over_->setText(text(5));
    setup_->setTitle(text(3));
    Bestand_->setTitle(text(1));
    Loadproject_->setText(text(2));
    saveproject_->setText(text(11));
    View_->setTitle(text(12));
    Diashow_->setText(text(13));
    triptimeline_->setText(text(130));
    thumbnails_->setText(text(138));
    if (timelineWindow_) {
        timelineWindow_->setWindowTitle(text(130));
        timeline_->retranslate();
    }
    projectleegmaken_->setText(text(14));
    Eindeprog_->setText(text(15));
    restorefoto_->setText(text(57));
    keepfiledates_->setText(text(58));
    tripzone_->setText(text(110));
    copyfiletimes_->setText(text(116));
    taal_->setText(text(52));
    diainterval_->setTitle(text(166));
    backupcopy_->setText(text(167));
    bodeml_->setText(QString(ProgramName) + " \u2014 " + text(168));
    updateTitle();
    applyMnemonics();
    for (Panel* panel : std::initializer_list<Panel*>{infoPanel_, projectPanel_, filePanel_, exportPanel_})
        panel->applyLanguage();
    bodeml_->setAccessibleName(bodeml_->text());
}

// ---- Routed to the panels -------------------------------------------------------------------------

void hoofdscherm::openPhotoFromFileList(QListWidgetItem* item) { filePanel_->openPhotoFromFileList(item); }
void hoofdscherm::showPhotoInfo(const std::string& path) { infoPanel_->showPhotoInfo(path); }
void hoofdscherm::setFileFolder(const QString& folder) { filePanel_->setFileFolder(folder); }
void hoofdscherm::openPaths(const QStringList& paths) { filePanel_->openPaths(paths); }
void hoofdscherm::applySetShift(int set, const std::string& mask) { projectPanel_->applySetShift(set, mask); }
const std::string& hoofdscherm::fileFolder() const { return filePanel_->fileFolder(); }
const std::string& hoofdscherm::shownPicturePath() const { return infoPanel_->shownPicturePath(); }

void hoofdscherm::showStatus(const QString& message) {
    bodeml_->setText(message);
    // A screen reader hears the new message as the strip's name changes.
    bodeml_->setAccessibleName(message);
    bodeml_->setAccessibleDescription(message);
    QAccessibleEvent nameChanged(bodeml_, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&nameChanged);
    QAccessibleEvent descriptionChanged(bodeml_, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&descriptionChanged);
}

void hoofdscherm::showReport(const QString& title, const QString& heading, const QStringList& lines) {
    ReportDialog dialog(title, heading, lines, QString::fromStdString(state_.LanguageTable[6]), this);
    dialog.exec();
}

// ---- Dialogs ---------------------------------------------------------------------------------------

bool hoofdscherm::openChangeDialog(const QString& title, bool& datecomboChecked) {
    if (!changedate_) changedate_ = new changedate(state_, this);
    changedate_->setWindowTitle(title);
    changedate_->datecomboBox()->setChecked(datecomboChecked);
    const bool accepted = changedate_->exec() == QDialog::Accepted;
    datecomboChecked = changedate_->datecomboBox()->isChecked();
    return accepted;
}

int hoofdscherm::chooseSet() {
    if (!Setselector_) Setselector_ = new Setselector(state_, this);
    Setselector_->exec();
    return state_.SelectedSet;
}

void hoofdscherm::openLanguageDialog() {
    if (!Taalselect_) {
        Taalselect_ = new Taalselect(state_, this);
        connect(Taalselect_, &Taalselect::languageChosen, this, &hoofdscherm::applyLanguage);
    }
    Taalselect_->exec();
}

void hoofdscherm::openRemarkDialog() {
    if (!commentaarinvoer_) commentaarinvoer_ = new commentaarinvoer(state_, this);
    commentaarinvoer_->exec();
}

void hoofdscherm::openLargeView() {
    if (!Toonfotogroot_) Toonfotogroot_ = new Toonfotogroot(state_, this);
    if (!shownPicturePath().empty()) {
        // The arrow keys step through the file list, or through the project when the photo shown is
        // not in the file list (a project line was clicked).
        const QString path = fromBytes(shownPicturePath());
        QStringList steps = filePanel_->listedPaths();
        if (!steps.contains(path)) {
            steps.clear();
            for (const auto& entry : state_.project.ProjectTable) steps << fromBytes(entry.ProjectPath);
        }
        Toonfotogroot_->showLargeView(path, steps);
        return;
    }
    // The start picture, drawn large at the screen's device pixels.
    const qreal ratio = devicePixelRatioF();
    QImage start = startPicture(infoPanel_->previewSize() * 3 * ratio).toImage();
    start.setDevicePixelRatio(ratio);
    Toonfotogroot_->showLargeView(start);
}

void hoofdscherm::runSlideShow() {
    if (!Toonfotogroot_) Toonfotogroot_ = new Toonfotogroot(state_, this);
    Toonfotogroot_->runSlideShow();
}

void hoofdscherm::openHelp() {
    if (!Helpform_) Helpform_ = new Helpform(state_, this);
    Helpform_->exec();
}

void hoofdscherm::openAbout() {
    if (!overscherm_) overscherm_ = new overscherm(state_, this);
    overscherm_->exec();
}

void hoofdscherm::closeEvent(QCloseEvent* event) {
    if (!projectPanel_->keepOrDropChanges()) {
        event->ignore();
        return;
    }
    if (saveSettings(state_).empty()) std::fprintf(stderr, "kavelora: %s\n", state_.LanguageTable[169].c_str());
    event->accept();
}

void hoofdscherm::updateTitle() {
    // "trip.kvo* - Kavelora 1.0" while trip.kvo has unsaved changes.
    const QString mark = projectPanel_->projectChanged() ? "*" : "";
    const QString file = projectPanel_->projectFileName();
    setWindowTitle(file.isEmpty() ? mark + ProgramName : QFileInfo(file).fileName() + mark + " - " + ProgramName);
}

#include "ui/hoofdscherm.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QKeySequence>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QToolButton>
#include <QWindowStateChangeEvent>

#include "core/fileio.h"
#include "i18n/language.h"
#include "i18n/language_folders.h"
#include "metadata/exif_reader.h"
#include "metadata/file_types.h"
#include "metadata/remark_text.h"
#include "metadata/timestamp_writer.h"
#include "metadata/timestamps.h"
#include "project/export.h"
#include "project/project_file.h"
#include "project/project_list.h"
#include "project/sets.h"
#include "session/options.h"
#include "session/session.h"
#include "session/settings.h"
#include "ui/changedate.h"
#include "ui/commentaarinvoer.h"
#include "ui/filelisting.h"
#include "ui/fittedtext.h"
#include "ui/folderbrowser.h"
#include "ui/fprogress.h"
#include "ui/helpform.h"
#include "ui/icons.h"
#include "ui/longwork.h"
#include "ui/mnemonics.h"
#include "ui/overscherm.h"
#include "ui/picturedecoder.h"
#include "ui/projectlistmodel.h"
#include "ui/reportdialog.h"
#include "ui/setselector.h"
#include "ui/taalselect.h"
#include "ui/toonfotogroot.h"

using namespace kavelora;

namespace {

const QColor PanelGrey(224, 224, 224);
const QColor FooterGrey(192, 192, 192);
const char* const NotAvailable = ": niet beschikbaar";
const char* const MakersLine = "Kavelora 1.0 \u2014 sorts photos and corrects their capture times";

QString fromBytes(const std::string& bytes) { return QFile::decodeName(QByteArray::fromStdString(bytes)); }
std::string toBytes(const QString& text) { return QFile::encodeName(text).toStdString(); }

// Positions 22 to 44 of a display line: the date, the separator and the time.
void rewriteLineTimestamp(std::string& line, const std::string& timestamp) {
    if (line.size() < 44 || timestamp.size() < 19) return;
    line.replace(21, 23, timestamp.substr(0, 10) + "  |  " + timestamp.substr(11, 8));
}

}  // namespace

hoofdscherm::hoofdscherm(Declararties& state, QWidget* parent)
    : QMainWindow(parent), state_(state), endProgram_([] { QCoreApplication::exit(0); }) {
    setObjectName("hoofdscherm");
    setWindowTitle("Kavelora 1.0");
    setWindowIcon(kavelora::windowIcon());
    buildPanels();
    buildMenus();
    connectControls();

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
    state_.KeepFileDates = kavelora::loadOptions(state_.ProgramFolder).KeepFileDates;
    mirrorSettings();
    showStartPicture();
}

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

hoofdscherm::~hoofdscherm() = default;

QLabel* hoofdscherm::addLabel(const char* name, const QString& caption) {
    auto* label = new ElidedLabel(central_);
    label->setText(caption);
    label->setObjectName(name);
    controls_[name] = label;
    return label;
}

QPushButton* hoofdscherm::addButton(const char* name, const QString& caption) {
    auto* button = new ElidedPushButton(caption, central_);
    button->setObjectName(name);
    controls_[name] = button;
    return button;
}

QToolButton* hoofdscherm::addPictureButton(const char* name) {
    auto* button = new QToolButton(central_);
    button->setObjectName(name);
    button->setAutoRaise(false);
    controls_[name] = button;
    return button;
}

QWidget* hoofdscherm::addShape(const char* name, const QColor& colour) {
    auto* shape = new QWidget(central_);
    shape->setObjectName(name);
    shape->setAutoFillBackground(true);
    QPalette pal = shape->palette();
    pal.setColor(QPalette::Window, colour);
    shape->setPalette(pal);
    controls_[name] = shape;
    return shape;
}

QWidget* hoofdscherm::control(const std::string& name) const {
    const auto it = controls_.find(name);
    return it == controls_.end() ? nullptr : it->second;
}

void hoofdscherm::buildPanels() {
    central_ = new QWidget(this);
    central_->setObjectName("centralWidget");
    setCentralWidget(central_);
    QFont base = central_->font();
    base.setPointSizeF(8.25);
    central_->setFont(base);

    QFont titleFont = base;
    titleFont.setPointSizeF(13.5);
    titleFont.setBold(true);
    QFont captionFont = base;
    captionFont.setBold(true);

    // The panels first, so that every control lies on top of its rectangle.
    addShape("Shape1", PanelGrey);
    addShape("Shape2", PanelGrey);
    addShape("Shape3", PanelGrey);

    auto title = [&](const char* name, const char* caption) {
        QLabel* l = addLabel(name, caption);
        l->setFont(titleFont);
        l->setAlignment(Qt::AlignCenter);
    };
    auto valueLine = [&](const char* captionName, const char* caption, const char* valueName) {
        QLabel* c = addLabel(captionName, caption);
        c->setFont(captionFont);
        c->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        QLabel* v = addLabel(valueName, ":");
        v->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        v->setTextFormat(Qt::PlainText);
        return v;
    };

    // Photo information panel.
    title("Label7", "Foto informatie");
    bestnaaml_ = addLabel("bestnaaml", "");
    bestnaaml_->setAlignment(Qt::AlignCenter);
    bestnaaml_->setTextFormat(Qt::PlainText);
    // A long path loses its middle, so the file name stays in view.
    static_cast<ElidedLabel*>(bestnaaml_)->setElideMode(Qt::ElideMiddle);
    Image1_ = addLabel("Image1", "");
    // The picture keeps its proportions inside the frame, centred, drawn at device pixels.
    Image1_->setAlignment(Qt::AlignCenter);
    Image1_->setCursor(Qt::PointingHandCursor);
    Image1_->installEventFilter(this);
    fabricantl_ = valueLine("lfabrikant", "Fabrikant", "fabricantl");
    modell_ = valueLine("lmodel", "Model", "modell");
    sizel_ = valueLine("llengtebreedte", "Lengte x breedte", "sizel");
    datorgl_ = valueLine("lorgineel", "Datum orgineel", "datorgl");
    datdigl_ = valueLine("ldigitaal", "Datum digitaal", "datdigl");
    omschrijvingl_ = valueLine("lomschrijving", "Omschrijving", "omschrijvingl");
    omschrijvingl_->setWordWrap(true);
    editdatorg_ = addPictureButton("editdatorg");
    editdatdig_ = addPictureButton("editdatdig");
    editomschr_ = addPictureButton("editomschr");
    for (QToolButton* b : {editdatorg_, editdatdig_, editomschr_}) {
        b->setIcon(kaveloraIcon(IconKind::Edit));
        b->setEnabled(false);
    }
    editomschr_->hide();
    savefotobutton_ = addButton("savefotobutton", "Save foto");
    savefotobutton_->setEnabled(false);
    Command1_ = addButton("Command1", "Command1");
    Command1_->hide();

    // Project list.
    sortlijst_ = new QListView(central_);
    sortlijst_->setObjectName("sortlijst");
    controls_["sortlijst"] = sortlijst_;
    sortlijst_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    sortlijst_->setUniformItemSizes(true);
    sortlijst_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setStyleHint(QFont::Monospace);
    fixed.setFixedPitch(true);
    fixed.setPointSizeF(8.25);
    sortlijst_->setFont(fixed);
    projectModel_ = new ProjectListModel(state_, this);
    projectModel_->bindView(sortlijst_);
    addButton("Datumsort", "Sorteer op datum");
    addButton("ZetSetmasker", "Verschuif settijd");
    addButton("selectall", "Selecteer alles");
    addButton("setselect", "Selecteer set");
    addButton("alignsets", "Sets gelijkzetten");
    addButton("deselect", "Deselecteer alles");
    addPictureButton("omhoog")->setIcon(kaveloraIcon(IconKind::ListUp));
    QToolButton* del = addPictureButton("deletefoto");
    del->setIcon(kaveloraIcon(IconKind::Delete));
    del->setToolTip("Delete photo");
    addPictureButton("omlaag")->setIcon(kaveloraIcon(IconKind::ListDown));

    // File panel.
    title("Label8", "Bestand selectie");
    FolderBrowser1_ = new FolderBrowser(central_);
    FolderBrowser1_->setObjectName("FolderBrowser1");
    controls_["FolderBrowser1"] = FolderBrowser1_;
    File1_ = new QListWidget(central_);
    File1_->setObjectName("File1");
    controls_["File1"] = File1_;
    File1_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    File1_->setUniformItemSizes(true);
    File1_->installEventFilter(this);  // Enter opens the current file as a double-click does
    addButton("Toevoegen", "<<< Toevoegen");
    addButton("allesselecteren", "Selecteer alles");
    setselectie_ = new QComboBox(central_);
    setselectie_->setObjectName("setselectie");
    controls_["setselectie"] = setselectie_;
    for (int n = 1; n <= 15; ++n) setselectie_->addItem(QString("SET %1").arg(n, 2, 10, QChar('0')));
    setselectie_->setCurrentIndex(-1);

    // Export panel.
    title("Label9", "Opslaan als");
    addLabel("lBestnexport", "Naam bestand");
    tNaamexport_ = new QLineEdit(central_);
    tNaamexport_->setObjectName("tNaamexport");
    controls_["tNaamexport"] = tNaamexport_;
    addLabel("lSetloc", "Selecteer locatie");
    FolderBrowser2_ = new FolderBrowser(central_);
    FolderBrowser2_->setObjectName("FolderBrowser2");
    controls_["FolderBrowser2"] = FolderBrowser2_;
    addButton("bExport", "Export");

    // Footer.
    bodeml_ = addLabel("bodeml", MakersLine);
    bodeml_->setAlignment(Qt::AlignCenter);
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

    setup_ = menuBar()->addMenu("Setup");
    setup_->setObjectName("setup");
    taal_ = action(setup_, "taal", "Language");
    separator(setup_, "streep1");
    QMenu* interval = setup_->addMenu("Dia interval (sec)");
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

    helpmenu_ = menuBar()->addMenu("Help");
    helpmenu_->setObjectName("helpmenu");
    help_ = action(helpmenu_, "help", "Help");
    Over_ = action(helpmenu_, "Over", "About");

    // The usual keys. Ctrl+Q ends as "End program" does; Delete works on the project list only, so
    // it never takes lines away while a text box has the keyboard.
    saveproject_->setShortcut(QKeySequence::Save);
    Loadproject_->setShortcut(QKeySequence::Open);
    Eindeprog_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    help_->setShortcut(QKeySequence::HelpContents);
    auto* remove = new QShortcut(QKeySequence::Delete, sortlijst_, nullptr, nullptr, Qt::WidgetShortcut);
    remove->setObjectName("deleteShortcut");
    connect(remove, &QShortcut::activated, this, &hoofdscherm::deleteEntries);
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

void hoofdscherm::connectControls() {
    auto button = [this](const char* name) { return qobject_cast<QAbstractButton*>(control(name)); };

    // Menus.
    connect(saveproject_, &QAction::triggered, this, &hoofdscherm::saveProjectAs);
    connect(Loadproject_, &QAction::triggered, this, &hoofdscherm::openProject);
    connect(projectleegmaken_, &QAction::triggered, this, &hoofdscherm::resetProject);
    connect(Eindeprog_, &QAction::triggered, this, [this] { endProgram_(); });
    connect(Diashow_, &QAction::triggered, this, &hoofdscherm::runSlideShow);
    connect(taal_, &QAction::triggered, this, &hoofdscherm::openLanguageDialog);
    connect(backupcopy_, &QAction::toggled, this, [this](bool on) { state_.BackupCopy = on; });
    connect(keepfiledates_, &QAction::triggered, this, &hoofdscherm::setKeepFileDates);
    connect(restorefoto_, &QAction::triggered, this, &hoofdscherm::restoreShownPhoto);
    connect(help_, &QAction::triggered, this, &hoofdscherm::openHelp);
    connect(Over_, &QAction::triggered, this, &hoofdscherm::openAbout);

    // Information panel.
    connect(editdatorg_, &QToolButton::clicked, this, &hoofdscherm::editOriginalDate);
    connect(editdatdig_, &QToolButton::clicked, this, &hoofdscherm::editDigitizedDate);
    connect(editomschr_, &QToolButton::clicked, this, &hoofdscherm::openRemarkDialog);
    connect(savefotobutton_, &QPushButton::clicked, this, &hoofdscherm::savePhoto);
    connect(Command1_, &QPushButton::clicked, this, [this] { writeLanguageFile(state_.LanguageTable, state_.LanguageTextCount, languageFolder(state_.ProgramFolder)); });

    // File panel.
    connect(FolderBrowser1_, &FolderBrowser::Change, this, [this] { setFileFolder(FolderBrowser1_->Text()); });
    // A picker opens at its own folder; the export's, before it has one, at the file panel's.
    FolderBrowser2_->setFallbackFolder([this] { return FolderBrowser1_->Text(); });
    connect(File1_, &QListWidget::itemDoubleClicked, this, &hoofdscherm::openPhotoFromFileList);
    connect(button("Toevoegen"), &QAbstractButton::clicked, this, &hoofdscherm::addFiles);
    connect(button("allesselecteren"), &QAbstractButton::clicked, this, &hoofdscherm::selectAllFilesInList);

    // Project list.
    connect(button("deletefoto"), &QAbstractButton::clicked, this, &hoofdscherm::deleteEntries);
    connect(button("omhoog"), &QAbstractButton::clicked, this, &hoofdscherm::moveUp);
    connect(button("omlaag"), &QAbstractButton::clicked, this, &hoofdscherm::moveDown);
    connect(button("Datumsort"), &QAbstractButton::clicked, this, &hoofdscherm::sortDates);
    connect(button("selectall"), &QAbstractButton::clicked, this, &hoofdscherm::selectAllLines);
    connect(button("deselect"), &QAbstractButton::clicked, this, &hoofdscherm::deselectAllLines);
    connect(button("setselect"), &QAbstractButton::clicked, this, &hoofdscherm::selectSetLines);
    connect(button("alignsets"), &QAbstractButton::clicked, this, &hoofdscherm::alignSets);
    connect(button("ZetSetmasker"), &QAbstractButton::clicked, this, &hoofdscherm::shiftSetMask);
    connect(sortlijst_, &QListView::clicked, this, [this](const QModelIndex& index) { entryClicked(index.row()); });
    // Moving to another line with the keyboard counts as a click on it, as in a list box.
    sortlijst_->installEventFilter(this);
    connect(sortlijst_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (keyOnList_ && current.isValid()) entryClicked(current.row());
            });

    // Export panel.
    connect(button("bExport"), &QAbstractButton::clicked, this, &hoofdscherm::startExport);

    // Tab goes through the panels from left to right, each from top to bottom.
    const char* const order[] = {"editdatorg", "editdatdig", "editomschr", "savefotobutton", "sortlijst", "omhoog",
                                 "deletefoto", "omlaag", "Datumsort", "ZetSetmasker", "selectall", "setselect",
                                 "alignsets", "deselect", "FolderBrowser1", "File1", "Toevoegen", "allesselecteren",
                                 "setselectie", "tNaamexport", "FolderBrowser2", "bExport"};
    QWidget* previous = nullptr;
    for (const char* name : order) {
        QWidget* w = control(name);
        if (auto* browser = qobject_cast<FolderBrowser*>(w)) {
            // Into the text box, then the browse button.
            if (previous) setTabOrder(previous, browser->txtFolder());
            setTabOrder(browser->txtFolder(), browser->cmdBrowse());
            previous = browser->cmdBrowse();
            continue;
        }
        w->setFocusPolicy(Qt::StrongFocus);
        if (previous) setTabOrder(previous, w);
        previous = w;
    }
}

void hoofdscherm::mirrorSettings() {
    backupcopy_->setChecked(state_.BackupCopy);
    keepfiledates_->setChecked(state_.KeepFileDates);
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
    SchermInput in;
    in.twipsPerPixel = tpp;
    in.taskBarPixels = taskBarPixels();
    place(schermLayout(schermInputFor(central_->size(), in.taskBarPixels, tpp)));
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

void hoofdscherm::place(const ControlRects& rects) {
    const double tpp = twipsPerPixel();
    auto px = [tpp](int twips) { return static_cast<int>(std::lround(twips / tpp)); };
    for (const auto& [name, r] : rects)
        if (QWidget* w = control(name)) w->setGeometry(px(r.left), px(r.top), px(r.width), px(r.height));
    fitCaptions();
}

void hoofdscherm::fitCaptions() {
    // The information panel's caption column grows to its longest caption; the values then start
    // further right and end where they always end, before the edit buttons. The panel's other texts
    // elide beyond their controls and show whole in a tool tip.
    static const char* const captions[] = {"lfabrikant", "lmodel", "llengtebreedte", "lorgineel", "ldigitaal",
                                           "lomschrijving"};
    static const char* const values[] = {"fabricantl", "modell", "sizel", "datorgl", "datdigl", "omschrijvingl"};
    const double tpp = twipsPerPixel();
    auto px = [tpp](int twips) { return static_cast<int>(std::lround(twips / tpp)); };
    const TwipRect& designCaption = designRects().at("lfabrikant");
    const TwipRect& designValue = designRects().at("fabricantl");
    const int valueRight = px(designValue.left + designValue.width);
    int need = px(designCaption.width);
    for (const char* name : captions)
        need = std::max(need, static_cast<ElidedLabel*>(control(name))->wholeTextWidth());
    // The values keep at least half their design width.
    const int captionLeft = px(designCaption.left);
    const int gap = px(designValue.left - designCaption.left - designCaption.width);
    need = std::min(need, valueRight - px(designValue.width / 2) - gap - captionLeft);
    for (int i = 0; i < 6; ++i) {
        QWidget* c = control(captions[i]);
        QWidget* v = control(values[i]);
        c->setGeometry(captionLeft, c->y(), need, c->height());
        const int left = captionLeft + need + gap;
        v->setGeometry(left, v->y(), valueRight - left, v->height());
    }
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
    auto caption = [&](const char* name, int i) {
        if (auto* label = qobject_cast<QLabel*>(control(name))) label->setText(text(i));
        else if (auto* button = qobject_cast<QAbstractButton*>(control(name))) button->setText(text(i));
    };
    help_->setText(text(4));
    Over_->setText(text(5));
    setup_->setTitle(text(3));
    Bestand_->setTitle(text(1));
    Loadproject_->setText(text(2));
    saveproject_->setText(text(11));
    View_->setTitle(text(12));
    Diashow_->setText(text(13));
    projectleegmaken_->setText(text(14));
    Eindeprog_->setText(text(15));
    caption("Label7", 21);
    caption("Label8", 22);
    caption("Label9", 23);
    caption("Datumsort", 24);
    caption("selectall", 25);
    caption("ZetSetmasker", 26);
    caption("Toevoegen", 27);
    caption("allesselecteren", 25);
    caption("lBestnexport", 29);
    caption("lSetloc", 30);
    caption("lfabrikant", 31);
    caption("lmodel", 32);
    caption("llengtebreedte", 33);
    caption("lorgineel", 34);
    caption("ldigitaal", 35);
    caption("lomschrijving", 36);
    caption("savefotobutton", 37);
    control("omhoog")->setToolTip(text(38));
    control("omlaag")->setToolTip(text(39));
    control("deletefoto")->setToolTip(text(40));
    caption("setselect", 41);
    caption("deselect", 42);
    caption("alignsets", 56);
    restorefoto_->setText(text(57));
    keepfiledates_->setText(text(58));
    // The folder pickers take their title from the table when they open.
    FolderBrowser1_->setPickerTitle(text(9));
    FolderBrowser2_->setPickerTitle(text(9));
    applyMnemonics();
    applyAccessibleNames();
    fitCaptions();
}

void hoofdscherm::applyAccessibleNames() {
    // What a screen reader or an automation tool calls each control: its caption, or for a control
    // without one what it shows or does. Renewed with every language.
    auto text = [this](int i) { return QString::fromStdString(state_.LanguageTable[i]); };
    for (const auto& [name, w] : controls_) {
        if (auto* label = qobject_cast<QLabel*>(w)) label->setAccessibleName(label->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w); b && !b->text().isEmpty()) b->setAccessibleName(b->text());
    }
    control("Shape1")->setAccessibleName(text(21));
    control("Shape2")->setAccessibleName(text(22));
    control("Shape3")->setAccessibleName(text(23));
    Image1_->setAccessibleName(text(45));
    bestnaaml_->setAccessibleName(text(29));  // the path itself is its description
    sortlijst_->setAccessibleName(text(43));
    File1_->setAccessibleName(text(44));
    setselectie_->setAccessibleName(text(95));
    tNaamexport_->setAccessibleName(text(29));
    control("omhoog")->setAccessibleName(text(38));
    control("omlaag")->setAccessibleName(text(39));
    control("deletefoto")->setAccessibleName(text(40));
    editdatorg_->setAccessibleName(text(93) + " " + text(90));
    editdatdig_->setAccessibleName(text(93) + " " + text(91));
    editomschr_->setAccessibleName(text(93) + " " + text(36));
    FolderBrowser1_->setAccessibleNames(text(48), text(9));
    FolderBrowser2_->setAccessibleNames(text(30), text(9));
    // A value line is read with its caption: "Model: EOS 5D".
    const std::pair<const char*, QLabel*> lines[] = {
        {"lfabrikant", fabricantl_}, {"lmodel", modell_}, {"llengtebreedte", sizel_},
        {"lorgineel", datorgl_}, {"ldigitaal", datdigl_}, {"lomschrijving", omschrijvingl_}};
    for (const auto& [caption, value] : lines) value->setAccessibleName(static_cast<QLabel*>(control(caption))->text());
}

// ---- File panel and information panel --------------------------------------------------------------

void hoofdscherm::setFileFolder(const QString& folder) {
    fileFolder_ = toBytes(folder);
    File1_->clear();
    if (fileFolder_.empty()) return;
    // Listed by the core off the event loop's thread; a cancelled listing shows what it found.
    std::vector<FileListName> names;
    const std::string listed = fileFolder_;
    longwork::run(this, longWorkTexts(65, 68), [&](const WorkControl& c) { names = listFileNames(listed, c); });
    fillFileList(File1_, names);
}

void hoofdscherm::openPaths(const QStringList& paths) {
    if (paths.isEmpty()) return;
    const QFileInfo first(paths.front());
    const QString folder = first.isDir() ? first.absoluteFilePath() : first.absolutePath();
    FolderBrowser1_->setText(folder);
    if (fileFolder_ != toBytes(folder)) setFileFolder(folder);  // an unchanged text reports no change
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

void hoofdscherm::openPhotoFromFileList(QListWidgetItem* item) {
    if (!item) return;
    const std::string path = joinPath(fileFolder_, item->data(Qt::UserRole).toByteArray().toStdString());
    showPhoto(state_, path);
    if (state_.Shown.type != FileType::Unknown)
        showPhotoInfo(path);
    else
        savefotobutton_->setEnabled(false);  // the edit belonged to the photo shown before
    state_.ChangeTarget = ChangeFile;
}

void hoofdscherm::loadPreview(const std::string& path) {
    shownPicture_ = path;
    // Decoded at the size it is shown, in device pixels, with its proportions.
    const qreal ratio = Image1_->devicePixelRatioF();
    QImage image = decodePicture(fromBytes(path), Image1_->size() * ratio);
    image.setDevicePixelRatio(ratio);
    Image1_->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void hoofdscherm::showStartPicture() {
    shownPicture_.clear();
    const qreal ratio = Image1_->devicePixelRatioF();
    QPixmap picture = startPicture(Image1_->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    Image1_->setPixmap(picture);
}

void hoofdscherm::setValueLine(QLabel* label, bool found, const QString& value) {
    label->setText(found ? ": " + value : QString(NotAvailable));
}

void hoofdscherm::showPhotoInfo(const std::string& path) {
    const auto& f = state_.Shown.fields;
    const auto& found = state_.Shown.found;
    // A photo newly shown has no unsaved change: "Save photo" waits for an edit of this photo.
    savefotobutton_->setEnabled(false);
    loadPreview(path);
    bestnaaml_->setText(fromBytes(path));
    bestnaaml_->setAccessibleDescription(bestnaaml_->text());
    // Exif texts are Latin-1; a clip's metadata keys are UTF-8.
    const auto exifText = [clip = state_.Shown.type == FileType::QuickTime](const std::string& t) {
        return clip ? QString::fromUtf8(t.data(), static_cast<int>(t.size()))
                    : QString::fromLatin1(t.data(), static_cast<int>(t.size()));
    };
    setValueLine(fabricantl_, found[ExifMake], exifText(f.Make));
    setValueLine(modell_, found[ExifModel], exifText(f.Model));
    setValueLine(sizel_, found[ExifWidth] && found[ExifHeight],
                 QString::fromLatin1(f.PixelYDimension) + "x" + QString::fromLatin1(f.PixelXDimension));
    setValueLine(omschrijvingl_, found[ExifComment], QString::fromStdString(remarkText(" " + f.UserCommentValue)));
    editomschr_->setEnabled(found[ExifComment]);
    const bool original = !state_.ShownOriginal.empty(), digitized = !state_.ShownDigitized.empty();
    setValueLine(datorgl_, original, QString::fromLatin1(last19(state_.ShownOriginal)));
    editdatorg_->setEnabled(original);
    setValueLine(datdigl_, digitized, QString::fromLatin1(last19(state_.ShownDigitized)));
    editdatdig_->setEnabled(digitized);
    updateRestoreAction();
}

void hoofdscherm::editDigitizedDate() {
    state_.ChangeTarget = ChangeFile;
    state_.ChangeBase = last19(state_.ShownDigitized);
    state_.ChangeMask = BlankMask;
    const QString title = QString::fromStdString(state_.LanguageTable[93] + " " + state_.LanguageTable[91]);
    bool combine = true;
    if (!openChangeDialog(title, combine) || state_.ChangeResult == state_.ChangeBase) return;
    const std::string stored = std::string(1, '\0') + state_.ChangeResult;
    const QString shown = QString::fromLatin1(state_.ChangeResult);
    state_.ShownDigitized = stored;
    datdigl_->setText(": " + shown);
    if (combine && !state_.ShownOriginal.empty()) {
        state_.ShownOriginal = stored;
        datorgl_->setText(": " + shown);
    }
    updateSaveButton();
}

void hoofdscherm::editOriginalDate() {
    int entry = -1;
    if (state_.ChangeTarget == ChangeFile) {
        state_.ChangeBase = last19(state_.ShownOriginal);
        state_.ChangeMask = BlankMask;
    } else if (state_.ChangeTarget == ChangeEntry) {
        // The entry on the list's current line: its timestamp with its set's correction is the base, and
        // its own mask is what the dialog edits.
        entry = sortlijst_->currentIndex().row();
        if (entry < 0 || entry >= state_.project.EntryCount()) return;
        const int set = entrySetNumber(state_.project.ProjectTable[entry]);
        state_.ChangeBase = applyShift(last19(state_.ShownOriginal), state_.project.SetShift[set],
                                       state_.ChangeTarget);
        state_.ChangeMask = state_.project.ProjectTable[entry].ProjectShift;
    }
    const QString title = QString::fromStdString(state_.LanguageTable[93] + " " + state_.LanguageTable[90]);
    bool combine = true;
    if (!openChangeDialog(title, combine) || state_.ChangeResult == state_.ChangeBase) return;
    const std::string stored = std::string(1, '\0') + state_.ChangeResult;
    const QString shown = QString::fromLatin1(state_.ChangeResult);
    state_.ShownOriginal = stored;
    datorgl_->setText(": " + shown);
    if (combine && !state_.ShownDigitized.empty()) {
        state_.ShownDigitized = stored;
        datdigl_->setText(": " + shown);
    }
    if (state_.ChangeTarget == ChangeEntry && entry >= 0 && entry < state_.project.EntryCount()) {
        // A project entry: its mask and its line change, the photo file does not.
        ProjectEntry& e = state_.project.ProjectTable[entry];
        e.ProjectShift = state_.ChangeMask;
        rewriteLineTimestamp(e.ProjectLine, state_.ChangeResult);
        projectModel_->lineChanged(entry);
    } else {
        updateSaveButton();
    }
}

void hoofdscherm::updateSaveButton() {
    const TimestampChange change = pendingChange(state_);
    savefotobutton_->setEnabled(state_.ChangeTarget == ChangeFile &&
                                (!change.original.empty() || !change.digitized.empty()));
}

void hoofdscherm::savePhoto() {
    if (state_.ChangeTarget != ChangeFile) return;
    const std::string path = state_.Shown.path;
    const WriteResult r = saveShownPhoto(state_, state_.KeepFileDates);
    if (r.ok) {
        // The photo as it is now on disk.
        showPhotoInfo(path);
        return;
    }
    // The button stays enabled when the write failed, so the user can try again.
    showReport(QString::fromStdString(state_.LanguageTable[37]), QString::fromStdString(state_.LanguageTable[18]),
               {fromBytes(path) + ": " + QString::fromStdString(r.error)});
}

void hoofdscherm::showReport(const QString& title, const QString& heading, const QStringList& lines) {
    ReportDialog dialog(title, heading, lines, QString::fromStdString(state_.LanguageTable[6]), this);
    dialog.exec();
}

// ---- Project list ----------------------------------------------------------------------------------

void hoofdscherm::addFiles() {
    if (File1_->count() == 0) return;
    QModelIndexList rows = File1_->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> names;
    names.reserve(rows.size());
    for (const QModelIndex& index : rows) names.push_back(index.data(Qt::UserRole).toByteArray().toStdString());
    if (names.empty()) return;
    // The reads run off the event loop's thread on a copy of the project, which the list keeps showing
    // meanwhile; the copy, with the files added so far when cancelled, then becomes the project.
    Project work = state_.project;
    const std::string set = setselectie_->currentText().toStdString();
    longwork::run(this, longWorkTexts(64, 67), [&](const WorkControl& c) {
        addSelectedFiles(work, fileFolder_, names, set, c);
    });
    state_.project = std::move(work);
    projectModel_->reload();
}

void hoofdscherm::deleteEntries() {
    deleteSelectedEntries(state_.project);
    projectModel_->reload();
}

void hoofdscherm::moveUp() {
    moveSelectedUp(state_.project);
    projectModel_->reload();
}

void hoofdscherm::moveDown() {
    moveSelectedDown(state_.project);
    projectModel_->reload();
}

void hoofdscherm::sortDates() {
    // Each pass lets the window repaint; input waits, so no click can change the list mid-sort.
    sortOnDate(state_.project, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    projectModel_->reload();
}

void hoofdscherm::selectAllLines() {
    selectAllEntries(state_.project);
    projectModel_->marksChanged();
}

void hoofdscherm::deselectAllLines() {
    deselectAllEntries(state_.project);
    projectModel_->marksChanged();
}

void hoofdscherm::selectAllFilesInList() {
    if (File1_->count() > 0) File1_->selectAll();
}

void hoofdscherm::entryClicked(int row) {
    if (showEntry(state_, row)) showPhotoInfo(state_.Shown.path);
}

void hoofdscherm::selectSetLines() {
    state_.SelectedSet = 0;
    if (chooseSet() == 0) return;
    selectSet(state_.project, state_.SelectedSet);
    projectModel_->marksChanged();
}

void hoofdscherm::shiftSetMask() {
    state_.SelectedSet = 0;
    const int set = chooseSet();
    if (set < 1 || set > 15) return;
    // The dialog edits the set's mask itself: it opens on it and shows what it does, on no time of its own.
    const int caller = state_.ChangeTarget;
    state_.ChangeTarget = ChangeSet;
    state_.ChangeMask = state_.project.SetShift[set];
    state_.ChangeBase = "0000:00:00 00:00:00";
    const QString title = QString::fromStdString(state_.LanguageTable[26]) + " - SET " +
                          QString::number(set).rightJustified(2, '0');
    bool combine = true;
    const bool accepted = openChangeDialog(title, combine);
    // The lines are rewritten with ordinary arithmetic, after the dialog's set mode has ended; the photo
    // shown keeps its own mode, so its date dialog opens for it again.
    state_.ChangeTarget = caller == ChangeSet ? ChangeNone : caller;
    if (!accepted) return;
    applySetShift(set, state_.ChangeMask);
}

void hoofdscherm::applySetShift(int set, const std::string& mask) {
    // Rewritten off the event loop's thread on a copy; the list shows the old lines until it is done.
    // Cancelled, the copy is dropped and the project stays as it was.
    Project work = state_.project;
    if (!longwork::run(this, longWorkTexts(66, 0), [&](const WorkControl&) { applySetMask(work, set, mask); }))
        return;
    state_.project = std::move(work);
    projectModel_->reload();
}

longwork::Texts hoofdscherm::longWorkTexts(int label, int count) const {
    auto text = [this](int i) { return QString::fromStdString(state_.LanguageTable[static_cast<std::size_t>(i)]); };
    return {text(63), text(label), count ? text(count) : QString(), text(8), text(69)};
}

// ---- Project file ----------------------------------------------------------------------------------

QString withProjectSuffix(const QString& name) {
    // The load dialog lists "*.kvo" only: a project saved under another name could not be found again.
    if (name.isEmpty() || name.endsWith(".kvo", Qt::CaseInsensitive)) return name;
    return name + ".kvo";
}

QString hoofdscherm::chooseProjectFile(bool save) {
    if (!opensave_) {
        opensave_ = new QFileDialog(this);
        opensave_->setObjectName("opensave");
        opensave_->setNameFilter("Kavelora (*.kvo)");
    }
    opensave_->setWindowTitle(QString::fromStdString(state_.LanguageTable[save ? 11 : 2]));
    opensave_->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    opensave_->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!lastProjectName_.isEmpty()) opensave_->selectFile(lastProjectName_);
    if (opensave_->exec() != QDialog::Accepted) return {};
    const QString chosen = opensave_->selectedFiles().value(0);
    if (!chosen.isEmpty()) lastProjectName_ = chosen;
    return chosen;
}

void hoofdscherm::openProject() {
    const QString name = chooseProjectFile(false);
    if (name.isEmpty()) return;
    loadProject(state_.project, toBytes(name));
    projectModel_->reload();
}

void hoofdscherm::saveProjectAs() {
    const QString name = withProjectSuffix(chooseProjectFile(true));
    if (name.isEmpty()) return;
    lastProjectName_ = name;
    saveProject(state_.project, toBytes(name));
}

void hoofdscherm::resetProject() {
    clearProject(state_.project);
    projectModel_->reload();
}

// ---- Export ----------------------------------------------------------------------------------------

void hoofdscherm::startExport() {
    // An empty folder text names no folder: nothing is written (it would otherwise mean the root).
    const std::string folder = toBytes(FolderBrowser2_->Text());
    if (folder.empty()) return;
    state_.ExportFolder = prepareExportFolder(folder);
    if (state_.ExportFolder.empty()) return;
    runExportDialog();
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

void hoofdscherm::runExportDialog() {
    if (!fProgress_) fProgress_ = new fProgress(state_, this, [this] { return toBytes(tNaamexport_->text()); });
    fProgress_->exec();
    const ExportReport& report = fProgress_->report();
    if (report.skipped.empty()) return;
    QStringList lines;
    for (const ExportSkip& skip : report.skipped)
        lines << QString::number(skip.index + 1) + "  " + fromBytes(skip.path) + ": " + QString::fromStdString(skip.reason);
    showReport(QString::fromStdString(state_.LanguageTable[16]),
               QString::fromStdString(state_.LanguageTable[17]), lines);
}

void hoofdscherm::openRemarkDialog() {
    if (!commentaarinvoer_) commentaarinvoer_ = new commentaarinvoer(state_, this);
    commentaarinvoer_->exec();
}

void hoofdscherm::openLargeView() {
    if (!Toonfotogroot_) Toonfotogroot_ = new Toonfotogroot(state_, this);
    if (!shownPicture_.empty()) {
        Toonfotogroot_->showLargeView(fromBytes(shownPicture_));
        return;
    }
    // The start picture, drawn large at the screen's device pixels.
    const qreal ratio = devicePixelRatioF();
    QImage start = startPicture(Image1_->size() * 3 * ratio).toImage();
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

bool hoofdscherm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == sortlijst_ && event->type() == QEvent::KeyPress) {
        // The view handles the key right after this filter; the mark lasts until then.
        keyOnList_ = true;
        QTimer::singleShot(0, this, [this] { keyOnList_ = false; });
    }
    if (watched == File1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && File1_->currentItem()) {
            openPhotoFromFileList(File1_->currentItem());
            return true;
        }
    }
    if (watched == Image1_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && Image1_->rect().contains(mouse->position().toPoint())) openLargeView();
    }
    return QMainWindow::eventFilter(watched, event);
}

void hoofdscherm::closeEvent(QCloseEvent* event) {
    saveSettings(state_);
    event->accept();
}

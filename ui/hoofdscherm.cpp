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
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QWindowStateChangeEvent>

#include "core/session.h"
#include "core/settings.h"
#include "i18n/language.h"
#include "metadata/exif_reader.h"
#include "metadata/file_types.h"
#include "metadata/timestamp_writer.h"
#include "metadata/timestamps.h"
#include "project/export.h"
#include "project/project_file.h"
#include "project/project_list.h"
#include "project/sets.h"
#include "ui/changedate.h"
#include "ui/commentaarinvoer.h"
#include "ui/folderbrowser.h"
#include "ui/fprogress.h"
#include "ui/helpform.h"
#include "ui/icons.h"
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

// The remark line: the comment's whole value is the 8-byte character code, then the text (which need
// not end in a NUL). "UNICODE" text is UCS-2 in the file's byte order, which shows in where the zero
// bytes of Latin letters fall; every other code is shown as Latin-1. NULs and trailing blanks are
// dropped.
QString remarkText(const std::string& value) {
    if (value.size() <= 8) return {};
    const std::string code = value.substr(0, 8);
    const std::string body = value.substr(8);
    QString text;
    if (code.rfind("UNICODE", 0) == 0) {
        int zeroHigh = 0, zeroLow = 0;
        for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
            zeroHigh += body[i] == '\0';
            zeroLow += body[i + 1] == '\0';
        }
        const bool bigEndian = zeroHigh > zeroLow;
        for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
            const auto a = static_cast<unsigned char>(body[i]);
            const auto b = static_cast<unsigned char>(body[i + 1]);
            const char16_t unit = bigEndian ? static_cast<char16_t>(a << 8 | b) : static_cast<char16_t>(b << 8 | a);
            if (unit != 0) text.append(QChar(unit));
        }
    } else {
        for (char c : body)
            if (c != '\0') text.append(QChar(static_cast<unsigned char>(c)));
    }
    while (text.endsWith(' ')) text.chop(1);
    return text;
}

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

    // Open at the design size where the screen has room for it; scherm fits the panels either way.
    const double tpp = twipsPerPixel();
    QSize size(static_cast<int>(std::lround(DesignInsideWidth / tpp)),
               static_cast<int>(std::lround(DesignInsideHeight / tpp)) + menuBar()->sizeHint().height());
    if (QScreen* screen = this->screen()) size = size.boundedTo(screen->availableGeometry().size());
    resize(size);

    kavelora::startUp(state_, [this] { scherm(); }, [this] { applyLanguage(); });
    mirrorSettings();
}

hoofdscherm::~hoofdscherm() = default;

QLabel* hoofdscherm::addLabel(const char* name, const QString& caption) {
    auto* label = new QLabel(caption, central_);
    label->setObjectName(name);
    controls_[name] = label;
    return label;
}

QPushButton* hoofdscherm::addButton(const char* name, const QString& caption) {
    auto* button = new QPushButton(caption, central_);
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
    Image1_ = addLabel("Image1", "");
    Image1_->setScaledContents(true);
    Image1_->setCursor(Qt::PointingHandCursor);
    Image1_->installEventFilter(this);
    Image1_->setPixmap(startPicture(QSize(233, 169)));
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

    helpmenu_ = menuBar()->addMenu("Help");
    helpmenu_->setObjectName("helpmenu");
    help_ = action(helpmenu_, "help", "Help");
    Over_ = action(helpmenu_, "Over", "About");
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
}

void hoofdscherm::mirrorSettings() {
    backupcopy_->setChecked(state_.BackupCopy);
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
    const QSize outer = frameGeometry().size();
    SchermInput in;
    in.outerWidth = static_cast<int>(std::lround(outer.width() * tpp));
    in.outerHeight = static_cast<int>(std::lround(outer.height() * tpp));
    in.taskBarPixels = taskBarPixels();
    in.twipsPerPixel = tpp;
    place(schermLayout(in));
}

void hoofdscherm::place(const ControlRects& rects) {
    const double tpp = twipsPerPixel();
    auto px = [tpp](int twips) { return static_cast<int>(std::lround(twips / tpp)); };
    for (const auto& [name, r] : rects)
        if (QWidget* w = control(name)) w->setGeometry(px(r.left), px(r.top), px(r.width), px(r.height));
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
    // The folder pickers take their title from the table when they open.
    FolderBrowser1_->setPickerTitle(text(9));
    FolderBrowser2_->setPickerTitle(text(9));
}

// ---- File panel and information panel --------------------------------------------------------------

void hoofdscherm::setFileFolder(const QString& folder) {
    fileFolder_ = toBytes(folder);
    File1_->clear();
    // Listed from the native name bytes, kept per item, so a name that is not valid UTF-8 still opens.
    // Every type the program reads, by extension without regard to case; hidden files are left out as a
    // file list does.
    struct Name {
        QString shown;
        std::string bytes;
    };
    std::vector<Name> names;
    std::error_code ec;
    if (!fileFolder_.empty()) {
        for (std::filesystem::directory_iterator it(fileFolder_, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().native();
            if (name.empty() || name[0] == '.') continue;
            if (!isListedExtension(it->path().extension().native())) continue;
            std::error_code statError;
            if (!it->is_regular_file(statError)) continue;
            names.push_back({fromBytes(name), name});
        }
    }
    std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) {
        const int c = a.shown.compare(b.shown, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.bytes < b.bytes;
    });
    File1_->setUpdatesEnabled(false);
    for (const Name& n : names) {
        auto* item = new QListWidgetItem(n.shown);
        item->setData(Qt::UserRole, QByteArray::fromStdString(n.bytes));
        File1_->addItem(item);
    }
    File1_->setUpdatesEnabled(true);
}

void hoofdscherm::openPhotoFromFileList(QListWidgetItem* item) {
    if (!item) return;
    const std::string path = fileFolder_ + "/" + item->data(Qt::UserRole).toByteArray().toStdString();
    showPhoto(state_, path);
    if (state_.Shown.type != FileType::Unknown) showPhotoInfo(path);
    state_.ChangeTarget = ChangeFile;
}

void hoofdscherm::loadPreview(const std::string& path) {
    shownPicture_ = path;
    // Decoded at the size it is shown.
    const QImage image = decodePicture(fromBytes(path), Image1_->size());
    Image1_->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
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
    setValueLine(fabricantl_, found[ExifMake], QString::fromLatin1(f.Make.data(), static_cast<int>(f.Make.size())));
    setValueLine(modell_, found[ExifModel], QString::fromLatin1(f.Model.data(), static_cast<int>(f.Model.size())));
    setValueLine(sizel_, found[ExifWidth] && found[ExifHeight],
                 QString::fromLatin1(f.PixelYDimension) + "x" + QString::fromLatin1(f.PixelXDimension));
    setValueLine(omschrijvingl_, found[ExifComment], remarkText(f.UserCommentValue));
    editomschr_->setEnabled(found[ExifComment]);
    const bool original = !state_.ShownOriginal.empty(), digitized = !state_.ShownDigitized.empty();
    setValueLine(datorgl_, original, QString::fromLatin1(last19(state_.ShownOriginal)));
    editdatorg_->setEnabled(original);
    setValueLine(datdigl_, digitized, QString::fromLatin1(last19(state_.ShownDigitized)));
    editdatdig_->setEnabled(digitized);
}

void hoofdscherm::editDigitizedDate() {
    state_.ChangeTarget = ChangeFile;
    state_.ChangeBase = last19(state_.ShownDigitized);
    state_.ChangeMask = BlankMask;
    const QString title = QString::fromStdString(state_.LanguageTable[93] + " " + state_.LanguageTable[91]);
    bool combine = true;
    openChangeDialog(title, combine);
    if (state_.ChangeResult == state_.ChangeBase) return;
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
    openChangeDialog(title, combine);
    if (state_.ChangeResult == state_.ChangeBase) return;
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
    const WriteResult r = saveShownPhoto(state_);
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
    addSelectedFiles(state_.project, fileFolder_, names, setselectie_->currentText().toStdString());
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
    state_.ChangeTarget = ChangeSet;
    state_.ChangeMask = state_.project.SetShift[set];
    state_.ChangeBase = applyShift("0000:00:00 00:00:00", state_.ChangeMask, state_.ChangeTarget);
    const QString title = QString::fromStdString(state_.LanguageTable[93] + " " + state_.LanguageTable[90]);
    bool combine = true;
    openChangeDialog(title, combine);
    // The lines are rewritten with ordinary arithmetic, after the dialog's set mode has ended.
    state_.ChangeTarget = ChangeNone;
    applySetMask(state_.project, set, state_.ChangeMask);
    projectModel_->reload();
}

// ---- Project file ----------------------------------------------------------------------------------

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
    const QString name = chooseProjectFile(true);
    if (name.isEmpty()) return;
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

void hoofdscherm::openChangeDialog(const QString& title, bool& datecomboChecked) {
    if (!changedate_) changedate_ = new changedate(state_, this);
    changedate_->setWindowTitle(title);
    changedate_->datecomboBox()->setChecked(datecomboChecked);
    changedate_->exec();
    datecomboChecked = changedate_->datecomboBox()->isChecked();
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
    Toonfotogroot_->showLargeView(fromBytes(shownPicture_));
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

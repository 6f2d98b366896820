// The main window: created at start-up, lives until the program ends. Four panels (photo information,
// project list, file selection, export), the footer and the menu bar; every operation calls the core.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <QMainWindow>

#include "session/declararties.h"
#include "ui/hoofdscherm_layout.h"
#include "ui/longwork.h"

class QAction;
class QActionGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QLineEdit;
class QListView;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;
class QToolButton;
class FolderBrowser;
class ProjectListModel;

class changedate;
class Setselector;
class Taalselect;
class fProgress;
class commentaarinvoer;
class Toonfotogroot;
class Helpform;
class overscherm;

// The name "Save project" stores under: as chosen, with ".kvo" added unless it ends so in any case.
QString withProjectSuffix(const QString& name);

// What scherm hands the layout for an inside size (pixels, below the menu bar).
kavelora::SchermInput schermInputFor(QSize inside, int taskBarPixels, double twipsPerPixel);

class hoofdscherm : public QMainWindow {
    Q_OBJECT
public:
    explicit hoofdscherm(kavelora::Declararties& state, QWidget* parent = nullptr);
    ~hoofdscherm() override;

    kavelora::Declararties& state() { return state_; }

    // Places and sizes the controls from the window's inside size and the task bar's height.
    void scherm();
    // The least inside size (twips, menu bar not counted) at which no controls overlap.
    static QSize minimumInsideTwips();
    // Loads the caption table and puts its texts on the window.
    void applyLanguage();

    // Twips per pixel of the window's screen (15 at 96 dots per inch).
    double twipsPerPixel() const;
    // Height in pixels of a panel docked at the screen's bottom (0 without one).
    int taskBarPixels() const;

    // What "Einde" does: end at once without the close handling. Tests replace it.
    void setEndProgram(std::function<void()> end) { endProgram_ = std::move(end); }

    // Operations started by the controls, public so that the window can be driven as the user would.
    void openPhotoFromFileList(QListWidgetItem* item);
    void showPhotoInfo(const std::string& path);
    void editOriginalDate();
    void editDigitizedDate();
    void savePhoto();
    void updateSaveButton();
    void showReport(const QString& title, const QString& heading, const QStringList& lines);
    void setFileFolder(const QString& folder);
    // The paths given on the command line: a folder is listed in the file panel; for photos, the first
    // one's folder is listed, the photos of it among them are selected and the first is shown.
    void openPaths(const QStringList& paths);
    // What a set shift does once its dialogs have given the mask: set's mask becomes mask and the
    // project's lines are rewritten, off the event loop's thread.
    void applySetShift(int set, const std::string& mask);
    // "Align sets" on the selected lines, "Restore photo from backup", "Keep file dates"
    // (hoofdscherm_align.cpp).
    void alignSets();
    void restoreShownPhoto();
    void setKeepFileDates(bool on);
    // The folder File1 lists, as native path bytes.
    const std::string& fileFolder() const { return fileFolder_; }
    // The path of the picture Image1 shows (empty before the first photo).
    const std::string& shownPicturePath() const { return shownPicture_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPanels();
    void buildMenus();
    void connectControls();
    void mirrorSettings();
    void setSlideInterval(int code);
    QLabel* addLabel(const char* name, const QString& caption);
    QPushButton* addButton(const char* name, const QString& caption);
    QToolButton* addPictureButton(const char* name);
    QWidget* addShape(const char* name, const QColor& colour);
    void place(const kavelora::ControlRects& rects);
    void fitCaptions();
    void applyMnemonics();
    void applyAccessibleNames();
    QSize frameExtra() const;
    QSize startSize() const;
    void keepOnScreen();
    void showStartPicture();
    QWidget* control(const std::string& name) const;
    void setValueLine(QLabel* label, bool found, const QString& value);
    void loadPreview(const std::string& path);
    void updateRestoreAction();

    // Project list operations.
    void addFiles();
    void deleteEntries();
    void moveUp();
    void moveDown();
    void sortDates();
    void selectAllLines();
    void deselectAllLines();
    void selectAllFilesInList();
    void entryClicked(int row);
    void selectSetLines();
    void shiftSetMask();
    // Project file commands.
    void openProject();
    void saveProjectAs();
    void resetProject();
    QString chooseProjectFile(bool save);
    void startExport();
    // The progress dialog's texts for long work: label and count are language-table numbers (0: none).
    longwork::Texts longWorkTexts(int label, int count) const;

    // The dialogs, each created on first use and kept.
    // True when the user left the dialog with OK.
    bool openChangeDialog(const QString& title, bool& datecomboChecked);
    int chooseSet();
    void openLanguageDialog();
    void runExportDialog();
    void openRemarkDialog();
    void openLargeView();
    void runSlideShow();
    void openHelp();
    void openAbout();

    kavelora::Declararties& state_;
    std::function<void()> endProgram_;
    std::map<std::string, QWidget*> controls_;
    QWidget* central_ = nullptr;

    // Photo information panel.
    QLabel* bestnaaml_ = nullptr;
    QLabel* Image1_ = nullptr;
    QLabel* fabricantl_ = nullptr;
    QLabel* modell_ = nullptr;
    QLabel* sizel_ = nullptr;
    QLabel* datorgl_ = nullptr;
    QLabel* datdigl_ = nullptr;
    QLabel* omschrijvingl_ = nullptr;
    QToolButton* editdatorg_ = nullptr;
    QToolButton* editdatdig_ = nullptr;
    QToolButton* editomschr_ = nullptr;
    QPushButton* savefotobutton_ = nullptr;
    QPushButton* Command1_ = nullptr;
    // Project list.
    QListView* sortlijst_ = nullptr;
    ProjectListModel* projectModel_ = nullptr;
    // File panel.
    FolderBrowser* FolderBrowser1_ = nullptr;
    QListWidget* File1_ = nullptr;
    QComboBox* setselectie_ = nullptr;
    // Export panel.
    QLineEdit* tNaamexport_ = nullptr;
    FolderBrowser* FolderBrowser2_ = nullptr;
    QLabel* bodeml_ = nullptr;

    // Menus.
    QMenu* Bestand_ = nullptr;
    QMenu* View_ = nullptr;
    QMenu* setup_ = nullptr;
    QMenu* helpmenu_ = nullptr;
    QAction* saveproject_ = nullptr;
    QAction* Loadproject_ = nullptr;
    QAction* projectleegmaken_ = nullptr;
    QAction* Eindeprog_ = nullptr;
    QAction* Diashow_ = nullptr;
    QAction* taal_ = nullptr;
    QAction* backupcopy_ = nullptr;
    QAction* keepfiledates_ = nullptr;
    QAction* restorefoto_ = nullptr;
    QAction* sec1_ = nullptr;
    QAction* sec5_ = nullptr;
    QAction* sec10_ = nullptr;
    QAction* help_ = nullptr;
    QAction* Over_ = nullptr;

    QFileDialog* opensave_ = nullptr;
    QString lastProjectName_;
    bool keyOnList_ = false;  // a key press on sortlijst is being handled
    bool keptOnScreen_ = false;
    std::string fileFolder_;
    std::string shownPicture_;

    changedate* changedate_ = nullptr;
    // Align sets: for each pair of sets (lower number first), the set whose clock the user said was right.
    std::map<std::pair<int, int>, int> rightClock_;
    // Asks which of two sets had the right clock, naming each with the camera of one of its lines; 0 on Cancel.
    int askRightClock(int setA, const std::string& photoA, int setB, const std::string& photoB);
    Setselector* Setselector_ = nullptr;
    Taalselect* Taalselect_ = nullptr;
    fProgress* fProgress_ = nullptr;
    commentaarinvoer* commentaarinvoer_ = nullptr;
    Toonfotogroot* Toonfotogroot_ = nullptr;
    Helpform* Helpform_ = nullptr;
    overscherm* overscherm_ = nullptr;
};

// The main window: created at start-up, lives until the program ends. It composes the four panels
// (photo information, project list, file selection, export) and the footer on its inside, places them
// from the window's size, builds the menus, owns the dialogs and routes the commands that need more
// than one panel or a dialog.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>

#include <QMainWindow>

#include "session/declararties.h"
#include "session/options.h"
#include "ui/hoofdscherm_layout.h"

class QAction;
class QLabel;
class QListWidgetItem;
class QMenu;

class ExportPanel;
class FilePanel;
class InfoPanel;
class ProjectPanel;

class changedate;
class Setselector;
class Taalselect;
class commentaarinvoer;
class Toonfotogroot;
class Helpform;
class overscherm;

// What scherm hands the layout for an inside size (pixels, below the menu bar).
kavelora::SchermInput schermInputFor(QSize inside, int taskBarPixels, double twipsPerPixel);

namespace kavelora {
class TripTimeline;
}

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
    // The pencil buttons of the information panel, through the change dialog (hoofdscherm_commands.cpp).
    void editOriginalDate();
    void editDigitizedDate();
    void showReport(const QString& title, const QString& heading, const QStringList& lines);
    void setFileFolder(const QString& folder);
    // The paths given on the command line: a folder is listed in the file panel; for photos, the first
    // one's folder is listed, the photos of it among them are selected and the first is shown.
    void openPaths(const QStringList& paths);
    // What a set shift does once its dialogs have given the mask: set's mask becomes mask and the
    // project's lines are rewritten, off the event loop's thread.
    void applySetShift(int set, const std::string& mask);
    // "Align sets" on the selected lines, "Restore photo from backup", "Keep file dates"
    // (hoofdscherm_commands.cpp).
    void alignSets();
    // View > "Trip timeline": the sets side by side on one time axis, in a window of its own
    // (hoofdscherm_timeline.cpp).
    void openTripTimeline();
    kavelora::TripTimeline* tripTimeline() const { return timeline_; }
    void restoreShownPhoto();
    void setKeepFileDates(bool on);
    // Changes the remembered options (loaded, changed by change, saved); a failed save is said in the
    // grey strip and on stderr.
    void changeOptions(const std::function<void(kavelora::Options&)>& change);
    // "Time zone of the trip…", "Copies get the capture time as file time" and "Align to GPS time" for
    // a set (hoofdscherm_zone.cpp).
    void chooseTripZone();
    void setCopyFileTimes(bool on);
    // View > "Thumbnails": the file panel's files as a grid of thumbnails, remembered in the options.
    void setThumbnailGrid(bool on);
    void alignSetToGps(int set);
    // Says how an operation ended in the grey strip at the bottom, where a screen reader reads it too.
    void showStatus(const QString& message);
    // The folder File1 lists, as native path bytes.
    const std::string& fileFolder() const;
    // The path of the picture Image1 shows (empty before the first photo).
    const std::string& shownPicturePath() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The title names the project file, with a "*" while the project has unsaved changes.
    void updateTitle();
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildPanels();
    void buildMenus();
    void connectPanels();
    void chainTabOrder();
    void mirrorSettings();
    void setSlideInterval(int code);
    void applyMnemonics();
    QSize frameExtra() const;
    QSize startSize() const;
    void keepOnScreen();
    void updateRestoreAction();

    // Commands that need a dialog.
    void selectSetLines();
    void shiftSetMask();
    // True when the user left the dialog with OK.
    bool openChangeDialog(const QString& title, bool& datecomboChecked);
    int chooseSet();
    void openLanguageDialog();
    void openRemarkDialog();
    void openLargeView();
    void runSlideShow();
    void openHelp();
    void openAbout();

    kavelora::Declararties& state_;
    std::function<void()> endProgram_;
    QWidget* central_ = nullptr;

    InfoPanel* infoPanel_ = nullptr;
    ProjectPanel* projectPanel_ = nullptr;
    FilePanel* filePanel_ = nullptr;
    ExportPanel* exportPanel_ = nullptr;
    QLabel* bodeml_ = nullptr;

    // Menus.
    QMenu* Bestand_ = nullptr;
    QMenu* View_ = nullptr;
    QAction* triptimeline_ = nullptr;
    QAction* thumbnails_ = nullptr;
    QWidget* timelineWindow_ = nullptr;
    kavelora::TripTimeline* timeline_ = nullptr;
    bool reloadingFromTimeline_ = false;
    QMenu* setup_ = nullptr;
    QMenu* helpmenu_ = nullptr;
    QMenu* diainterval_ = nullptr;
    QAction* saveproject_ = nullptr;
    QAction* Loadproject_ = nullptr;
    QAction* projectleegmaken_ = nullptr;
    QAction* Eindeprog_ = nullptr;
    QAction* Diashow_ = nullptr;
    QAction* taal_ = nullptr;
    QAction* backupcopy_ = nullptr;
    QAction* keepfiledates_ = nullptr;
    QAction* tripzone_ = nullptr;
    QAction* copyfiletimes_ = nullptr;
    QAction* restorefoto_ = nullptr;
    QAction* sec1_ = nullptr;
    QAction* sec5_ = nullptr;
    QAction* sec10_ = nullptr;
    QAction* help_ = nullptr;
    QAction* Over_ = nullptr;

    bool keptOnScreen_ = false;

    changedate* changedate_ = nullptr;
    // Align sets: for each pair of sets (lower number first), the set whose clock the user said was right.
    std::map<std::pair<int, int>, int> rightClock_;
    // Asks which of two sets had the right clock, naming each with the camera of one of its lines; 0 on Cancel.
    int askRightClock(int setA, const std::string& photoA, int setB, const std::string& photoB);
    Setselector* Setselector_ = nullptr;
    Taalselect* Taalselect_ = nullptr;
    commentaarinvoer* commentaarinvoer_ = nullptr;
    Toonfotogroot* Toonfotogroot_ = nullptr;
    Helpform* Helpform_ = nullptr;
    overscherm* overscherm_ = nullptr;
};

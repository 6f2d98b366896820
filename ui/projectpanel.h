// The project panel: the project list sortlijst with the buttons under and beside it, and the project
// file commands (open, save, reset). The list is a view of the session model's project; the operations
// of the list and the file are calls of project/.
#pragma once

#include <string>

#include "ui/panel.h"

class QFileDialog;
class QListView;
class ProjectListModel;

// The name "Save project" stores under: as chosen, with ".kvo" added unless it ends so in any case.
QString withProjectSuffix(const QString& name);

class ProjectPanel : public Panel {
    Q_OBJECT
public:
    ProjectPanel(kavelora::Declararties& state, QWidget* surface);

    void applyLanguage() override;
    QList<QWidget*> tabOrder() const override;

    // The project changed elsewhere: its lines in number or order, or one line.
    void reload();
    void marksChanged();
    void lineChanged(int row);
    // The list's current line, or -1.
    int currentRow() const;

    // What a set shift does once its dialogs have given the mask: set's mask becomes mask and the
    // project's lines are rewritten, off the event loop's thread.
    void applySetShift(int set, const std::string& mask);

    // The project file commands of the File menu.
    void openProject();
    void saveProjectAs();
    void resetProject();

    // The project file the project was last loaded from or saved to (empty for a new project), and
    // whether the project differs from what was then saved or loaded.
    QString projectFileName() const { return projectFileName_; }
    bool projectChanged() const;
    // Asks "Save changes to trip.kvo?" when the project has unsaved changes: Save (true once saved),
    // Discard (true) or Cancel (false). True at once without changes.
    bool keepOrDropChanges();
    // The project as it stands is what the file name (empty: none) holds: no unsaved changes.
    void markProjectSaved(const QString& name);

signals:
    // The project's file name or its unsaved state may have changed: the window's title follows.
    void projectStateChanged();
    // A click on a line showed that entry's photo (the session's shown photo).
    void entryShown();
    // The buttons that need the set selector or the change dialog: the window opens them.
    void selectSetRequested();
    void setShiftRequested();
    void alignRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void deleteEntries();
    void moveUp();
    void moveDown();
    void sortDates();
    void selectAllLines();
    void deselectAllLines();
    void entryClicked(int row);
    QString chooseProjectFile(bool save);
    // Says how many of the loaded project's photos are missing and offers to look for them in another
    // folder (the picker opens at start).
    void findMissingPhotos(QString start);
    std::string projectBytes() const;
    bool saveTo(const QString& name);

    QListView* sortlijst_ = nullptr;
    ProjectListModel* projectModel_ = nullptr;
    QFileDialog* opensave_ = nullptr;
    QString lastProjectName_;
    QString projectFileName_;
    std::string savedProjectBytes_;  // the bytes the project was last saved or loaded as
    bool keyOnList_ = false;  // a key press on sortlijst is being handled
};

// The file panel: the folder box FolderBrowser1, the folder's photos in File1, and adding the selected
// ones to the project in the set chosen in setselectie.
#pragma once

#include <string>

#include "ui/panel.h"

class FileGrid;
class FolderBrowser;
class QComboBox;
class QListWidget;
class QListWidgetItem;

class FilePanel : public Panel {
    Q_OBJECT
public:
    FilePanel(kavelora::Declararties& state, QWidget* surface);

    void applyLanguage() override;
    QList<QWidget*> tabOrder() const override;

    // Lists folder's photos in File1.
    void setFileFolder(const QString& folder);
    // The paths given on the command line: a folder is listed; for photos, the first one's folder is
    // listed, the photos of it among them are selected and the first is opened.
    void openPaths(const QStringList& paths);
    // Makes item's photo the session's shown photo and tells the window.
    void openPhotoFromFileList(QListWidgetItem* item);
    // The folder File1 lists, as native path bytes, and as the folder box shows it.
    const std::string& fileFolder() const { return fileFolder_; }
    QString folderText() const;
    // View > "Thumbnails": File1 as a grid of thumbnails with the names under them, or as the list.
    void setThumbnailGrid(bool on);
    FileGrid* fileGrid() const { return fileGrid_; }

signals:
    // A photo of the list became the session's shown photo (its type Unknown when it could not be read).
    void photoOpened(const std::string& path);
    // Photos were added to the session's project.
    void projectChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void addFiles();
    void selectAllFilesInList();

    FolderBrowser* FolderBrowser1_ = nullptr;
    QListWidget* File1_ = nullptr;
    QComboBox* setselectie_ = nullptr;
    FileGrid* fileGrid_ = nullptr;
    std::string fileFolder_;
};

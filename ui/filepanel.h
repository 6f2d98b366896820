// The file panel: the folder box FolderBrowser1, the folder's photos in File1, and adding the selected
// ones to the project in the set chosen in setselectie.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/filelisting.h"
#include "ui/panel.h"

class FileGrid;
class FolderBrowser;
class QComboBox;
class QListWidget;
class QListWidgetItem;
class QThread;

class FilePanel : public Panel {
    Q_OBJECT
public:
    FilePanel(kavelora::Declararties& state, QWidget* surface);
    ~FilePanel() override;

    void applyLanguage() override;
    QList<QWidget*> tabOrder() const override;

    // Lists folder's photos in File1. The listing runs off the event loop's thread and never blocks
    // typing: a listing still in hand is cancelled and its names dropped, and File1 fills when the
    // newest one ends (at once when it ends within the quick wait).
    void setFileFolder(const QString& folder);
    // True while File1 waits for a listing.
    bool listingInHand() const { return listing_ != nullptr; }
    // Waits for the listing in hand before work on File1's names (adding them, the command line's
    // selection); after half a second with a progress dialog whose Cancel keeps what was found so far.
    void finishListing();
    // Replaces the folder listing (tests: a slow disk); an empty function restores the real one.
    using Lister = std::function<std::vector<FileListName>(const std::string& folder, const kavelora::WorkControl&)>;
    void setLister(Lister lister);
    // The paths given on the command line: a folder is listed; for photos, the first one's folder is
    // listed, the photos of it among them are selected and the first is opened.
    void openPaths(const QStringList& paths);
    // Makes item's photo the session's shown photo and tells the window.
    void openPhotoFromFileList(QListWidgetItem* item);
    // The folder File1 lists, as native path bytes, and as the folder box shows it.
    const std::string& fileFolder() const { return fileFolder_; }
    QString folderText() const;
    // The full paths of the photos File1 lists, in its order.
    QStringList listedPaths() const;
    // View > "Thumbnails": File1 as a grid of thumbnails with the names under them, or as the list.
    void setThumbnailGrid(bool on);
    FileGrid* fileGrid() const { return fileGrid_; }

signals:
    // File1 shows the listing of the folder in the folder box.
    void listingFinished();
    // A photo of the list became the session's shown photo (its type Unknown when it could not be read).
    void photoOpened(const std::string& path);
    // Photos were added to the session's project.
    void projectChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Listing;
    void addFiles();
    void selectAllFilesInList();
    void showListing(const std::shared_ptr<Listing>& listing);

    FolderBrowser* FolderBrowser1_ = nullptr;
    QListWidget* File1_ = nullptr;
    QComboBox* setselectie_ = nullptr;
    FileGrid* fileGrid_ = nullptr;
    std::string fileFolder_;
    Lister lister_;
    std::shared_ptr<Listing> listing_;  // the listing File1 waits for; null when none is in hand
    std::vector<QThread*> listers_;     // threads still running, the cancelled ones among them
    bool selectAllWhenListed_ = false;  // "Select all" was pressed while File1 waited
};

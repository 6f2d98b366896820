/*
 * Turns the core's photo listing of a folder into list entries and fills the list widget with
 * them. Each name is decoded with Qt's file-name decoding for display, and its raw bytes are kept
 * alongside.
 */
#include "ui/filelisting.h"

#include <QFile>
#include <QListWidget>
#include <algorithm>

#include "project/folder_listing.h"

std::vector<FileListName> listFileNames(const std::string& folder, const kavelora::WorkControl& control) {
    const kavelora::FolderListing listing = kavelora::listPhotoFiles(folder, control);
    std::vector<FileListName> names;
    names.reserve(listing.names.size());
    for (const std::string& name : listing.names)
        names.push_back({QFile::decodeName(QByteArray::fromStdString(name)), name});
    std::sort(names.begin(), names.end(), [](const FileListName& a, const FileListName& b) {
        const int c = a.shown.compare(b.shown, Qt::CaseInsensitive);
        // Names equal apart from case, such as "IMG.jpg" and "img.jpg", are ordered by their raw
        // bytes, so each listing gets the same order.
        return c != 0 ? c < 0 : a.bytes < b.bytes;
    });
    return names;
}

void fillFileList(QListWidget* list, const std::vector<FileListName>& names) {
    // Repaints stay off while the items are replaced, so the widget redraws once after the last
    // item.
    list->setUpdatesEnabled(false);
    list->clear();
    for (const FileListName& n : names) {
        auto* item = new QListWidgetItem(n.shown);
        item->setData(Qt::UserRole, QByteArray::fromStdString(n.bytes));
        list->addItem(item);
    }
    list->setUpdatesEnabled(true);
}

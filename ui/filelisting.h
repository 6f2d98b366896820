// The file panel's list (File1): a folder's photos listed by the core off the event loop's thread,
// sorted as the list shows them, and put into the list widget.
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "core/parallel_reads.h"

class QListWidget;

struct FileListName {
    QString shown;      // the name as the list shows it
    std::string bytes;  // the native name bytes, kept per item so a name that is not UTF-8 still opens
};

// The folder's photos, without regard to case in the order of their shown names (equal ones by their
// bytes). Runs on any thread; a cancelled listing gives what was found so far, sorted.
std::vector<FileListName> listFileNames(const std::string& folder, const kavelora::WorkControl& control = {});

// Replaces the list's items with names; each item keeps its name bytes under Qt::UserRole.
void fillFileList(QListWidget* list, const std::vector<FileListName>& names);

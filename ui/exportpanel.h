// The export panel: the base name of the exported files, the folder they go to, and Export, which
// copies the project's photos there in the list's order with their corrected dates.
#pragma once

#include <functional>

#include "ui/panel.h"

class FolderBrowser;
class QLineEdit;
class fProgress;

class ExportPanel : public Panel {
    Q_OBJECT
public:
    ExportPanel(kavelora::Declararties& state, QWidget* surface);

    void applyLanguage() override;
    QList<QWidget*> tabOrder() const override;

    // Where the folder picker opens before the panel has a folder of its own.
    void setFallbackFolder(std::function<QString()> folder);

private:
    void startExport();
    void runExportDialog();

    QLineEdit* tNaamexport_ = nullptr;
    FolderBrowser* FolderBrowser2_ = nullptr;
    fProgress* fProgress_ = nullptr;
};

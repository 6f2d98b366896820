// The export progress window. Each showing runs one export of the whole project off the event loop's
// thread: the window appears, the bar grows as the copies are written, and the window hides itself when
// the last copy is written. Cancel, Escape and the close button stop the export after the copies in
// hand; the window then hides itself as well.
#pragma once

#include <QDialog>
#include <QFrame>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "project/export.h"
#include "session/declararties.h"

class QLabel;
class QPushButton;

// The frame of the export's bar. The filled part is drawn by a widget of its own on top; to a screen
// reader the frame is the bar: a progress bar whose value is the number of copies made of the total.
class ProgressTrack : public QFrame {
    Q_OBJECT
public:
    explicit ProgressTrack(QWidget* parent);
    // Sets the copies made and the total, and tells assistive technology when the value changed.
    void setProgress(int done, int total);
    int done() const { return done_; }
    int total() const { return total_; }

private:
    int done_ = 0;
    int total_ = 0;
};

class fProgress : public QDialog {
    Q_OBJECT
public:
    // baseName gives the export's base name; it is read once when the export starts.
    fProgress(kavelora::Declararties& state, QWidget* mainWindow, std::function<std::string()> baseName);

    // What the last export did: copies made, entries skipped with their reasons. The window reports nothing.
    const kavelora::ExportReport& report() const { return report_; }
    bool running() const { return running_; }
    // Whether the next export leaves files already at the copies' names as they are (skipping those entries).
    void setSkipExisting(bool skip) { skipExisting_ = skip; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void runExport();
    void requestCancel();

    kavelora::Declararties& state_;
    QWidget* mainWindow_;
    std::function<std::string()> baseName_;
    kavelora::ExportReport report_;
    bool running_ = false;
    bool pending_ = false;
    bool skipExisting_ = false;
    QLabel* lProgress_ = nullptr;
    ProgressTrack* shape1_ = nullptr;
    QFrame* shape2_ = nullptr;
    QPushButton* bCancel_ = nullptr;
    std::atomic<bool> cancel_{false};
};

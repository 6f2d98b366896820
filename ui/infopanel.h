// The photo information panel: the shown photo's path, its preview, make, model, size, the two dates
// and the remark, the buttons that edit them and "Save photo". What it shows comes from the session
// model's shown photo (Shown, ShownOriginal, ShownDigitized).
#pragma once

#include <string>

#include "ui/panel.h"

class QLabel;
class QPushButton;
class QToolButton;
class QSize;

class InfoPanel : public Panel {
    Q_OBJECT
public:
    InfoPanel(kavelora::Declararties& state, QWidget* surface);

    void place(const kavelora::ControlRects& rects, double twipsPerPixel) override;
    void applyLanguage() override;
    QList<QWidget*> tabOrder() const override;

    // Shows the session's shown photo, read from path, with no pending change; a file that could not be
    // read shows that in place of the preview, and no values.
    void showPhotoInfo(const std::string& path);
    // A photo opened from the file list.
    void showOpenedPhoto(const std::string& path);
    // Under the preview: the corrected date of the project line row (its own mask, then its set's) and
    // the shifts that make it, when they move it; nothing otherwise.
    void showEntryCorrection(int row);
    // The date lines anew from the session's shown dates, after an edit.
    void showDates();
    // "Save photo" is on while the shown photo has a pending change of its own.
    void updateSaveButton();
    // Writes the pending change into the shown photo and shows it as it is then.
    void savePhoto();
    // The start picture in the preview, before any photo is shown.
    void showStartPicture();
    // The path of the picture the preview shows (empty before the first photo), and the preview's size.
    const std::string& shownPicturePath() const { return shownPicture_; }
    QSize previewSize() const;

signals:
    // A photo is shown (the window's "Restore photo" follows it).
    void photoShown();
    // The edit buttons and a click on the preview: the window opens the dialog.
    void originalDateEditRequested();
    void digitizedDateEditRequested();
    void remarkEditRequested();
    void largeViewRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fitCaptions();
    void loadPreview(const std::string& path);
    void setCorrection(const QString& line);

    QLabel* bestnaaml_ = nullptr;
    QLabel* Image1_ = nullptr;
    QLabel* datcorl_ = nullptr;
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
    double twipsPerPixel_ = 15.0;
    std::string shownPicture_;
};

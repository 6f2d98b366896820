// The large view: one photo shown large, centred over the main window, either until the user closes
// it (a click on the preview) or for one interval of the slide show.
#pragma once

#include <QDialog>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include "session/declararties.h"

class QLabel;
class QTimer;

class Toonfotogroot : public QDialog {
    Q_OBJECT
public:
    Toonfotogroot(kavelora::Declararties& state, QWidget* mainWindow);

    // Shows the photo at path until the user closes the window; no timer runs. Does nothing when the
    // photo cannot be loaded. The arrow keys step through steps (the file list), from path's place in it.
    void showLargeView(const QString& path, const QStringList& steps = {});
    // The same for a picture the program draws itself (the start picture), given at device pixels.
    void showLargeView(const QImage& image);

    // Shows every project entry in list order, each for the slide interval, until the list is done,
    // Escape was pressed (the current photo still ends with its interval) or the window was closed.
    // Entries whose photo cannot be loaded are skipped.
    void runSlideShow();

    // A decoded picture ready to be shown: its natural size in screen pixels and the image decoded at
    // the size it will be shown. Empty when the file is missing, not a picture or has no area.
    struct Picture {
        QString path;
        QSize natural;
        QImage image;
        bool isNull() const { return image.isNull(); }
    };
    Picture loadPicture(const QString& path) const;

    // The screen size the view fits itself into (the main window's screen).
    QSize screenSize() const;
    // Whether the view fills the screen (F11 toggles it, Escape leaves it).
    bool isFullScreenView() const { return fullScreen_; }

signals:
    // After the window has fitted itself to a photo, just before it appears.
    void photoShown(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitLargeView();
    void setFullScreenView(bool on);
    void askFullScreen(int tries);
    void placePicture();
    void step(int direction);
    void showPicture(const Picture& picture);  // modal; returns when hidden or closed

    kavelora::Declararties& state_;
    QWidget* mainWindow_;
    Picture fototoon_;                 // the picture to be shown; never shown itself
    QLabel* fotozien_ = nullptr;       // stretches the picture to its own size
    QTimer* diatimer_ = nullptr;       // ends one photo of the slide show
    QTimer* preloader_ = nullptr;      // decodes the next photo of the show while one is shown
    QStringList showPaths_;            // the photos of the running show, in list order
    Picture preloaded_;
    int preloadIndex_ = -1;            // the show's index that preloaded_ belongs to
    bool fullScreen_ = false;          // kept from photo to photo of a show, until the view closes
    QStringList steps_;                // what the arrow keys step through in a single large view
    int stepIndex_ = -1;               // the place of the photo shown in steps_
};

#include "ui/toonfotogroot.h"

#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QStringList>
#include <QTimer>
#include <cmath>

#include "ui/dialogsupport.h"
#include "ui/largeview_geometry.h"
#include "ui/picturedecoder.h"

Toonfotogroot::Toonfotogroot(kavelora::Declararties& state, QWidget* mainWindow)
    : QDialog(mainWindow), state_(state), mainWindow_(mainWindow) {
    setObjectName("Toonfotogroot");
    setWindowTitle("Kavelora 1.0");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setStyleSheet("Toonfotogroot { background: black; }");

    fotozien_ = new QLabel(this);
    fotozien_->setObjectName("fotozien");
    fotozien_->setScaledContents(true);
    fotozien_->move(0, 0);

    diatimer_ = new QTimer(this);
    diatimer_->setObjectName("diatimer");
    diatimer_->setSingleShot(true);
    // A coarse timer may fire up to 5 % late; the show should keep to its interval.
    diatimer_->setTimerType(Qt::PreciseTimer);
    diatimer_->setInterval(5000);
    connect(diatimer_, &QTimer::timeout, this, [this] {
        diatimer_->stop();
        hide();
    });

    // While one photo of the show is on screen the next one is decoded, so the show moves on as soon
    // as the interval ends. It waits a moment so that the photo on screen is painted first.
    preloader_ = new QTimer(this);
    preloader_->setSingleShot(true);
    preloader_->setInterval(100);
    connect(preloader_, &QTimer::timeout, this, [this] {
        if (preloadIndex_ < 0 || preloadIndex_ >= showPaths_.size()) return;
        preloaded_ = loadPicture(showPaths_[preloadIndex_]);
    });
}

QSize Toonfotogroot::screenSize() const {
    const QScreen* screen = mainWindow_ != nullptr ? mainWindow_->screen() : this->screen();
    return screen != nullptr ? screen->geometry().size() : QSize(1024, 768);
}

Toonfotogroot::Picture Toonfotogroot::loadPicture(const QString& path) const {
    Picture picture;
    picture.path = path;
    if (path.isEmpty()) return picture;
    // One picture pixel is one physical screen pixel. Decoded at most at the large view's 80 % of the
    // screen, so a JPEG is scaled while it is decoded and a HEIF thumbnail serves where it is enough.
    const qreal ratio = mainWindow_ != nullptr ? mainWindow_->devicePixelRatioF() : devicePixelRatioF();
    const QSize screen = screenSize();
    QSize upright;
    QImage image = kavelora::decodePicture(path, QSize(int(std::ceil(screen.width() * ratio * 0.8)),
                                                       int(std::ceil(screen.height() * ratio * 0.8))), &upright);
    if (image.isNull() || !upright.isValid() || upright.isEmpty()) return picture;
    picture.natural = QSize(qMax(1, int(std::lround(upright.width() / ratio))),
                            qMax(1, int(std::lround(upright.height() / ratio))));
    // Full screen, the picture fills the screen's tighter side; otherwise it fits 80 % of the screen.
    const QSize shown = fullScreen_ ? picture.natural.scaled(screen, Qt::KeepAspectRatio)
                                    : kavelora::fitLargeView(picture.natural, screen);
    if (shown.isEmpty()) return picture;
    const QSize decode(qMin(upright.width(), int(std::lround(shown.width() * ratio))),
                       qMin(upright.height(), int(std::lround(shown.height() * ratio))));
    if (image.size() != decode) image = image.scaled(decode, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture.image = image;
    picture.image.setDevicePixelRatio(ratio);
    return picture;
}

void Toonfotogroot::showPicture(const Picture& picture) {
    fototoon_ = picture;
    exec();
    diatimer_->stop();
    preloader_->stop();
}

void Toonfotogroot::showLargeView(const QString& path, const QStringList& steps) {
    const Picture picture = loadPicture(path);
    if (picture.isNull()) return;
    state_.SlideShowActive = false;
    steps_ = steps;
    stepIndex_ = steps.indexOf(path);
    showPicture(picture);
    steps_.clear();
    stepIndex_ = -1;
    setFullScreenView(false);
}

void Toonfotogroot::showLargeView(const QImage& image) {
    if (image.isNull()) return;
    Picture picture;
    picture.path = QStringLiteral(":start");
    picture.image = image;
    const qreal ratio = image.devicePixelRatio();
    picture.natural = QSize(qMax(1, int(std::lround(image.width() / ratio))),
                            qMax(1, int(std::lround(image.height() / ratio))));
    state_.SlideShowActive = false;
    showPicture(picture);
}

void Toonfotogroot::runSlideShow() {
    state_.ListClickEnabled = false;
    state_.SlideShowStop = false;

    // The main window takes no input while the show runs, so the project cannot change under it.
    showPaths_.clear();
    for (const auto& entry : state_.project.ProjectTable) showPaths_ << QFile::decodeName(entry.ProjectPath.c_str());

    for (int i = 0; i < showPaths_.size(); ++i) {
        const bool ready = preloadIndex_ == i && !preloaded_.path.isNull();
        Picture picture = ready ? std::move(preloaded_) : loadPicture(showPaths_[i]);
        preloaded_ = Picture();
        preloadIndex_ = i + 1 < showPaths_.size() ? i + 1 : -1;
        if (picture.isNull()) continue;  // gone, not a picture, or without area: skipped
        state_.SlideShowActive = true;
        showPicture(picture);
        if (state_.SlideShowStop) break;
    }

    showPaths_.clear();
    preloaded_ = Picture();
    preloadIndex_ = -1;
    setFullScreenView(false);
    state_.ListClickEnabled = true;
    state_.SlideShowActive = false;
}

void Toonfotogroot::fitLargeView() {
    fotozien_->setPixmap(QPixmap::fromImage(fototoon_.image));
    if (fullScreen_) {
        placePicture();
        return;
    }
    const QSize size = kavelora::fitLargeView(fototoon_.natural, screenSize());
    // The inner area is the picture's size; the frame and title bar lie around it.
    setFixedSize(size);
    fotozien_->setGeometry(0, 0, size.width(), size.height());
    centreOverMainWindow(this, mainWindow_);
}

// Full screen, the picture is as large as the screen allows, proportions kept, centred on black.
void Toonfotogroot::placePicture() {
    if (!fullScreen_) return;
    QSize shown = fototoon_.natural.scaled(size(), Qt::KeepAspectRatio);
    if (shown.isEmpty()) shown = size();
    fotozien_->setGeometry((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(),
                           shown.height());
}

void Toonfotogroot::setFullScreenView(bool on) {
    if (fullScreen_ == on) return;
    fullScreen_ = on;
    // The picture is decoded again for its new size (a start picture keeps the one it has).
    if (isVisible() && !fototoon_.path.startsWith(':')) {
        Picture again = loadPicture(fototoon_.path);
        if (!again.isNull()) fototoon_ = std::move(again);
    }
    if (on) {
        // A window of fixed size cannot be made to fill the screen. The window manager is asked once it
        // has seen the window become resizable: asked at once, it may still judge the old fixed size.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        QTimer::singleShot(50, this, [this] { askFullScreen(4); });
    } else {
        setWindowState(windowState() & ~Qt::WindowFullScreen);
    }
    if (isVisible()) fitLargeView();
}

// A busy window manager may still turn the request down (the window's state falls back); it is asked
// again a few times.
void Toonfotogroot::askFullScreen(int tries) {
    if (!fullScreen_ || tries == 0) return;
    if (!(windowState() & Qt::WindowFullScreen)) setWindowState(windowState() | Qt::WindowFullScreen);
    QTimer::singleShot(250, this, [this, tries] { askFullScreen(tries - 1); });
}

void Toonfotogroot::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    placePicture();
}

// The next (direction 1) or previous (-1) photo of the list that can be shown; at either end nothing
// changes.
void Toonfotogroot::step(int direction) {
    if (state_.SlideShowActive || stepIndex_ < 0) return;
    for (int i = stepIndex_ + direction; i >= 0 && i < steps_.size(); i += direction) {
        Picture picture = loadPicture(steps_[i]);
        if (picture.isNull()) continue;
        stepIndex_ = i;
        fototoon_ = std::move(picture);
        fitLargeView();
        emit photoShown(fototoon_.path);
        return;
    }
}

void Toonfotogroot::showEvent(QShowEvent* event) {
    if (!isActivation(event)) {
        QDialog::showEvent(event);
        return;
    }
    fitLargeView();
    QDialog::showEvent(event);
    if (state_.SlideShowActive) {
        diatimer_->setInterval(qMax(0, state_.SlideIntervalMs));
        diatimer_->start();
        if (preloadIndex_ >= 0) preloader_->start();
    }
    emit photoShown(fototoon_.path);
}

void Toonfotogroot::keyPressEvent(QKeyEvent* event) {
    // F11 fills the screen or leaves it; Escape leaves full screen first, and the show (or the single
    // view) goes on in its window.
    if (event->key() == Qt::Key_F11 || (event->key() == Qt::Key_Escape && fullScreen_)) {
        setFullScreenView(!fullScreen_ && event->key() == Qt::Key_F11);
        event->accept();
        return;
    }
    // In a single large view the arrow keys step through the file list.
    if (!state_.SlideShowActive) {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down:
        case Qt::Key_PageDown:
            step(1);
            event->accept();
            return;
        case Qt::Key_Left:
        case Qt::Key_Up:
        case Qt::Key_PageUp:
            step(-1);
            event->accept();
            return;
        default:
            break;
        }
    }
    // Escape asks the show to end once the photo on screen has had its interval; the window stays.
    // A single large view has no interval: Escape closes it. Every other key is ignored.
    if (event->key() == Qt::Key_Escape) {
        state_.SlideShowStop = true;
        event->accept();
        if (!state_.SlideShowActive) reject();
        return;
    }
    event->ignore();
}

void Toonfotogroot::closeEvent(QCloseEvent* event) {
    diatimer_->stop();
    state_.SlideShowStop = true;
    QDialog::closeEvent(event);
}

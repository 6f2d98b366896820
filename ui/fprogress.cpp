#include "ui/fprogress.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>

#include "ui/dialogsupport.h"

fProgress::fProgress(kavelora::Declararties& state, QWidget* mainWindow, std::function<std::string()> baseName)
    : QDialog(mainWindow), state_(state), mainWindow_(mainWindow), baseName_(std::move(baseName)) {
    setObjectName("fProgress");
    setWindowTitle("Form1");
    setModal(true);
    // A title without a close button: the export cannot be stopped once it has started.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    auto place = [this](QWidget* w, int left, int top, int width, int height) {
        w->setGeometry(twipsToPixels(this, left), twipsToPixels(this, top), twipsToPixels(this, width),
                       twipsToPixels(this, height));
    };
    lProgress_ = new QLabel("Bezig met exporteren...", this);
    lProgress_->setObjectName("lProgress");
    place(lProgress_, 240, 180, 4800, 255);

    shape1_ = new QFrame(this);
    shape1_->setObjectName("Shape1");
    shape1_->setFrameShape(QFrame::Box);
    shape1_->setLineWidth(1);
    place(shape1_, 240, 540, 4800, 375);

    // The filled part lies on the frame, same left and top, and grows to the right.
    shape2_ = new QFrame(this);
    shape2_->setObjectName("Shape2");
    shape2_->setAutoFillBackground(true);
    QPalette fill = shape2_->palette();
    fill.setColor(QPalette::Window, QColor(0, 0, 128));
    shape2_->setPalette(fill);
    shape2_->setGeometry(shape1_->x(), shape1_->y(), 1, shape1_->height());
    shape2_->raise();

    setFixedSize(twipsToPixels(this, 5280), twipsToPixels(this, 1200));
}

void fProgress::showEvent(QShowEvent* event) {
    if (!isActivation(event)) {
        QDialog::showEvent(event);
        return;
    }
    centreOverMainWindow(this, mainWindow_);
    shape2_->resize(1, shape1_->height());
    lProgress_->setText(QString::fromStdString(state_.LanguageTable[54]));
    setWindowTitle(QString::fromStdString(state_.LanguageTable[55]));
    QDialog::showEvent(event);
    // The export runs once the window is on the screen, from the event loop of the modal showing.
    if (!running_ && !pending_) {
        pending_ = true;
        QTimer::singleShot(0, this, [this] { runExport(); });
    }
}

void fProgress::runExport() {
    pending_ = false;
    running_ = true;
    kavelora::ExportProgress progress;
    progress.afterCopy = [this](int done, int total) {
        state_.ExportIndex = done - 1;
        state_.ExportTotal = total;
        shape2_->resize(kavelora::progressBarWidth(state_.ExportIndex, shape1_->width(), state_.ExportTotal),
                        shape1_->height());
        repaint();
        QCoreApplication::processEvents();
    };
    kavelora::ExportOptions options;
    options.folder = state_.ExportFolder;
    options.baseName = baseName_ ? baseName_() : std::string();
    state_.ExportActive = true;
    report_ = kavelora::exportProject(state_.project, options, progress);
    state_.ExportActive = false;
    running_ = false;
    accept();
}

void fProgress::reject() {
    if (!running_ && !pending_)
        QDialog::reject();
}

void fProgress::closeEvent(QCloseEvent* event) {
    if (running_ || pending_)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

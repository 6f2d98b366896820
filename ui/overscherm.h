// The About dialog: the program's name, its logo, copyright and programmer lines and a link line that
// opens a page about the program. Borderless and white; a click anywhere but the link line closes it.
#pragma once

#include <QDialog>
#include <QUrl>

#include <functional>

#include "session/declararties.h"

class QLabel;
class QPushButton;

class overscherm : public QDialog {
    Q_OBJECT
public:
    overscherm(kavelora::Declararties& state, QWidget* mainWindow);

    // Opens the page the link line points to; QDesktopServices::openUrl unless replaced (tests replace
    // it so that nothing is launched). When it fails (a desktop without a launcher such as xdg-open),
    // the link line says so and shows the path to open by hand, and stderr says it too.
    using LinkOpener = std::function<bool(const QUrl&)>;
    void setLinkOpener(LinkOpener opener) { openLink_ = std::move(opener); }

    // The page about the program: its README, installed beside the program's share folder or in the
    // checkout the program was built from.
    QUrl pageAddress() const;

    static const QColor LinkColour;       // blue
    static const QColor LinkHoverColour;  // dark red

protected:
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setTexts();
    // Puts text on the link line, in the largest font size up to the dialog's at which it fits.
    void setLinkLine(const QString& text);
    void showPathToOpen();
    void setLinkColour(const QColor& colour);

    kavelora::Declararties& state_;
    QWidget* mainWindow_;
    QLabel* Label1_ = nullptr;    // title on dark red
    QLabel* logoover_ = nullptr;  // the program's logo
    QLabel* Label2_ = nullptr;    // copyright line
    QLabel* Label3_ = nullptr;    // programmer line
    QLabel* Label4_ = nullptr;    // link line
    QPushButton* Command1_ = nullptr;
    LinkOpener openLink_;
};

/*
 * Builds a folder entry control from a frameless line edit and a narrow tool button placed at its
 * right end. A click on the button, or Alt+Down, opens a folder picker at startFolder(); a
 * non-empty choice is written into the text box. Every textChanged of the box is re-emitted as
 * Change. Each property getter and setter forwards to the text box, and each setter emits
 * propertyChanged with its property's name.
 */
#include "ui/folderbrowser.h"

#include <cmath>

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

#include "ui/dialogsupport.h"
#include "ui/icons.h"

namespace {
// The button is 270 twips wide as designed: 18 pixels at 96 dots per inch (15 twips per pixel).
int buttonWidthPixels(const QWidget* w) {
    // With no screen, or a non-positive dpi, 96 is used. At 144 dpi the width is 270 * 144 / 1440
    // = 27 pixels; at 120 dpi it is 22.5, which lround makes 23.
    const QScreen* screen = w->screen();
    const double dpi = screen && screen->logicalDotsPerInchX() > 0 ? screen->logicalDotsPerInchX() : 96.0;
    return static_cast<int>(std::lround(270.0 * dpi / 1440.0));
}
}  // namespace

FolderBrowser::FolderBrowser(QWidget* parent) : QWidget(parent) {
    txtFolder_ = new QLineEdit(this);
    txtFolder_->setObjectName("txtFolder");
    txtFolder_->setFrame(false);
    cmdBrowse_ = new QToolButton(this);
    cmdBrowse_->setObjectName("cmdBrowse");
    // Reached with Tab after the text box (Space opens the picker); a click leaves the focus in the box.
    cmdBrowse_->setFocusPolicy(Qt::TabFocus);
    cmdBrowse_->setIcon(kavelora::kaveloraIcon(kavelora::IconKind::Folder));
    cmdBrowse_->setIconSize(QSize(16, 16));
    // The width is fixed here from the screen at construction. resizeEvent keeps this width and
    // only sets the button's position and height.
    cmdBrowse_->resize(buttonWidthPixels(this), height());
    // Focusing the control puts the keyboard focus in the text box.
    setFocusProxy(txtFolder_);
    // This filter is what lets eventFilter see keys before the line edit acts on them.
    txtFolder_->installEventFilter(this);
    // Typing, setText, insert and a picker choice all reach Change through this.
    connect(txtFolder_, &QLineEdit::textChanged, this, [this] { emit Change(); });
    connect(cmdBrowse_, &QToolButton::clicked, this, [this] { browseClicked(); });
}

QString FolderBrowser::browseForFolder(QWidget* owner, const QString& title, const QString& start) {
    QFileDialog picker(owner, title, start);
    picker.setObjectName("folderpicker");
    picker.setFileMode(QFileDialog::Directory);
    picker.setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    closeCompletionWhenFinished(&picker);
    // Cancel or close yields an empty text, and browseClicked then leaves the box alone. value(0)
    // also gives an empty text when nothing was selected.
    if (picker.exec() != QDialog::Accepted) return {};
    return picker.selectedFiles().value(0);
}

QString FolderBrowser::startFolder() const {
    const QString own = Text();
    // An empty text is skipped without a file check, and a text naming a file rather than a folder
    // falls through to the fallback. An unset fallback counts as empty.
    if (!own.isEmpty() && QFileInfo(own).isDir()) return own;
    const QString other = fallback_ ? fallback_() : QString();
    if (!other.isEmpty() && QFileInfo(other).isDir()) return other;
    return QDir::homePath();
}

void FolderBrowser::setAccessibleNames(const QString& field, const QString& button) {
    setAccessibleName(field);
    // The control and its text box get the same name, since focus on the control lands in the box.
    txtFolder_->setAccessibleName(field);
    cmdBrowse_->setAccessibleName(button);
}

void FolderBrowser::browseClicked() {
    // The focus goes to the box first, so after the picker closes the keyboard is there, whether
    // the button was clicked or Alt+Down was pressed.
    txtFolder_->setFocus();
    const QString start = startFolder();
    const QString chosen = picker_ ? picker_(this, pickerTitle_, start) : browseForFolder(this, pickerTitle_, start);
    // This writes the box directly, so Change is emitted but propertyChanged("Text") is not.
    if (!chosen.isEmpty()) txtFolder_->setText(chosen);
}

bool FolderBrowser::isAltDown(const QKeyEvent* event) const {
    // The keypad modifier is masked out, so the keypad's Down arrow counts too. Any other modifier
    // fails the test: Alt+Shift+Down gives Alt|Shift, which is not Alt.
    return event->key() == Qt::Key_Down && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

void FolderBrowser::keyPressEvent(QKeyEvent* event) {
    if (isAltDown(event)) {
        browseClicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Keys typed into the text box reach the control's handler first, so Alt+Down works while typing.
bool FolderBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == txtFolder_ && event->type() == QEvent::KeyPress && isAltDown(static_cast<QKeyEvent*>(event))) {
        browseClicked();
        // Returning true consumes the key, so the line edit does not also act on it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The button fills the right end at full height; the text box starts one pixel in from the left and
// top and leaves a two-pixel gap before the button, where paintEvent draws the separating line.
void FolderBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int W = width();
    const int H = height();
    const int button = cmdBrowse_->width();
    cmdBrowse_->setGeometry(W - button, 0, button, H);
    // For example, with W = 200 and an 18-pixel button, the button sits at x 182. The box covers x
    // 1 to 179, leaving x 180 and 181, and paintEvent draws its line at 181. max(0, …) keeps the
    // width non-negative when the control is narrower than the button plus 3.
    txtFolder_->setGeometry(1, 1, std::max(0, W - (3 + button)), H);
}

void FolderBrowser::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // The Window colour shows only in the one-pixel margins and in the gap.
    p.fillRect(rect(), palette().color(QPalette::Window));
    const int x = cmdBrowse_->x() - 1;
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(x, 0, x, height());
}

void FolderBrowser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The tool tip is copied at each showing, so one changed later reaches the box only at the
    // next showing.
    txtFolder_->setToolTip(toolTip());
}

QColor FolderBrowser::BackColor() const { return txtFolder_->palette().color(QPalette::Base); }
void FolderBrowser::setBackColor(const QColor& c) {
    // Only the text box's palette changes; the button and the control's own background keep
    // theirs.
    QPalette pal = txtFolder_->palette();
    pal.setColor(QPalette::Base, c);
    txtFolder_->setPalette(pal);
    emit propertyChanged("BackColor");
}
QColor FolderBrowser::ForeColor() const { return txtFolder_->palette().color(QPalette::Text); }
void FolderBrowser::setForeColor(const QColor& c) {
    QPalette pal = txtFolder_->palette();
    pal.setColor(QPalette::Text, c);
    txtFolder_->setPalette(pal);
    emit propertyChanged("ForeColor");
}
bool FolderBrowser::Enabled() const { return txtFolder_->isEnabled(); }
void FolderBrowser::setEnabledProperty(bool on) {
    // Only the text box's state changes here; the browse button keeps its own.
    txtFolder_->setEnabled(on);
    emit propertyChanged("Enabled");
}
QFont FolderBrowser::Font() const { return txtFolder_->font(); }
void FolderBrowser::setFontProperty(const QFont& f) {
    txtFolder_->setFont(f);
    emit propertyChanged("Font");
}
bool FolderBrowser::Locked() const { return txtFolder_->isReadOnly(); }
void FolderBrowser::setLocked(bool on) {
    txtFolder_->setReadOnly(on);
    emit propertyChanged("Locked");
}
int FolderBrowser::SelLength() const { return txtFolder_->selectionLength(); }
void FolderBrowser::setSelLength(int length) {
    // The selection starts at SelStart(), which is the cursor when nothing is selected. For
    // example, with the cursor at 4, setSelLength(3) selects characters 4 to 6.
    txtFolder_->setSelection(SelStart(), length);
    emit propertyChanged("SelLength");
}
int FolderBrowser::SelStart() const {
    // Without a selection the cursor position is reported instead of selectionStart().
    return txtFolder_->hasSelectedText() ? txtFolder_->selectionStart() : txtFolder_->cursorPosition();
}
void FolderBrowser::setSelStart(int start) {
    txtFolder_->setCursorPosition(start);
    emit propertyChanged("SelStart");
}
QString FolderBrowser::SelText() const { return txtFolder_->selectedText(); }
void FolderBrowser::setSelText(const QString& text) {
    // insert replaces the selection, or inserts at the cursor when there is none, so Change
    // follows as well.
    txtFolder_->insert(text);
    emit propertyChanged("SelText");
}
QString FolderBrowser::Text() const { return txtFolder_->text(); }
void FolderBrowser::setText(const QString& text) {
    txtFolder_->setText(text);
    emit propertyChanged("Text");
}
// Only the text box is repainted.
void FolderBrowser::Refresh() { txtFolder_->update(); }

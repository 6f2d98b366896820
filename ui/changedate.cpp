/*
 * Builds the timestamp change dialog's controls at fixed twip places and, on each activation,
 * fills their texts from the language table and the six values from state_. Every action (a step
 * button, the view box, Reset, OK, a press elsewhere) first commits a pending hand entry, whose
 * field number is kept in state_.ChangeEditField, then calls a session function and shows the
 * values again. A hand entry hides one value label under the single shared line edit, whose keys
 * go through a filter that applies the session's key rules instead of letting the box edit itself.
 * Cancel drops the entry and puts back the exchange fields saved at activation.
 */
#include "ui/changedate.h"

#include <algorithm>
#include <vector>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

#include "session/change_values.h"
#include "ui/dialogsupport.h"
#include "ui/fittedtext.h"
#include "ui/icons.h"
#include "ui/stepfield.h"

namespace {

// A place in twips, turned into pixels only by placeControls's place(), so the layout follows the
// screen's logical dpi.
struct TwipRect {
    int left, top, width, height;
};

// Field columns: caption above value, the up and down buttons stacked just right of the value.
constexpr int ColumnLeft[3] = {120, 2160, 4200};
// Each value starts 270 twips below its caption: the caption's 255 twips of height plus 15.
constexpr int RowCaptionTop[2] = {1020, 1920};
constexpr int RowValueTop[2] = {1290, 2190};
constexpr int CaptionWidth = 1680, CaptionHeight = 255;
constexpr int ValueWidth = 1320, ValueHeight = 480;
// Each step button is half the value's height, so the up and down buttons of 240 each stack to the
// value's 480.
constexpr int StepGap = 30, StepSize = 240;
constexpr int InnerWidth = 6120, InnerHeight = 4020;

// Names in field order, matching the indices of captions_, values_, ups_ and downs_.
const char* const CaptionNames[6] = {"jaarl", "maandl", "dagl", "uurl", "minuutl", "secondel"};
const char* const ValueNames[6] = {"jaarw", "maandw", "dagw", "uurw", "minuutw", "secondew"};
const char* const UpNames[6] = {"jaarup", "maandup", "dagup", "uurup", "minuutup", "secondeup"};
const char* const DownNames[6] = {"jaardown", "maanddown", "dagdown", "uurdown", "minuutdown", "secondedown"};
// Texts the controls hold only until activate() and refresh() replace them.
const char* const DesignCaptions[6] = {"Jaar:", "Maand:", "Dag:", "Uur:", "Minuut:", "Seconde:"};
const char* const DesignValues[6] = {"2009", "12", "12", "24", "12", "12"};

// Timestamps are bytes as read from the photo, one byte one character.
QString latin1(const std::string& bytes) { return QString::fromLatin1(bytes.data(), qsizetype(bytes.size())); }

// Gives a value label a fixed white, sunken look whatever the style's palette.
void whiteField(QLabel* label) {
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
}

}  // namespace

changedate::changedate(kavelora::Declararties& state, QWidget* mainWindow)
    : QDialog(mainWindow), state_(state), mainWindow_(mainWindow) {
    setObjectName("changedate");
    setWindowTitle("Form1");
    setModal(true);
    // Placing comes after building, since it sets the geometry of the widgets buildControls made.
    buildControls();
    placeControls();
    // Every press anywhere in the dialog passes through eventFilter first, so a value being typed is
    // committed before the pressed control does its own work.
    installEventFilter(this);
    // Children are found once, after buildControls, so each control made there, the hidden
    // hand-entry box included, gets the filter.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

void changedate::buildControls() {
    auto label = [this](const char* name, const QString& text) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        return l;
    };
    curdatl_ = label("curdatl", "Huidige tijdstip:");
    curdat_ = label("curdat", QString());
    newdatl_ = label("newdatl", "Nieuw tijdstip:");
    newdat_ = label("newdat", QString());
    whiteField(curdat_);
    whiteField(newdat_);
    curdat_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    newdat_->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

    // Fetched once and shared by all six pairs of step buttons.
    const QIcon upIcon = kavelora::kaveloraIcon(kavelora::IconKind::StepUp);
    const QIcon downIcon = kavelora::kaveloraIcon(kavelora::IconKind::StepDown);
    for (int k = 0; k < 6; ++k) {
        captions_[k] = label(CaptionNames[k], DesignCaptions[k]);
        values_[k] = new StepField(DesignValues[k], this);
        values_[k]->setObjectName(ValueNames[k]);
        whiteField(values_[k]);
        values_[k]->setAlignment(Qt::AlignCenter);
        values_[k]->setCursor(Qt::IBeamCursor);
        // Field numbers are the index plus one; the other methods index values_[field - 1].
        const int field = k + 1;
        auto step = [this, field](const char* name, const QIcon& icon, bool up) {
            auto* b = new QToolButton(this);
            b->setObjectName(name);
            b->setIcon(icon);
            b->setAutoRaise(false);
            // A click on a step leaves the focus where it was, and the buttons stay out of the tab
            // chain.
            b->setFocusPolicy(Qt::NoFocus);
            connect(b, &QToolButton::clicked, this, [this, field, up] { stepClicked(field, up); });
            return b;
        };
        ups_[k] = step(UpNames[k], upIcon, true);
        downs_[k] = step(DownNames[k], downIcon, false);
    }

    handinvoer_ = new QLineEdit(this);
    handinvoer_->setObjectName("handinvoer");
    handinvoer_->setAlignment(Qt::AlignCenter);
    handinvoer_->setContextMenuPolicy(Qt::NoContextMenu);  // no paste around the key filter
    handinvoer_->setAcceptDrops(false);
    // With input methods off, no composed text reaches the box past the key filter.
    handinvoer_->setAttribute(Qt::WA_InputMethodEnabled, false);
    // Hidden until openHandEntry lays it over a value field.
    handinvoer_->hide();

    chkcrelatief_ = new ElidedCheckBox("Relatief ", this);
    chkcrelatief_->setObjectName("chkcrelatief");
    datecombo_ = new ElidedCheckBox("Check1", this);
    datecombo_->setObjectName("datecombo");
    connect(chkcrelatief_, &QCheckBox::clicked, this, [this] { viewClicked(); });
    // The combine box only ends a pending entry here; its state is left for the caller.
    connect(datecombo_, &QCheckBox::clicked, this, [this] { commitPending(); });

    auto button = [this](const char* name, const QString& text) {
        auto* b = new ElidedPushButton(text, this);
        b->setObjectName(name);
        // Enter on a focused button presses it; elsewhere it is OK. The hand-entry box takes its own Enter.
        b->setAutoDefault(true);
        return b;
    };
    resetdate_ = button("resetdate", "Reset");
    okknop_ = button("okknop", "OK");
    dannuleerbut_ = button("dannuleerbut", "Annuleren");
    okknop_->setDefault(true);
    setTabOrder();
    connect(resetdate_, &QPushButton::clicked, this, [this] { resetClicked(); });
    connect(okknop_, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(dannuleerbut_, &QPushButton::clicked, this, [this] { cancelClicked(); });
}

void changedate::setTabOrder() {
    // Reading order: the six values, the check boxes, then the buttons.
    std::vector<QWidget*> chain(values_.begin(), values_.end());
    for (QWidget* w : std::initializer_list<QWidget*>{chkcrelatief_, datecombo_, resetdate_, okknop_, dannuleerbut_})
        chain.push_back(w);
    // Each call links one widget to the next, so the chain of 11 widgets needs 10 calls.
    for (std::size_t i = 1; i < chain.size(); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void changedate::placeControls() {
    auto place = [this](QWidget* w, TwipRect r) {
        // Each figure is rounded alone; at 96 dpi, 15 twips a pixel, {120, 120, 1800, 315} becomes
        // 8, 8, 120, 21.
        w->setGeometry(twipsToPixels(this, r.left), twipsToPixels(this, r.top), twipsToPixels(this, r.width),
                       twipsToPixels(this, r.height));
    };
    place(curdatl_, {120, 120, 1800, 315});
    place(curdat_, {2040, 120, 3960, 315});
    place(newdatl_, {120, 540, 1800, 315});
    place(newdat_, {2040, 540, 3960, 315});
    for (int k = 0; k < 6; ++k) {
        // k / 3 picks the row and k % 3 the column: year, month and day above, hour, minute and
        // second below.
        const int x = ColumnLeft[k % 3];
        const int row = k / 3;
        place(captions_[k], {x, RowCaptionTop[row], CaptionWidth, CaptionHeight});
        place(values_[k], {x, RowValueTop[row], ValueWidth, ValueHeight});
        // The up button starts 30 twips right of the value's edge at the value's top; the down
        // button lies just below it.
        place(ups_[k], {x + ValueWidth + StepGap, RowValueTop[row], StepSize, StepSize});
        place(downs_[k], {x + ValueWidth + StepGap, RowValueTop[row] + StepSize, StepSize, StepSize});
        // The icon is 4 pixels smaller than its button: at 96 dpi the 240-twip button is 16
        // pixels, the icon 12.
        const int icon = twipsToPixels(this, StepSize) - 4;
        ups_[k]->setIconSize(QSize(icon, icon));
        downs_[k]->setIconSize(QSize(icon, icon));
    }
    place(chkcrelatief_, {120, 2880, 1920, 315});
    place(datecombo_, {2160, 2880, 3840, 315});
    place(resetdate_, {120, 3420, 1320, 420});
    place(okknop_, {3240, 3420, 1320, 420});
    place(dannuleerbut_, {4680, 3420, 1320, 420});
    setFixedSize(twipsToPixels(this, InnerWidth), twipsToPixels(this, InnerHeight));
}

void changedate::fitCaptions() {
    // The view box keeps its design place; the combine box, whose caption is the longest, may start
    // right after the view box's caption and reach the dialog's right margin.
    const int left = twipsToPixels(this, 2160);
    const int right = twipsToPixels(this, 6000);
    const int gap = twipsToPixels(this, 120);
    const int viewRight = twipsToPixels(this, 120) + std::min(chkcrelatief_->sizeHint().width(), left);
    const int need = datecombo_->sizeHint().width();
    // At 96 dpi left is 144 and right 400, 256 pixels apart; a combine box needing 200 keeps its
    // start at 144, while one needing 300 with a view box hint of 80 starts at max(96, 100) = 100
    // and one needing 350 at max(96, 50) = 96, elided to 304.
    const int start = need <= right - left ? left : std::max(viewRight + gap, right - need);
    datecombo_->setGeometry(start, datecombo_->y(), right - start, datecombo_->height());
}

// Values and step buttons are named by their language entries, not by the captions, which add a
// colon; a step button's name adds entry 46 for up or 47 for down.
void changedate::updateAccessibleNames() {
    const auto& t = state_.LanguageTable;
    auto text = [&t](int index) { return QString::fromStdString(t[index]); };
    // The time fields take the texts of the labels beside them, so this must run after activate
    // has set those texts.
    curdat_->setAccessibleName(curdatl_->text());
    newdat_->setAccessibleName(newdatl_->text());
    for (int k = 0; k < 6; ++k) {
        values_[k]->setAccessibleName(text(80 + k));
        ups_[k]->setAccessibleName(text(80 + k) + " " + text(46));
        downs_[k]->setAccessibleName(text(80 + k) + " " + text(47));
    }
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{chkcrelatief_, datecombo_, resetdate_, okknop_,
                                                                      dannuleerbut_})
        b->setAccessibleName(b->text());
}

bool changedate::relative() const { return chkcrelatief_->isChecked(); }

void changedate::showEvent(QShowEvent* event) {
    // Only a show that isActivation takes for a new activation runs activate, and before the base
    // class, so the dialog appears already filled.
    if (!isActivation(event)) {
        QDialog::showEvent(event);
        return;
    }
    activate();
    QDialog::showEvent(event);
}

void changedate::activate() {
    dropPending();  // a showing never starts with a box left open by a hide from outside
    centreOverMainWindow(this, mainWindow_);
    // The exchange fields as the caller left them, put back by reject().
    atActivation_ = kavelora::saveChangeExchange(state_);

    const auto& t = state_.LanguageTable;
    auto text = [&t](int index) { return QString::fromStdString(t[index]); };
    curdatl_->setText(text(86));
    newdatl_->setText(text(87));
    for (int k = 0; k < 6; ++k)
        captions_[k]->setText(text(80 + k) + ":");
    chkcrelatief_->setText(text(88));
    datecombo_->setText(text(89) + " " + text(90) + " " + text(92) + " " + text(91));
    resetdate_->setText(text(7));
    okknop_->setText(text(6));
    dannuleerbut_->setText(text(8));

    // The box is set by the program here, which emits no clicked(): the view switch does not run.
    bool rel = relative();
    bool enabled = chkcrelatief_->isEnabled();
    // The session may change the box's checked and enabled state through rel and enabled; they are
    // applied only when it returns true.
    if (kavelora::activateChangeValues(state_, rel, enabled)) {
        chkcrelatief_->setChecked(rel);
        chkcrelatief_->setEnabled(enabled);
    }
    curdat_->setText(latin1(state_.ChangeBase));
    // A set shift has no current time (its base is the zero timestamp) and no second date to combine.
    const bool setShift = state_.ChangeTarget == kavelora::ChangeSet;
    curdatl_->setVisible(!setShift);
    curdat_->setVisible(!setShift);
    datecombo_->setVisible(!setShift);
    // Order matters: refresh reads relative(), just set; fitCaptions measures the new caption
    // texts; updateAccessibleNames copies texts set above.
    refresh();
    fitCaptions();
    updateAccessibleNames();
    values_[0]->setFocus(Qt::OtherFocusReason);
}

void changedate::refresh() { refresh(relative()); }

// The session works out the values for the given view; each field then gets its text and a range:
// plus or minus 9999 for the year and 99 for the others when relative, the calendar bounds when
// absolute.
void changedate::refresh(bool relativeView) {
    kavelora::refreshChangeDialog(state_, relativeView);
    static constexpr long AbsoluteLow[6] = {0, 1, 1, 0, 0, 0}, AbsoluteHigh[6] = {9999, 12, 31, 23, 59, 59};
    for (int k = 0; k < 6; ++k) {
        values_[k]->setValueText(QString::fromStdString(kavelora::changeValueText(state_, k + 1)));
        const long wide = k == 0 ? 9999 : 99;
        values_[k]->setRange(relativeView ? -wide : AbsoluteLow[k], relativeView ? wide : AbsoluteHigh[k]);
    }
    // A set has no time of its own: the new time is what the mask does to each of its photos.
    const auto& t = state_.LanguageTable;
    newdat_->setText(state_.ChangeTarget == kavelora::ChangeSet
                         ? QString::fromStdString(kavelora::maskEffectText(state_.ChangeMask, t[80], t[81]))
                         : latin1(state_.ChangeResult));
}

void changedate::commitPending() { commitPending(relative()); }

void changedate::commitPending(bool relativeView) {
    const int field = state_.ChangeEditField;
    // A field number outside year to second means no entry is pending; the number is reset to 0
    // all the same.
    if (field < kavelora::FieldYear || field > kavelora::FieldSecond) {
        state_.ChangeEditField = 0;
        return;
    }
    // The commit runs while ChangeEditField still names the field; it is cleared only after.
    kavelora::commitHandEntry(state_, handinvoer_->text().toStdString(), relativeView);
    state_.ChangeEditField = 0;
    // The box goes, the value label it covered comes back, and all six values are shown again from
    // state_.
    handinvoer_->hide();
    values_[field - 1]->show();
    refresh(relativeView);
}

// Like commitPending without the commit: the typed text is thrown away and the values are not
// shown again.
void changedate::dropPending() {
    const int field = state_.ChangeEditField;
    state_.ChangeEditField = 0;
    handinvoer_->hide();
    if (field >= kavelora::FieldYear && field <= kavelora::FieldSecond)
        values_[field - 1]->show();
}

void changedate::openHandEntry(int field) {
    // Ends any other entry first, so at most one entry is pending at a time.
    commitPending();
    QLabel* value = values_[field - 1];
    value->hide();
    state_.ChangeEditField = field;
    // The box takes the value's exact place, text and accessible name, so the field seems to turn
    // editable in place.
    handinvoer_->setGeometry(value->geometry());
    handinvoer_->setText(value->text());
    handinvoer_->setAccessibleName(value->accessibleName());
    handinvoer_->raise();
    handinvoer_->show();
    // Typing replaces the value: the box takes the focus with its whole text selected.
    handinvoer_->setFocus(Qt::OtherFocusReason);
    handinvoer_->selectAll();
}

bool changedate::filterHandEntryKey(QKeyEvent* event) {
    // Caret movement and selection are no characters: the box does them itself.
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        // Returning false lets the line edit move the caret itself.
        return false;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Tab ends the entry as Enter does and goes on to the next control.
        const int field = state_.ChangeEditField;
        // field is read first, since commitPending sets ChangeEditField to 0.
        commitPending();
        if (field >= kavelora::FieldYear && field <= kavelora::FieldSecond) values_[field - 1]->setFocus(Qt::TabFocusReason);
        // The move starts from the value just focused, so Tab goes to the control after that
        // field; Shift+Tab goes back.
        focusNextPrevChild(event->key() == Qt::Key_Tab && !(event->modifiers() & Qt::ShiftModifier));
        return true;
    }
    default:
        break;
    }
    // Editing keys become their ASCII codes (backspace 8, delete 127, Enter 13, Escape 27), as the
    // session's key rules take one char a key.
    char typed = 0;
    switch (event->key()) {
    case Qt::Key_Backspace: typed = 8; break;
    case Qt::Key_Delete: typed = 127; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: typed = 13; break;
    case Qt::Key_Escape: typed = 27; break;
    default: {
        const QString text = event->text();
        const bool plain = (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
        if (!plain || text.size() != 1 || text[0].unicode() > 0x7f)
            return true;  // shortcuts (paste included) and other keys are dropped
        typed = static_cast<char>(text[0].unicode());
    }
    }
    // The box's text is digits and a minus only, so its character places are byte places.
    kavelora::HandEntryBox box;
    box.text = handinvoer_->text().toStdString();
    box.caret = static_cast<std::size_t>(handinvoer_->cursorPosition());
    if (handinvoer_->hasSelectedText()) {
        box.selectionStart = static_cast<std::size_t>(handinvoer_->selectionStart());
        box.selectionLength = static_cast<std::size_t>(handinvoer_->selectedText().size());
    } else {
        // With nothing selected, the selection starts at the caret.
        box.selectionStart = box.caret;
    }
    // The session decides whether the key commits the entry, drops it, or gives the box a new text
    // and caret.
    const auto result = kavelora::filterHandEntryKey(box, typed, relative());
    // The field is read before Commit or Drop clears it, so the focus returns to the value that
    // was edited, or to the dialog when no field is named.
    const int field = state_.ChangeEditField;
    QWidget* back = field >= kavelora::FieldYear && field <= kavelora::FieldSecond ? static_cast<QWidget*>(values_[field - 1]) : this;
    switch (result.action) {
    case kavelora::HandEntryAction::Commit:
        commitPending();
        back->setFocus(Qt::OtherFocusReason);
        break;
    case kavelora::HandEntryAction::Drop:
        dropPending();
        back->setFocus(Qt::OtherFocusReason);
        break;
    case kavelora::HandEntryAction::Edit:
        // setText clears any selection; the caret is placed afterwards.
        handinvoer_->setText(QString::fromStdString(result.box.text));
        handinvoer_->setCursorPosition(static_cast<int>(result.box.caret));
        break;
    }
    // Every key reaching here is consumed, so the line edit never changes its own text.
    return true;
}

bool changedate::filterFieldKey(int field, QKeyEvent* event) {
    // Keys with Control, Alt or Meta keep their usual meaning.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Up and Down step the field just as its buttons do.
        stepClicked(field, event->key() == Qt::Key_Up);
        return true;
    default:
        break;
    }
    const QString text = event->text();
    // Only a single ASCII digit or minus starts an entry; any other key goes on to the field.
    if (text.size() != 1 || !(text[0].isDigit() || text[0] == '-') || text[0].unicode() > 0x7f) return false;
    // The box opens with the value selected, so the key typed replaces it.
    openHandEntry(field);
    // The same key event goes through the new box's filter, so it is not sent again.
    return filterHandEntryKey(event);
}

bool changedate::eventFilter(QObject* watched, QEvent* event) {
    // The box's keys go to the key rules before any other handling.
    if (watched == handinvoer_ && event->type() == QEvent::KeyPress)
        return filterHandEntryKey(static_cast<QKeyEvent*>(event));
    if (event->type() == QEvent::KeyPress)
        for (int k = 0; k < 6; ++k)
            if (watched == values_[k]) return filterFieldKey(k + 1, static_cast<QKeyEvent*>(event));
    // The middle button would paste the selection past the key filter.
    if (watched == handinvoer_ && (event->type() == QEvent::MouseButtonPress ||
                                   event->type() == QEvent::MouseButtonRelease) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton)
        return true;

    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        // Only left presses commit or open an entry; presses in the box itself are left to it.
        if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton || watched == handinvoer_)
            return false;
        for (int k = 0; k < 6; ++k) {
            if (watched == values_[k]) {
                values_[k]->setFocus(Qt::MouseFocusReason);
                openHandEntry(k + 1);
                // Consumed, so the value label sees no press.
                return true;
            }
        }
        // Any other press in the dialog, on a control or on the background, commits first.
        commitPending();
    }
    // The event goes on, so the pressed control still acts after the commit.
    return QDialog::eventFilter(watched, event);
}

void changedate::stepClicked(int field, bool up) {
    // Committing first makes the step start from the typed value.
    commitPending();
    kavelora::stepChangeValue(state_, field, up, relative());
    refresh();
}

void changedate::viewClicked() {
    // The box has already changed: a value still being typed belongs to the view it was typed in.
    commitPending(!relative());
    // The values then change to the view now checked.
    kavelora::switchChangeView(state_, relative());
    refresh();
}

void changedate::resetClicked() {
    commitPending();
    // The reset works from the value just committed, in the view now shown.
    kavelora::resetChangeValues(state_, relative());
    refresh();
}

void changedate::okClicked() {
    // A value being typed counts on OK, unlike Cancel, which drops it.
    commitPending();
    accept();
}

void changedate::cancelClicked() { reject(); }

void changedate::reject() {
    // Dropping comes first, so no pending field outlasts the restore.
    dropPending();
    kavelora::restoreChangeExchange(state_, atActivation_);
    QDialog::reject();
}

#include "ui/helpform.h"

#include <QLabel>
#include <QShowEvent>
#include <QPushButton>

#include "ui/dialogsupport.h"

namespace {

// Each control in twips (left, top, width, height), its LanguageTable entry, whether it is a heading,
// and its number in its object name, in the order the dialog shows them. Label8 and Label9, what the
// program has learnt since (sets, aligning, other file types), end the "How to?" section with no height
// of their own: their texts push what follows down by the lines they take.
struct HelpControl {
    int left, top, width, height;
    int entry;
    bool heading;
    int number;
};
constexpr int labelCount = 9;
constexpr HelpControl helpLabels[labelCount] = {
    {120, 240, 1695, 255, 70, true, 1},    // "General"
    {120, 600, 7455, 975, 71, false, 2},
    {120, 1920, 1935, 255, 72, true, 3},   // "How to?"
    {120, 2280, 7455, 855, 73, false, 4},
    {120, 3240, 7575, 735, 74, false, 5},
    {120, 4080, 7575, 0, 188, false, 8},
    {120, 4200, 7575, 0, 189, false, 9},
    {120, 4320, 1095, 255, 75, true, 6},   // "Problems?"
    {120, 4680, 7455, 975, 76, false, 7},
};
constexpr HelpControl okButton = {2760, 5880, 1935, 495, 6, false, 1};
constexpr int insideWidth = 7785;
constexpr int insideHeight = 6495;

QString text(const kavelora::Declararties& s, int entry) { return QString::fromStdString(s.LanguageTable[entry]); }

}  // namespace

Helpform::Helpform(kavelora::Declararties& state, QWidget* mainWindow)
    : QDialog(mainWindow), state_(state), mainWindow_(mainWindow) {
    setObjectName("Helpform");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    for (int i = 0; i < labelCount; ++i) {
        auto* label = new QLabel(this);
        label->setObjectName(QString("Label%1").arg(helpLabels[i].number));
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        if (helpLabels[i].heading) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        labels_[i] = label;
    }
    Command1_ = new QPushButton(this);
    Command1_->setObjectName("Command1");
    Command1_->setDefault(true);
    connect(Command1_, &QPushButton::clicked, this, &QDialog::hide);
}

void Helpform::setTexts() {
    setWindowTitle(text(state_, 4));
    for (int i = 0; i < labelCount; ++i) labels_[i]->setText(text(state_, helpLabels[i].entry));
    Command1_->setText(text(state_, okButton.entry));
}

// The controls take their designed places. A text that needs more lines than its place holds (another
// font or a longer translation) pushes everything below it down, keeping the designed gaps, and the
// dialog grows with it, so no text is ever cut off.
void Helpform::layOut() {
    auto px = [this](int twips) { return twipsToPixels(this, twips); };
    int shift = 0;
    for (const HelpControl& c : helpLabels) {
        QLabel* label = labels_[&c - helpLabels];
        // A heading may run wider than its designed box, up to the dialog's right margin.
        const int room = px(insideWidth) - 2 * px(c.left);
        const int oneLine = label->fontMetrics().horizontalAdvance(label->text()) + 2;
        const int width = c.heading ? qBound(px(c.width), oneLine, room) : px(c.width);
        const int designHeight = px(c.height);
        const int height = qMax(designHeight, label->heightForWidth(width));
        label->setGeometry(px(c.left), px(c.top) + shift, width, height);
        shift += height - designHeight;
    }
    const int buttonWidth = qMax(px(okButton.width), Command1_->sizeHint().width());
    const int buttonHeight = qMax(px(okButton.height), Command1_->sizeHint().height());
    Command1_->setGeometry(px(okButton.left) - (buttonWidth - px(okButton.width)) / 2, px(okButton.top) + shift,
                           buttonWidth, buttonHeight);
    setFixedSize(px(insideWidth), px(insideHeight) + shift + (buttonHeight - px(okButton.height)));
}

void Helpform::showEvent(QShowEvent* event) {
    if (!isActivation(event)) {
        QDialog::showEvent(event);
        return;
    }
    // Texts first: the size the dialog takes depends on them, and centring depends on the size.
    setTexts();
    layOut();
    centreOverMainWindow(this, mainWindow_);
    QDialog::showEvent(event);
}

#include "ui/overscherm.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QLabel>
#include <QShowEvent>

#include <cstdio>

#include "core/install_location.h"
#include "i18n/language.h"
#include "ui/accessibility.h"
#include "ui/dialogsupport.h"
#include "ui/icons.h"

const QColor overscherm::LinkColour(0, 0, 255);
// Dark red, the colour of the title band: it reads on the white panel, where yellow could not.
const QColor overscherm::LinkHoverColour(160, 0, 0);

namespace {

constexpr const char* TitleLine = "Kavelora 1.0";
constexpr const char* CopyrightLine = "\u00A9 The Kavelora project";

// The frame around the dialog, three pixels wide, drawn over the edges of the controls beneath it;
// clicks go through it to whatever lies below.
class FrameOverlay : public QWidget {
public:
    explicit FrameOverlay(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(128, 0, 0));
        const QRect r = rect();
        const int w = 3;
        p.drawRect(0, 0, r.width(), w);
        p.drawRect(0, r.height() - w, r.width(), w);
        p.drawRect(0, 0, w, r.height());
        p.drawRect(r.width() - w, 0, w, r.height());
    }
};

QLabel* makeLabel(QWidget* parent, const char* name, Qt::Alignment align, bool bold) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(align);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(pal);
    if (bold) {
        QFont f = label->font();
        f.setBold(true);
        label->setFont(f);
    }
    return label;
}

// Long file paths are broken after each "/" rather than running off the label.
QString breakablePath(const QString& path) {
    QString out = path;
    out.replace('/', QStringLiteral("/\u200B"));
    return out;
}

}  // namespace

overscherm::overscherm(kavelora::Declararties& state, QWidget* mainWindow)
    : QDialog(mainWindow), state_(state), mainWindow_(mainWindow) {
    setObjectName("overscherm");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setMouseTracking(true);
    auto px = [this](int twips) { return twipsToPixels(this, twips); };
    setFixedSize(px(5805), px(3780));

    Label1_ = makeLabel(this, "Label1", Qt::AlignCenter, true);
    Label1_->setText(TitleLine);
    QFont title("Arial", 24);
    title.setBold(true);
    Label1_->setFont(title);
    QPalette titlePal = Label1_->palette();
    titlePal.setColor(QPalette::Window, QColor(192, 0, 0));
    titlePal.setColor(QPalette::WindowText, QColor(255, 255, 0));
    Label1_->setPalette(titlePal);
    Label1_->setGeometry(0, 0, px(5775), px(735));

    logoover_ = new QLabel(this);
    logoover_->setObjectName("logoover");
    logoover_->setScaledContents(true);
    logoover_->setGeometry(0, px(720), px(3105), px(3105));
    const int logoSide = px(3105);
    QPixmap logo(QSize(logoSide, logoSide) * devicePixelRatioF());
    logo.fill(Qt::transparent);
    {
        // The picture keeps a margin inside its box, clear of the frame and the title.
        QPainter p(&logo);
        const int margin = logo.width() / 8;
        kavelora::windowIcon().paint(&p, logo.rect().adjusted(margin, margin, -margin, -margin));
    }
    logo.setDevicePixelRatio(devicePixelRatioF());
    logoover_->setPixmap(logo);

    Label2_ = makeLabel(this, "Label2", Qt::AlignLeft | Qt::AlignTop, true);
    Label2_->setText(QString::fromUtf8(CopyrightLine));
    // Each line may use the room down to the next control.
    Label2_->setGeometry(px(3240), px(840), px(2295), px(1320 - 840));
    Label3_ = makeLabel(this, "Label3", Qt::AlignLeft | Qt::AlignTop, false);
    Label3_->setGeometry(px(3240), px(1320), px(2295), px(1800 - 1320));
    Label4_ = makeLabel(this, "Label4", Qt::AlignHCenter | Qt::AlignTop, false);
    Label4_->setGeometry(px(3240), px(1800), px(2415), px(2985 - 1800));
    Label4_->setCursor(Qt::PointingHandCursor);
    setLinkColour(LinkColour);

    Command1_ = new QPushButton(this);
    Command1_->setObjectName("Command1");
    Command1_->setDefault(true);
    Command1_->setGeometry(px(3360), px(3120), px(2175), px(375));
    connect(Command1_, &QPushButton::clicked, this, &QDialog::hide);
    // A move over the button is not a move over the background either.
    Command1_->setAttribute(Qt::WA_NoMousePropagation);

    // Every label sees its own mouse moves (so a move over it is not a move over the background) and
    // its own clicks.
    for (QLabel* l : {Label1_, logoover_, Label2_, Label3_, Label4_}) {
        l->setMouseTracking(true);
        l->installEventFilter(this);
    }

    auto* frame = new FrameOverlay(this);
    frame->setObjectName("Shape1");
    frame->setGeometry(rect());
    frame->raise();
    kavelora::markDecorative(frame);
    logoover_->setAccessibleName(TitleLine);

    openLink_ = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
}

QUrl overscherm::pageAddress() const {
    const std::vector<std::string> pages =
        kavelora::aboutPageCandidates(state_.ProgramFolder, KAVELORA_CHECKOUT_FOLDER);
    for (const std::string& page : pages)
        if (QFileInfo(QFile::decodeName(QByteArray::fromStdString(page))).isFile())
            return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(page)));
    return QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(pages.front())));
}

void overscherm::setTexts() {
    const auto entry = [this](int i) { return QString::fromStdString(state_.LanguageTable[i]); };
    Label3_->setText(entry(50) + ": " + QString::fromUtf8(kavelora::MakerName));
    setLinkLine(entry(51) + " " + breakablePath(pageAddress().toLocalFile()) + ".");
    Command1_->setText(entry(6));
    // The dialog has no title bar; its title is what a screen reader says on opening it.
    setWindowTitle(entry(5));
}

void overscherm::setLinkLine(const QString& text) {
    Label4_->setText(text);
    // Read without the break points of the path.
    Label4_->setAccessibleName(QString(text).remove(QChar(0x200B)));
    // A long link line (a translation, a deep install folder) gets a smaller font rather than being cut.
    QFont f = font();
    for (qreal size = f.pointSizeF(); size >= 6.0; size -= 0.5) {
        f.setPointSizeF(size);
        Label4_->setFont(f);
        if (Label4_->heightForWidth(Label4_->width()) <= Label4_->height()) break;
    }
}

void overscherm::showPathToOpen() {
    const QString path = pageAddress().toLocalFile();
    std::fprintf(stderr, "kavelora: no program to open %s was found; open it by hand\n", qPrintable(path));
    setLinkLine(QString::fromStdString(state_.LanguageTable[190]) + " " + breakablePath(path));
}

void overscherm::setLinkColour(const QColor& colour) {
    QPalette pal = Label4_->palette();
    if (pal.color(QPalette::WindowText) == colour) return;
    pal.setColor(QPalette::WindowText, colour);
    Label4_->setPalette(pal);
}

void overscherm::showEvent(QShowEvent* event) {
    if (!isActivation(event)) {
        QDialog::showEvent(event);
        return;
    }
    centreOverMainWindow(this, mainWindow_);
    setTexts();
    QDialog::showEvent(event);
}

void overscherm::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) hide();
}

void overscherm::mouseMoveEvent(QMouseEvent*) { setLinkColour(LinkColour); }

bool overscherm::eventFilter(QObject* watched, QEvent* event) {
    const bool isLink = watched == Label4_;
    switch (event->type()) {
    case QEvent::MouseMove:
        if (isLink) setLinkColour(LinkHoverColour);
        return true;  // a move over a label is not a move over the background
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return true;
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        auto* w = static_cast<QWidget*>(watched);
        if (me->button() != Qt::LeftButton || !w->rect().contains(me->position().toPoint())) return true;
        if (isLink) {
            if (openLink_ && !openLink_(pageAddress())) showPathToOpen();
        } else {
            hide();
        }
        return true;
    }
    default:
        return QDialog::eventFilter(watched, event);
    }
}

#include "ui/infopanel.h"

#include <algorithm>
#include <cmath>

#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>

#include "i18n/language.h"
#include "metadata/quicktime_dates.h"
#include "metadata/remark_text.h"
#include "project/sets.h"
#include "session/change_values.h"
#include "session/session.h"
#include "ui/accessibility.h"
#include "ui/fittedtext.h"
#include "ui/icons.h"
#include "ui/picturedecoder.h"

using namespace kavelora;

namespace {

const QColor PanelGrey(224, 224, 224);

// The caption column and the value column of the panel, row by row.
const char* const Captions[] = {"lfabrikant", "lmodel", "llengtebreedte", "lorgineel", "ldigitaal", "lomschrijving"};
const char* const Values[] = {"fabricantl", "modell", "sizel", "datorgl", "datdigl", "omschrijvingl"};

void setValueLine(QLabel* label, bool found, const QString& value, const QString& notAvailable) {
    label->setText(": " + (found ? value : notAvailable));
}

// What a photo records beside its original date: the fraction of a second and its zone (a clip's: the
// zone its date is shown on, while the date shown is the file's), as ".054 -05:00".
QString timeDetails(const Declararties& s) {
    const PhotoMetadata& m = s.Shown;
    QString out;
    if (!m.times.subsecOriginal.empty()) out += "." + QString::fromLatin1(m.times.subsecOriginal);
    std::string zone = m.times.offsetOriginal;
    if (zone.empty() && m.clip.present && last19(s.ShownOriginal) == last19(m.fields.DateTimeOriginal))
        zone = zoneText(m.clip.zone);
    if (!zone.empty()) out += " " + QString::fromLatin1(zone);
    return out;
}

}  // namespace

InfoPanel::InfoPanel(Declararties& state, QWidget* surface) : Panel(state, surface) {
    QFont captionFont = surface->font();
    captionFont.setBold(true);
    auto valueLine = [&](const char* captionName, const char* caption, const char* valueName) {
        QLabel* c = addLabel(captionName, caption);
        c->setFont(captionFont);
        c->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* v = add(valueName, new CaptionedValueLabel(c, surface));
        v->setText(":");
        v->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        v->setTextFormat(Qt::PlainText);
        return v;
    };

    addShape("Shape1", PanelGrey);
    addTitle("Label7", "Foto informatie");
    bestnaaml_ = addLabel("bestnaaml", "");
    bestnaaml_->setAlignment(Qt::AlignCenter);
    bestnaaml_->setTextFormat(Qt::PlainText);
    // A long path loses its middle, so the file name stays in view.
    static_cast<ElidedLabel*>(bestnaaml_)->setElideMode(Qt::ElideMiddle);
    Image1_ = addLabel("Image1", "");
    // The picture keeps its proportions inside the frame, centred, drawn at device pixels.
    Image1_->setAlignment(Qt::AlignCenter);
    Image1_->setCursor(Qt::PointingHandCursor);
    Image1_->installEventFilter(this);
    // A file that cannot be read says so where its picture would be.
    Image1_->setWordWrap(true);
    datcorl_ = addLabel("datcorl", "");
    datcorl_->setAlignment(Qt::AlignCenter);
    datcorl_->setTextFormat(Qt::PlainText);
    datcorl_->hide();  // until a line of the project with a corrected date is shown
    fabricantl_ = valueLine("lfabrikant", "Fabrikant", "fabricantl");
    modell_ = valueLine("lmodel", "Model", "modell");
    sizel_ = valueLine("llengtebreedte", "Lengte x breedte", "sizel");
    datorgl_ = valueLine("lorgineel", "Datum orgineel", "datorgl");
    datdigl_ = valueLine("ldigitaal", "Datum digitaal", "datdigl");
    omschrijvingl_ = valueLine("lomschrijving", "Omschrijving", "omschrijvingl");
    omschrijvingl_->setWordWrap(true);
    editdatorg_ = addPictureButton("editdatorg");
    editdatdig_ = addPictureButton("editdatdig");
    editomschr_ = addPictureButton("editomschr");
    for (QToolButton* b : {editdatorg_, editdatdig_, editomschr_}) {
        b->setIcon(kaveloraIcon(IconKind::Edit));
        b->setEnabled(false);
    }
    editomschr_->hide();
    savefotobutton_ = addButton("savefotobutton", "Save foto");
    savefotobutton_->setEnabled(false);
    Command1_ = addButton("Command1", "Command1");
    Command1_->hide();

    connect(editdatorg_, &QToolButton::clicked, this, &InfoPanel::originalDateEditRequested);
    connect(editdatdig_, &QToolButton::clicked, this, &InfoPanel::digitizedDateEditRequested);
    connect(editomschr_, &QToolButton::clicked, this, &InfoPanel::remarkEditRequested);
    connect(savefotobutton_, &QPushButton::clicked, this, &InfoPanel::savePhoto);
    // The hidden template button: writes the built-in texts as a language file.
    connect(Command1_, &QPushButton::clicked, this, [this] {
        writeLanguageFile(state_.LanguageTable, state_.LanguageTextCount, languageFolder(state_.ProgramFolder));
    });
}

QList<QWidget*> InfoPanel::tabOrder() const { return {editdatorg_, editdatdig_, editomschr_, savefotobutton_}; }

void InfoPanel::place(const ControlRects& rects, double twipsPerPixel) {
    twipsPerPixel_ = twipsPerPixel;
    Panel::place(rects, twipsPerPixel);
    fitCaptions();
}

void InfoPanel::fitCaptions() {
    // The caption column grows to its longest caption; the values then start further right and end where
    // they always end, before the edit buttons. The panel's other texts elide beyond their controls and
    // show whole in a tool tip.
    const double tpp = twipsPerPixel_;
    auto px = [tpp](int twips) { return static_cast<int>(std::lround(twips / tpp)); };
    const TwipRect& designCaption = designRects().at("lfabrikant");
    const TwipRect& designValue = designRects().at("fabricantl");
    const int valueRight = px(designValue.left + designValue.width);
    int need = px(designCaption.width);
    for (const char* name : Captions)
        need = std::max(need, static_cast<ElidedLabel*>(control(name))->wholeTextWidth());
    // The values keep at least half their design width.
    const int captionLeft = px(designCaption.left);
    const int gap = px(designValue.left - designCaption.left - designCaption.width);
    need = std::min(need, valueRight - px(designValue.width / 2) - gap - captionLeft);
    for (int i = 0; i < 6; ++i) {
        QWidget* c = control(Captions[i]);
        QWidget* v = control(Values[i]);
        c->setGeometry(captionLeft, c->y(), need, c->height());
        const int left = captionLeft + need + gap;
        v->setGeometry(left, v->y(), valueRight - left, v->height());
    }
}

void InfoPanel::applyLanguage() {
    auto caption = [this](const char* name, int i) {
        if (auto* label = qobject_cast<QLabel*>(control(name))) label->setText(text(i));
        else if (auto* button = qobject_cast<QAbstractButton*>(control(name))) button->setText(text(i));
    };
    caption("Label7", 21);
    for (int i = 0; i < 6; ++i) caption(Captions[i], 31 + i);
    caption("savefotobutton", 37);

    nameByCaptions();
    control("Shape1")->setAccessibleName(text(21));
    Image1_->setAccessibleName(text(45));
    bestnaaml_->setAccessibleName(text(29));  // the path itself is its description
    editdatorg_->setAccessibleName(text(93) + " " + text(90));
    editdatdig_->setAccessibleName(text(93) + " " + text(91));
    editomschr_->setAccessibleName(text(93) + " " + text(36));
    // A value line is read with its caption and its value, "Model: EOS 5D" (nameByCaptions named it by
    // its text alone).
    for (const char* name : Values) {
        auto* value = static_cast<CaptionedValueLabel*>(control(name));
        value->setAccessibleName(QString());
        value->announceName();
    }
    fitCaptions();
}

void InfoPanel::showPhotoInfo(const std::string& path) {
    const auto& f = state_.Shown.fields;
    const auto& found = state_.Shown.found;
    // A photo newly shown has no unsaved change: "Save photo" waits for an edit of this photo.
    savefotobutton_->setEnabled(false);
    setCorrection(QString());
    if (state_.Shown.readable && state_.Shown.type != FileType::Unknown) {
        loadPreview(path);
        Image1_->setAccessibleDescription(QString());
    } else {
        // Nothing of the photo shown before stays: not its picture, not its values.
        shownPicture_.clear();
        Image1_->setText(text(182));
        Image1_->setAccessibleDescription(text(182));
    }
    bestnaaml_->setText(fromBytes(path));
    bestnaaml_->setAccessibleDescription(bestnaaml_->text());
    // Exif texts are Latin-1; a clip's metadata keys are UTF-8.
    const auto exifText = [clip = state_.Shown.type == FileType::QuickTime](const std::string& t) {
        return clip ? QString::fromUtf8(t.data(), static_cast<int>(t.size()))
                    : QString::fromLatin1(t.data(), static_cast<int>(t.size()));
    };
    setValueLine(fabricantl_, found[ExifMake], exifText(f.Make), text(161));
    setValueLine(modell_, found[ExifModel], exifText(f.Model), text(161));
    setValueLine(sizel_, found[ExifWidth] && found[ExifHeight],
                 QString::fromLatin1(f.PixelYDimension) + "x" + QString::fromLatin1(f.PixelXDimension), text(161));
    setValueLine(omschrijvingl_, found[ExifComment], QString::fromStdString(remarkText(" " + f.UserCommentValue)), text(161));
    editomschr_->setEnabled(found[ExifComment]);
    const bool original = !state_.ShownOriginal.empty(), digitized = !state_.ShownDigitized.empty();
    setValueLine(datorgl_, original, QString::fromLatin1(last19(state_.ShownOriginal)) + timeDetails(state_), text(161));
    editdatorg_->setEnabled(original);
    setValueLine(datdigl_, digitized, QString::fromLatin1(last19(state_.ShownDigitized)), text(161));
    editdatdig_->setEnabled(digitized);
    emit photoShown();
}

void InfoPanel::showOpenedPhoto(const std::string& path) { showPhotoInfo(path); }

void InfoPanel::showEntryCorrection(int row) {
    setCorrection(QString());
    if (row < 0 || row >= state_.project.EntryCount()) return;
    const ProjectEntry& e = state_.project.ProjectTable[static_cast<std::size_t>(row)];
    const std::string corrected = correctedTimestamp(state_.project, row);
    if (corrected == last19(e.ProjectDate)) return;
    // The shifts as "+02:07:00": the entry's own, then its set's with the set's name.
    const std::string& year = state_.LanguageTable[80];
    const std::string& month = state_.LanguageTable[81];
    const QString none = QString::fromStdString(maskEffectText(BlankMask, year, month));
    QStringList shifts;
    const QString own = QString::fromStdString(maskEffectText(e.ProjectShift, year, month));
    if (own != none) shifts << own;
    const int set = entrySetNumber(e);
    const QString ofSet = QString::fromStdString(maskEffectText(state_.project.SetShift[std::size_t(set)], year, month));
    if (set > 0 && ofSet != none) shifts << QString("SET %1 ").arg(set, 2, 10, QChar('0')) + ofSet;
    setCorrection(text(184).replace("%1", QString::fromLatin1(corrected)).replace("%2", shifts.join(", ")));
}

void InfoPanel::setCorrection(const QString& line) {
    datcorl_->setText(line);
    datcorl_->setAccessibleName(line);
    datcorl_->setVisible(!line.isEmpty());
}

void InfoPanel::showDates() {
    if (!state_.ShownOriginal.empty()) datorgl_->setText(": " + QString::fromLatin1(last19(state_.ShownOriginal)));
    if (!state_.ShownDigitized.empty()) datdigl_->setText(": " + QString::fromLatin1(last19(state_.ShownDigitized)));
}

void InfoPanel::updateSaveButton() {
    const TimestampChange change = pendingChange(state_);
    savefotobutton_->setEnabled(state_.ChangeTarget == ChangeFile &&
                                (!change.original.empty() || !change.digitized.empty()));
}

void InfoPanel::savePhoto() {
    if (state_.ChangeTarget != ChangeFile) return;
    const std::string path = state_.Shown.path;
    const WriteResult r = saveShownPhoto(state_, state_.KeepFileDates);
    if (r.ok) {
        // The photo as it is now on disk.
        showPhotoInfo(path);
        emit statusMessage(text(187) + " " + fromBytes(path));
        return;
    }
    // The button stays enabled when the write failed, so the user can try again.
    emit statusMessage(text(18) + " " + fromBytes(path));
    showReport(text(37), text(18), {fromBytes(path) + ": " + QString::fromStdString(r.error)});
}

void InfoPanel::loadPreview(const std::string& path) {
    shownPicture_ = path;
    // Decoded at the size it is shown, in device pixels, with its proportions.
    const qreal ratio = Image1_->devicePixelRatioF();
    QImage image = decodePicture(fromBytes(path), Image1_->size() * ratio);
    image.setDevicePixelRatio(ratio);
    Image1_->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
}

void InfoPanel::showStartPicture() {
    shownPicture_.clear();
    const qreal ratio = Image1_->devicePixelRatioF();
    QPixmap picture = startPicture(Image1_->size() * ratio);
    picture.setDevicePixelRatio(ratio);
    Image1_->setPixmap(picture);
}

QSize InfoPanel::previewSize() const { return Image1_->size(); }

bool InfoPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Image1_ && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && Image1_->rect().contains(mouse->position().toPoint()))
            emit largeViewRequested();
    }
    return Panel::eventFilter(watched, event);
}

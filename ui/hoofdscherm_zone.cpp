// The main window's time zone operations: the trip's zone under Setup, the export's file times, and
// aligning a set on its photos' GPS time. Each is a short call of the core (project/trip_zone,
// project/align) with a dialog in front.
#include <QAction>
#include <QCheckBox>
#include <QInputDialog>

#include "session/options.h"
#include "core/parallel_reads.h"
#include "metadata/exif_reader.h"
#include "metadata/quicktime_dates.h"
#include "project/align.h"
#include "project/sets.h"
#include "project/trip_zone.h"
#include "ui/changedate.h"
#include "ui/hoofdscherm.h"
#include "ui/projectpanel.h"

using namespace kavelora;

namespace {

// The zones a trip may have: every quarter hour from -12:00 to +14:00.
QStringList zoneChoices() {
    QStringList zones;
    for (int minutes = -12 * 60; minutes <= 14 * 60; minutes += 15)
        zones << QString::fromStdString(zoneText(minutes * 60));
    return zones;
}

}  // namespace

void hoofdscherm::chooseTripZone() {
    auto text = [this](int i) { return QString::fromStdString(state_.LanguageTable[std::size_t(i)]); };
    const TripZone now = tripZone(state_.project);
    const int source = now.source == ZoneSource::Set ? 112 : now.source == ZoneSource::Photos ? 113 : 114;
    const QString label = text(111).arg(QString::fromStdString(zoneText(now.seconds)), text(source));
    QStringList items{text(115)};
    items << zoneChoices();
    const int current = now.source == ZoneSource::Set ? int(items.indexOf(QString::fromStdString(state_.project.Zone))) : 0;
    QInputDialog dialog(this);
    dialog.setObjectName("tripzonedialog");
    dialog.setWindowTitle(text(110));
    dialog.setLabelText(label);
    dialog.setComboBoxItems(items);
    dialog.setComboBoxEditable(false);
    dialog.setTextValue(items.value(std::max(0, current)));
    dialog.setOkButtonText(text(6));
    dialog.setCancelButtonText(text(8));
    if (dialog.exec() != QDialog::Accepted) return;
    const int chosen = int(items.indexOf(dialog.textValue()));
    if (chosen < 0) return;
    // Every clip line is shown anew on the zone that results; the photos' lines stay as they are.
    setTripZone(state_.project, chosen == 0 ? std::string() : dialog.textValue().toStdString());
    projectPanel_->reload();
}

void hoofdscherm::setCopyFileTimes(bool on) {
    state_.CopyFileTimes = on;
    copyfiletimes_->setChecked(on);
    changeOptions([on](Options& o) { o.CopyFileTimes = on; });
}

void hoofdscherm::alignSetToGps(int set) {
    auto text = [this](int i) { return QString::fromStdString(state_.LanguageTable[std::size_t(i)]); };
    // The GPS times of the set's photos, read several at once.
    const Project& p = state_.project;
    std::vector<std::string> gps(p.ProjectTable.size());
    forEachInOrder<std::string>(
        p.ProjectTable.size(),
        [&](std::size_t i) {
            const ProjectEntry& e = p.ProjectTable[i];
            return entrySetNumber(e) == set ? readExif(e.ProjectPath).times.gpsUtc : std::string();
        },
        [&](std::size_t i, std::string&& t) { gps[i] = std::move(t); });
    const TripZone zone = tripZone(p);
    const GpsAlignment r = alignToGps(
        p, set, [&](const ProjectEntry& e) { return gps[std::size_t(&e - p.ProjectTable.data())]; },
        [&](std::int64_t utc) { return zone.source == ZoneSource::Machine ? machineZoneAt(utc) : zone.seconds; });
    const QString setName = "SET " + QString::number(set).rightJustified(2, '0');
    if (r.photos == 0 || r.setMask.empty()) {
        showReport(text(117), setName, {text(r.photos == 0 ? 120 : 62)});
        return;
    }

    // The change dialog in set mode on the mask found, its figures in the title: the user sees them and
    // may adjust the mask before OK, as for "Align sets".
    state_.SelectedSet = set;
    state_.ChangeTarget = ChangeSet;
    state_.ChangeMask = r.setMask;
    state_.ChangeBase = "0000:00:00 00:00:00";
    QString title = text(117) + " - " + setName + " - " + text(118) + " " + QString::number(r.photos) + ", " +
                    text(119) + " " + QString::number(r.spread);
    if (r.spread > 120) title += " - " + text(121);
    if (!changedate_) changedate_ = new changedate(state_, this);
    changedate_->setWindowTitle(title);
    changedate_->datecomboBox()->setChecked(true);
    const bool accepted = changedate_->exec() == QDialog::Accepted;
    state_.ChangeTarget = ChangeNone;
    if (!accepted) return;
    applySetMask(state_.project, set, state_.ChangeMask);
    projectPanel_->reload();
}

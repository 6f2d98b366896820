/*
 * Loads a photo or a project entry into the information panel state, finds which of its dates
 * differ from what the file holds, and writes those dates to the photo and its sidecars. showEntry
 * also prepares ChangeMask and ChangeTarget for the change dialog. saveShownPhoto writes the
 * pending change and then reads the photo anew.
 */
#include "session/session.h"

#include "metadata/exif_reader.h"

namespace kavelora {

// Stored dates carry a leading byte before the 19-character timestamp; comparing the last 19
// characters ignores that byte, and a string of 19 characters or fewer is taken whole.
std::string last19(const std::string& stored) {
    return stored.size() > 19 ? stored.substr(stored.size() - 19) : stored;
}

void showPhoto(Declararties& s, const std::string& path) {
    s.Shown = readExif(path);
    // A tag the photo lacks leaves its shown date empty.
    s.ShownOriginal = s.Shown.has(ExifOriginal) ? s.Shown.fields.DateTimeOriginal : std::string();
    s.ShownDigitized = s.Shown.has(ExifDigitized) ? s.Shown.fields.DateTimeDigitized : std::string();
}

bool showEntry(Declararties& s, int idx) {
    if (!s.ListClickEnabled || idx < 0 || idx >= s.project.EntryCount()) return false;
    const ProjectEntry& e = s.project.ProjectTable[static_cast<std::size_t>(idx)];
    showPhoto(s, e.ProjectPath);
    // The entry's stored date replaces the file's, so any difference between the two appears as a
    // pending change.
    s.ShownOriginal = e.ProjectDate;
    s.ChangeMask = e.ProjectShift;
    s.ChangeTarget = ChangeEntry;
    return true;
}

TimestampChange pendingChange(const Declararties& s) {
    TimestampChange c;
    const auto& f = s.Shown.fields;
    // Only tags the file already has can change; an empty field in the result means that tag is
    // left alone.
    if (s.Shown.has(ExifOriginal) && last19(s.ShownOriginal) != last19(f.DateTimeOriginal))
        c.original = last19(s.ShownOriginal);
    if (s.Shown.has(ExifDigitized) && last19(s.ShownDigitized) != last19(f.DateTimeDigitized))
        c.digitized = last19(s.ShownDigitized);
    return c;
}

WriteResult saveShownPhoto(Declararties& s, bool keepMtime) {
    const TimestampChange change = pendingChange(s);
    // With nothing pending, the save succeeds without touching the file.
    if (change.original.empty() && change.digitized.empty()) {
        WriteResult nothing;
        nothing.ok = true;
        return nothing;
    }
    WriteOptions options;
    options.backup = s.BackupCopy;
    options.keepMtime = keepMtime;
    WriteResult r = writeTimestamps(s.Shown.path, s.Shown, change, options);
    if (!r.ok) return r;
    // The sidecars follow the photo; one that could not be written is said like the photo's failure.
    for (const SidecarWrite& side : writeSidecarTimestamps(s.Shown, change, options)) {
        if (side.result.ok) continue;
        r.ok = false;
        r.error += (r.error.empty() ? "" : "; ") + ("sidecar " + side.path + ": " + side.result.error);
    }
    // Reached after the photo write succeeded, even when a sidecar failed, so Shown and its dates
    // now come from the file as written.
    showPhoto(s, s.Shown.path);
    return r;
}

}  // namespace kavelora

#include "project/project_file.h"

#include <cstdio>
#include <memory>

#include <unistd.h>

#include "core/fileio.h"
#include "metadata/quicktime_dates.h"
#include "project/project_list.h"

namespace kavelora {

namespace {

constexpr int MaxTextLength = 32767;
const std::string Magic = "KVO01";
// The count field of a project without entries: -1 as two bytes.
const std::string EmptyCount = "\xFF\xFF";
const std::string ZoneKey = "zone=";

bool appendText(std::string& out, std::string_view text) {
    if (text.size() > static_cast<std::size_t>(MaxTextLength)) return false;
    out += lengthPrefix(static_cast<int>(text.size()));
    out += text;
    return true;
}

// A source of bytes for the reader: take(n, out) gives the next n bytes, false when fewer remain.
class MemorySource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    bool take(std::size_t n, std::string& out) {
        if (n > bytes_.size() - pos_) return false;
        out.assign(bytes_.substr(pos_, n));
        pos_ += n;
        return true;
    }

private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

class FileSource {
public:
    explicit FileSource(std::FILE* f) : f_(f) {}
    bool take(std::size_t n, std::string& out) {
        out.resize(n);
        return n == 0 || std::fread(out.data(), 1, n, f_) == n;
    }

private:
    std::FILE* f_;
};

// A length field; nothing when the bytes run out or the high byte is 128 or more.
template <class Source>
bool takeLength(Source& src, int& length) {
    std::string two;
    if (!src.take(2, two)) return false;
    if (static_cast<unsigned char>(two[0]) >= 128) return false;
    length = decodeLength(two);
    return true;
}

template <class Source>
bool takeText(Source& src, std::string& text) {
    int length = 0;
    return takeLength(src, length) && src.take(static_cast<std::size_t>(length), text);
}

// The trip's zone, when it was set, follows the entries as one more text, "zone=+HH:MM". Readers that
// do not know it stop before it; a file without it, or with anything else there, is a project whose
// zone is auto.
template <class Source>
void takeZone(Project& s, Source& src) {
    std::string text;
    if (!takeText(src, text) || text.size() != ZoneKey.size() + 6 || text.compare(0, ZoneKey.size(), ZoneKey) != 0)
        return;
    const std::string zone = text.substr(ZoneKey.size());
    if (parseZone(zone)) s.Zone = zone;
}

// The reader: magic, the 15 set masks, the count field, then whole entries. It stops at the first
// length out of range or at the end of the bytes, keeping what was whole; an entry is added only when
// all five of its fields were read. It never reads beyond the entries the count field announces.
template <class Source>
ProjectLoadStatus readProject(Project& s, Source& src) {
    std::string magic;
    if (!src.take(Magic.size(), magic) || magic != Magic) return ProjectLoadStatus::NotProject;

    for (int n = 1; n <= 15; ++n) {
        std::string mask;
        if (!takeText(src, mask)) return ProjectLoadStatus::Damaged;
        s.SetShift[n] = std::move(mask);
    }

    std::string count;
    if (!src.take(2, count)) return ProjectLoadStatus::Damaged;
    if (count == EmptyCount) {
        takeZone(s, src);
        return ProjectLoadStatus::Complete;
    }
    if (static_cast<unsigned char>(count[0]) >= 128) return ProjectLoadStatus::Damaged;
    // The field holds the position of the last entry.
    const int announced = decodeLength(count) + 1;
    const int entries = announced > MaxEntries ? MaxEntries : announced;

    s.ProjectTable.reserve(static_cast<std::size_t>(entries));
    for (int i = 0; i < entries; ++i) {
        ProjectEntry e;
        if (!takeText(src, e.ProjectLine) || !takeText(src, e.ProjectPath) || !takeText(src, e.ProjectDate) ||
            !takeText(src, e.ProjectShift) || !takeText(src, e.ProjectRemark))
            return ProjectLoadStatus::Damaged;
        s.ProjectTable.push_back(std::move(e));
    }
    if (announced > MaxEntries) return ProjectLoadStatus::Damaged;
    takeZone(s, src);
    return ProjectLoadStatus::Complete;
}

}  // namespace

std::string lengthPrefix(int length) {
    std::string out(2, '\0');
    out[0] = static_cast<char>((length >> 8) & 0xFF);
    out[1] = static_cast<char>(length & 0xFF);
    return out;
}

int decodeLength(std::string_view twoBytes) {
    if (twoBytes.size() < 2) return 0;
    return static_cast<unsigned char>(twoBytes[0]) * 256 + static_cast<unsigned char>(twoBytes[1]);
}

bool serializeProject(const Project& s, std::string& out) {
    out.clear();
    std::size_t size = 5 + 15 * 22 + 2;
    for (const auto& e : s.ProjectTable)
        size += 10 + e.ProjectLine.size() + e.ProjectPath.size() + e.ProjectDate.size() + e.ProjectShift.size() +
                e.ProjectRemark.size();
    out.reserve(size);

    out += Magic;
    for (int n = 1; n <= 15; ++n)
        if (!appendText(out, s.SetShift[n])) return false;
    // An empty project has no last position; its count field is FF FF, which loads back as no entries.
    out += s.ProjectTable.empty() ? EmptyCount : lengthPrefix(s.EntryCount() - 1);
    for (const auto& e : s.ProjectTable) {
        if (!appendText(out, e.ProjectLine) || !appendText(out, e.ProjectPath) || !appendText(out, e.ProjectDate) ||
            !appendText(out, e.ProjectShift) || !appendText(out, e.ProjectRemark))
            return false;
    }
    // A project whose zone is auto is written as it always was.
    if (!s.Zone.empty() && !appendText(out, ZoneKey + s.Zone)) return false;
    return true;
}

ProjectLoadStatus loadProjectBytes(Project& s, std::string_view bytes) {
    clearProject(s);
    MemorySource src(bytes);
    return readProject(s, src);
}

bool saveProject(const Project& s, const std::string& path) {
    std::string bytes;
    if (!serializeProject(s, bytes)) return false;
    return writeFileReplacing(path, bytes);
}

ProjectLoadStatus loadProjectFile(Project& s, const std::string& path) {
    clearProject(s);
    const int fd = openRegularForReading(path);
    if (fd >= 0) {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(::fdopen(fd, "rb"), &std::fclose);
        if (!f) ::close(fd);
        if (f) {
            FileSource src(f.get());
            return readProject(s, src);
        }
    }
    return ProjectLoadStatus::Unreadable;
}

bool loadProject(Project& s, const std::string& path) {
    return loadProjectFile(s, path) != ProjectLoadStatus::Unreadable;
}

void clearProject(Project& s) {
    for (int n = 1; n <= 15; ++n) s.SetShift[n] = BlankMask;
    s.Zone.clear();
    selectAllEntries(s);
    deleteSelectedEntries(s);
}

}  // namespace kavelora

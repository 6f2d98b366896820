// The command-line tool's verbs on a damaged photo: `info` and its JSON texts, `shift` in place, and
// `export` of a project whose entries name the photo. The photo itself never changes, every copy has
// the photo's length and differs from it only inside the places of its dates, and every JSON text
// reads back to the bytes it was made from. An input that starts like a project file is taken as
// one instead: `show`, `sort` and `set-shift` run on it, and `export` with its entries pointed at a
// photo of the fuzzer's own.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <span>
#include <streambuf>
#include <string>

#include "cli/commands.h"
#include "cli/json.h"
#include "project/project.h"
#include "fuzz/fuzz_check.h"
#include "metadata/exif_reader.h"
#include "project/project_file.h"

using namespace kavelora;

namespace {

std::string folder;

// Takes whatever is written and keeps nothing.
struct NullBuffer final : std::streambuf {
    int overflow(int c) override { return c; }
} discarded;

void writeAll(const std::string& path, std::string_view bytes) {
    if (std::FILE* out = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
    }
}

void removeFolder() {
    for (const char* name : {"photo.jpg", "photo.jpg.old", "copy.jpg", "copy.jpg.old", "p.kvo", "out/F0001.JPG",
                             "out/F0002.JPG", "out/F0003.JPG", "out/F0004.JPG", "out/F0005.JPG", "out/F0006.JPG",
                             "out/F0007.JPG", "out/F0008.JPG", "out"})
        ::remove((folder + "/" + name).c_str());
    ::rmdir(folder.c_str());
}

// Reads a JSON string literal back into bytes: every code point must be one byte (0..255).
bool jsonBack(const std::string& j, std::string& out) {
    if (j.size() < 2 || j.front() != '"' || j.back() != '"') return false;
    for (std::size_t i = 1; i + 1 < j.size();) {
        auto c = static_cast<unsigned char>(j[i]);
        if (c < 0x20 || c == '"') return false;
        if (c == '\\') {
            if (i + 2 >= j.size()) return false;
            const char e = j[i + 1];
            const char* simple = std::strchr("\"\\/bfnrt", e);
            if (e == 'u') {
                if (i + 6 >= j.size()) return false;
                unsigned v = 0;
                for (int k = 2; k < 6; ++k) {
                    const char h = j[i + k];
                    if (!std::isxdigit(static_cast<unsigned char>(h))) return false;
                    v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (h | 0x20) - 'a' + 10);
                }
                if (v > 0xFF) return false;
                out += static_cast<char>(v);
                i += 6;
            } else if (simple && e != '\0') {
                out += "\"\\/\b\f\n\r\t"[simple - "\"\\/bfnrt"];
                i += 2;
            } else {
                return false;
            }
        } else if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if ((c == 0xC2 || c == 0xC3) && i + 2 < j.size() && (static_cast<unsigned char>(j[i + 1]) & 0xC0) == 0x80) {
            out += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(j[i + 1]) & 0x3F));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

// The bytes of after outside the places of the dates read from before (and a checksum over them) are
// those of before.
void checkOnlyDates(const std::string& before, const std::string& after, const PhotoMetadata& meta) {
    FUZZ_CHECK(after.size() == before.size());
    if (after == before) return;
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) continue;
        bool inDate = false;
        for (const DateSlot& slot : meta.dateSlots)
            inDate |= i >= std::size_t(slot.offset) && i < std::size_t(slot.offset) + slot.size;
        for (const ChecksumChunk& chunk : meta.checksums)
            inDate |= i >= std::size_t(chunk.crcOffset) && i < std::size_t(chunk.crcOffset) + 4;
        FUZZ_CHECK(inDate);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The folder the runner gives, else a memory-backed one: files are written and read on every run.
    const char* given = std::getenv("KAVELORA_FUZZ_TMP");
    const char* base = given && *given ? given : ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    folder = std::string(base) + "/kavelora-fuzz-cli-" + std::to_string(::getpid());
    ::mkdir(folder.c_str(), 0700);
    std::atexit(removeFolder);
    // The verbs print on stdout and name failures on stderr; the fuzzer's own reports stay on stderr.
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    std::cerr.rdbuf(&discarded);
    return 0;
}

// A damaged project file through the project verbs.
void projectVerbs(const std::string& bytes) {
    const std::string project = folder + "/p.kvo", photo = folder + "/photo.jpg";
    writeAll(project, bytes);
    const int shown = cli::cmdShow({project});
    FUZZ_CHECK(shown == 0 || shown == 1);
    const int sorted = cli::cmdSort({project});
    FUZZ_CHECK(sorted == 0 || sorted == 1);
    const int shifted = cli::cmdSetShift({project, "7", "+0001-01+00-05+00+30"});
    FUZZ_CHECK(shifted == 0 || shifted == 1);

    // Export with every entry naming one small photo; at most a few entries.
    Project s;
    loadProjectBytes(s, bytes);
    if (s.EntryCount() > 8) s.ProjectTable.resize(8);
    for (auto& e : s.ProjectTable) e.ProjectPath = photo;
    const std::string picture = "\xFF\xD8\xFF\xE1";  // cut short: nothing but its start
    writeAll(photo, picture);
    if (!saveProject(s, project)) return;
    const int exported = cli::cmdExport({project, folder + "/out", "F"});
    FUZZ_CHECK(exported == 0 || exported == 1);
    FUZZ_CHECK(readAll(photo) == picture);
    for (int i = 1; i <= 8; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/out/F%04d.JPG", i);
        const std::string path = folder + name;
        if (::access(path.c_str(), F_OK) == 0) FUZZ_CHECK(readAll(path) == picture);
        ::remove(path.c_str());
    }
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    if (bytes.compare(0, 5, "KVO01") == 0) {
        projectVerbs(bytes);
        return 0;
    }

    // Every byte string makes a JSON text that reads back to it (a short piece is enough to show it).
    const std::string piece = bytes.substr(0, 2048);
    std::string back;
    FUZZ_CHECK(jsonBack(cli::jsonString(piece), back) && back == piece);

    const std::string photo = folder + "/photo.jpg", copy = folder + "/copy.jpg";
    writeAll(photo, bytes);
    const PhotoMetadata meta = readExifBytes(std::span<const std::uint8_t>(data, size), photo);

    FUZZ_CHECK(cli::cmdInfo({photo}) == 0);

    // shift in place on a copy, with its backup.
    writeAll(copy, bytes);
    ::remove((copy + ".old").c_str());
    const int shifted = cli::cmdShift({"-0001+13-01+25+00-61", copy});
    FUZZ_CHECK(shifted == 0 || shifted == 1);
    checkOnlyDates(bytes, readAll(copy), meta);
    const std::string old = readAll(copy + ".old");
    FUZZ_CHECK(old.empty() || old == bytes);

    // export of two entries naming the photo, in sets 1 and 15 with their own masks.
    Project s;
    clearProject(s);
    s.SetShift[15] = "+0000+00+00+01+00+00";
    for (int i = 0; i < 2; ++i) {
        std::string line = std::string(" 000") + char('1' + i) + "  |  SET " + (i ? "15" : "01") +
                           "  |  2011:09:24  |  15:11:15  |  photo.jpg";
        line.resize(79, ' ');
        s.ProjectTable.push_back({line, photo, meta.has(ExifOriginal) ? meta.fields.DateTimeOriginal : ZeroStoredTimestamp,
                                  i ? "-0000+00+00-01+00+30" : BlankMask, ""});
    }
    FUZZ_CHECK(saveProject(s, folder + "/p.kvo"));
    const int exported = cli::cmdExport({folder + "/p.kvo", folder + "/out", "F"});
    FUZZ_CHECK(exported == 0 || exported == 1);
    FUZZ_CHECK(readAll(photo) == bytes);
    for (const char* name : {"/out/F0001.JPG", "/out/F0002.JPG"}) {
        const std::string path = folder + name;
        if (::access(path.c_str(), F_OK) == 0) checkOnlyDates(bytes, readAll(path), meta);
        ::remove(path.c_str());
    }
    FUZZ_CHECK(cli::cmdShow({folder + "/p.kvo"}) == 0);
    return 0;
}

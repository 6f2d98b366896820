// Writes the seed corpora of the fuzz targets into a folder, one subfolder per target: byte images
// built in code. The real camera photos are added by the script that runs the targets.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/container_builder.h"
#include "tests/support/jpeg_builder.h"

namespace {

// The root folder of every seed; main sets it before any seed function runs, and put places each
// target's subfolder directly beneath it.
std::string outDir;

// Makes the target's subfolder on each call, ignoring the result so an existing folder is fine,
// then writes the bytes in binary mode so CR LF pairs and NUL bytes reach the file unchanged.
void put(const std::string& target, const std::string& name, const std::string& bytes) {
    const std::string dir = outDir + "/" + target;
    ::mkdir(dir.c_str(), 0755);
    std::ofstream(dir + "/" + name, std::ios::binary) << bytes;
}

void settingsSeeds() {
    put("settings", "written", "LANGUAGE=KaveloraEN.lng\r\nBACKUP=TRUE\r\nDIAINTERVAL=2\r\n");
    put("settings", "lf_only", "LANGUAGE=KaveloraNL.lng\nBACKUP=FALSE\nDIAINTERVAL=3\n");
    // One text holding an empty value, a lowercase key, repeated keys, a name with a parent-folder
    // part and a last line without a line end.
    put("settings", "odd", "LANGUAGE=\nBACKUP=true\r\nDIAINTERVAL=9\r\nlanguage=x\r\nLANGUAGE=../etc\r\nDIAINTERVAL=1");
}

void jpegSeeds() {
    using namespace kavelora::test;
    // Each seed starts from a default ExifImage and changes only a few of its fields, so the
    // default image is the baseline the others differ from.
    auto add = [](const std::string& name, const ExifImage& image) { put("exif", name, buildJpeg(image).bytes); };
    ExifImage plain;
    add("typical_ii", plain);
    ExifImage mm;
    mm.bigEndian = true;
    mm.pixelType = 3;
    add("typical_mm", mm);
    ExifImage jfif;
    jfif.jfif = true;
    jfif.userComment = std::string("ASCII\0\0\0a remark", 18);
    add("jfif_comment", jfif);
    ExifImage late;
    late.xmpFirst = true;
    late.iccFirst = true;
    late.makeAfterPointer = true;
    add("segments_before_exif", late);
    ExifImage noNul;
    noNul.nulTerminate = false;
    noNul.dateCount = 19;
    noNul.make = "BQ";
    add("no_nul_inline_make", noNul);
    ExifImage loop;
    loop.exifNextIfd = 8;
    loop.ifd0Offset = 40;
    add("next_link_and_far_ifd0", loop);
    ExifImage bare;
    bare.exifPointer = false;
    add("no_exif_pointer", bare);
    put("exif", "png", pngBytes());
    put("exif", "picture_only", tinyPicture());
}

void languageSeeds() {
    // Lines with a three-digit index, a one-digit index and a text with blanks around it, besides
    // the header.
    put("language", "header_and_entry", "<EN>English\r\n<01>Bestand\r\n<05> About \r\n<100>x\r\n<5>Over\r\n");
    // Holds a byte that is not valid UTF-8, a negative index, a non-digit index and a bare "<"
    // line.
    put("language", "cp1252", "<NL>Nederlands\r\n<24>Sorteer op d\xe1tum\r\n<-5>weg\r\n<1a>x\r\n<\r\n");
    put("language", "utf8_lf_only", "<DE>Deutsch\n<21>Fotoinformation \xc3\xa4\n");
}

// A project file: "KVO01", 15 masks, the count field (entries - 1, FF FF when empty), then five
// texts per entry, each behind a 2-byte length, high byte first.
std::string field(const std::string& text) {
    // Example: "a remark" is 8 bytes, so it is written as the bytes 00 08 followed by the text.
    return std::string{static_cast<char>(text.size() >> 8), static_cast<char>(text.size() & 0xFF)} + text;
}

std::string projectBytes(int entries, const std::string& setMask, const std::string& remark) {
    std::string out = "KVO01";
    // Only mask 2 takes the given text; the other fourteen hold the blank mask.
    for (int n = 1; n <= 15; ++n) out += field(n == 2 ? setMask : "    :  :     :  :  ");
    const int last = entries - 1;
    // The count is entries minus one in two bytes, high byte first: 3 entries give 00 02, and 0
    // entries give -1, which the masking turns into FF FF.
    out += std::string{static_cast<char>((last >> 8) & 0xFF), static_cast<char>(last & 0xFF)};
    for (int i = 0; i < entries; ++i) {
        char number[5];
        // The buffer holds four digits and the NUL, and the modulo keeps the number within four
        // digits.
        std::snprintf(number, sizeof number, "%04d", (i + 1) % 10000);
        std::string name = "IMG_" + std::string(number) + ".JPG";
        std::string line = std::string(" ") + number + "  |  SET 02  |  2011:09:24  |  15:11:15  |  " + name;
        // Every project line is padded with blanks, or cut, to exactly 79 characters.
        line.resize(79, ' ');
        out += field(line) + field("/photos/" + name) + field(" 2011:09:24 15:11:15") +
               field(i % 2 ? "+0000+00+00+01+00+00" : "    :  :     :  :  ") + field(remark);
    }
    return out;
}

void projectSeeds() {
    put("project", "one_entry", projectBytes(1, "+0000+00+05+02+00+00", ""));
    put("project", "three_with_remark", projectBytes(3, "    :  :     :  :  ", "a remark"));
    put("project", "empty", projectBytes(0, "    :  :     :  :  ", ""));
    // The bytes of a one-entry project with only the five header characters replaced.
    put("project", "not_a_project", "KVO02" + projectBytes(1, "", "").substr(5));
}

// Each container around the Exif structure of a built JPEG (both byte orders), and clips.
void containerSeeds() {
    using namespace kavelora::test;
    for (bool bigEndian : {false, true}) {
        ExifImage image;
        image.bigEndian = bigEndian;
        image.picture = false;
        const BuiltJpeg j = buildJpeg(image);
        // The TIFF structure taken from the built JPEG is the payload of every container below and
        // is also written bare as the TIFF seed.
        const std::string tiff = exifStructureOf(j.bytes, j.tiff, j.exifEnd);
        const std::string order = bigEndian ? "mm" : "ii";
        put("heif", "mdat_" + order, buildHeif(tiff));
        put("heif", "idat_" + order, buildHeif(tiff, true, 1));
        put("heif", "iloc0_" + order, buildHeif(tiff, false, 0));
        put("webp", "exif_" + order, buildWebp(tiff));
        put("png", "exif_" + order, buildPng(tiff));
        put("tiff", "exif_" + order, tiff);
    }
    const std::uint64_t t = quickTimeSeconds(2017, 2, 22, 12, 0, 0);
    ClipSpec clip;
    // The clip is built three times, and each build keeps the fields set before it, so the last
    // seed also carries the Apple date, make and model.
    clip.creation = clip.modification = t;
    clip.tracks = {{"soun", 0, t, t, 0, 0}, {"vide", 0, t, t + 1, 1280, 720}};
    put("quicktime", "times32", buildClip(clip));
    clip.appleDate = "2017-02-22T15:00:00+0300";
    clip.make = "Apple";
    clip.model = "iPhone";
    put("quicktime", "apple_keys", buildClip(clip));
    clip.version = 1;
    clip.tracks[1].version = 1;
    clip.moovFirst = false;
    put("quicktime", "times64_moov_last", buildClip(clip));

    // XMP as sidecars and packets write it: attributes and elements, the Exif form with milliseconds,
    // fractions and zones.
    put("xmp", "attributes",
        "<rdf:Description exif:DateTimeOriginal=\"2009:07:15 10:20:30.000\"\r\n xmp:CreateDate='2009-07-15T10:20:30Z'/>");
    put("xmp", "elements",
        "<exif:DateTimeOriginal>2009-07-15T10:20:30.50-04:00</exif:DateTimeOriginal>"
        "<photoshop:DateCreated>2009-07-15T10:20:30</photoshop:DateCreated>"
        "<exif:DateTimeDigitized>2009-07-15</exif:DateTimeDigitized>");
}

}  // namespace

// Needs exactly one argument, the output folder, and returns 2 otherwise; that folder is made
// first because put creates only one level beneath it.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kavelora_fuzz_seeds FOLDER\n");
        return 2;
    }
    outDir = argv[1];
    ::mkdir(outDir.c_str(), 0755);
    settingsSeeds();
    jpegSeeds();
    languageSeeds();
    projectSeeds();
    containerSeeds();
    return 0;
}

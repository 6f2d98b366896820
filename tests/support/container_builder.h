// Byte images of the containers beside JPEG built in code: small clips (mvhd, tracks with
// tkhd/mdhd/hdlr, Apple's keys), HEIF files whose Exif item lies in mdat or in idat, and WebP and PNG
// files around an Exif structure (a TIFF header and its directories, as buildJpeg makes them).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kavelora::test {

std::string be(std::uint64_t value, int bytes);
std::string isoBox(const std::string& type, const std::string& payload);
std::string isoFullBox(const std::string& type, int version, const std::string& payload);

struct ClipTrack {
    std::string handler = "vide";
    int version = 0;                      // 1: 64-bit times
    std::uint64_t creation = 0, modification = 0;
    std::uint32_t width = 0, height = 0;  // whole pixels
};

struct ClipSpec {
    std::string brand = "mp42";
    int version = 0;
    std::uint64_t creation = 0, modification = 0;  // seconds since 1904
    std::vector<ClipTrack> tracks;
    std::optional<std::string> appleDate, make, model;
    bool moovFirst = true;  // else behind a small mdat
};
std::string buildClip(const ClipSpec& shape);

// A HEIF file whose Exif item (4-byte offset, "Exif\0\0", then tiff) lies in mdat or, with inIdat, in
// the meta box's idat.
std::string buildHeif(const std::string& tiff, bool inIdat = false, int ilocVersion = 1);

// A WebP (VP8X and an "EXIF" chunk, no picture; with xmp, an "XMP " chunk of that packet before it) and
// a PNG (a 1x1 grey picture and an "eXIf" chunk with its CRC) around an Exif structure.
std::string buildWebp(const std::string& tiff, const std::string& xmp = {});
std::string buildPng(const std::string& tiff);
// The Exif structure of a JPEG built by buildJpeg (from its TIFF header to the end of its segment).
std::string exifStructureOf(const std::string& jpeg, std::size_t tiff, std::size_t exifEnd);

std::uint32_t crc32Of(const std::string& bytes);

// Seconds since 1904 of a UTC calendar time.
std::uint64_t quickTimeSeconds(int year, int month, int day, int hour, int minute, int second);

}  // namespace kavelora::test

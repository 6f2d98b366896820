// The metadata core in memory: reading an Exif block and shifting a timestamp.
#include <benchmark/benchmark.h>

#include "metadata/exif_reader.h"
#include "metadata/timestamps.h"
#include "tests/support/jpeg_builder.h"

namespace {

void readExifBlock(benchmark::State& state) {
    kavelora::test::ExifImage img;
    img.jfif = true;
    // A 264-byte zero-filled user comment with the JFIF flag set; the image is built once, outside
    // the timed loop, so only readExifBytes is measured.
    img.userComment = std::string(264, '\0');
    const std::string bytes = kavelora::test::buildJpeg(img).bytes;
    // The span only views the storage of bytes, which lives in the same scope and so outlasts
    // every iteration.
    const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    for (auto _ : state) {
        const kavelora::PhotoMetadata meta = kavelora::readExifBytes(span);
        // Keeping the date's buffer live stops the compiler from dropping the read as unused.
        benchmark::DoNotOptimize(meta.fields.DateTimeOriginal.data());
    }
}
BENCHMARK(readExifBlock);

void applyShiftAcrossYear(benchmark::State& state) {
    for (auto _ : state) {
        // The start is the last second of 2009, so a forward shift has to carry into 2010.
        std::string r = kavelora::applyShift("2009:12:31 23:59:59", "+0000+01+30+01+00+01");
        benchmark::DoNotOptimize(r.data());
    }
}
BENCHMARK(applyShiftAcrossYear);

}  // namespace

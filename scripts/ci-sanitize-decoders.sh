#!/usr/bin/env bash
# Runs the window's picture decoders over every sample type (JPEG, HEIF, WebP, PNG, TIFF, MOV, MP4, 3GP),
# opened at the window's sizes and again, twice: built with AddressSanitizer and UndefinedBehaviorSanitizer
# (this program's own reads and copies), then under valgrind, which also sees what the decoding libraries
# write into this program's buffers (AddressSanitizer watches instrumented code only). Any report fails.
# Environment: KAVELORA_DECODERS_ASAN_BUILD (default build-asan-ui), KAVELORA_BUILD (default build).
set -euo pipefail
cd "$(dirname "$0")/.."
asan_build=${KAVELORA_DECODERS_ASAN_BUILD:-build-asan-ui}
build=${KAVELORA_BUILD:-build}

scripts/deps.sh
if [ ! -f ../shared/samples/formats/MANIFEST.tsv ]; then
    echo "samples folder absent: decoder runs skipped"
    exit 0
fi

cmake -S . -B "$asan_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVELORA_SANITIZE=ON >/dev/null
cmake --build "$asan_build" --target picturedecoder_test
# Qt and the codec libraries keep caches for the life of the process: leaks are not this run's question.
ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:halt_on_error=1:detect_leaks=0} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
QT_QPA_PLATFORM=offscreen "$asan_build/tests/ui/picturedecoder_test"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target picturedecoder_test
QT_QPA_PLATFORM=offscreen valgrind -q --error-exitcode=9 --exit-on-first-error=yes \
    "$build/tests/ui/picturedecoder_test" opensLargeAndAgain clipIsUprightByTrackRotation

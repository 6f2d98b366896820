#!/usr/bin/env bash
# Builds the core, the command-line tool and their test suites with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the suites. Any sanitizer report fails the run.
# Environment: KAVELORA_SANITIZE_BUILD (default build-asan).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KAVELORA_SANITIZE_BUILD:-build-asan}

scripts/deps.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVELORA_SANITIZE=ON \
      -DKAVELORA_BUILD_UI=OFF >/dev/null
cmake --build "$build"
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=0:halt_on_error=1:detect_leaks=1:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
cd "$build"
ctest --output-on-failure -j"$(nproc)"

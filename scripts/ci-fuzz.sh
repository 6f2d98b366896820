#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and runs each
# for a bounded time over seeds made in a temporary folder: byte images built in code and, when present,
# the real camera photos beside the checkout. Fails when any target reports a finding.
# Environment: KAVELORA_FUZZ_SECONDS (per target; default: KAVELORA_FUZZ_TOTAL_SECONDS, 720, shared out
# among the targets, so that all runs together stay within 15 minutes), KAVELORA_FUZZ_BUILD (default build-fuzz),
# KAVELORA_FUZZ_ONLY (run only the targets named, e.g. "exif project").
set -euo pipefail
cd "$(dirname "$0")/.."
build=${KAVELORA_FUZZ_BUILD:-build-fuzz}
samples=${KAVELORA_SAMPLES_DIR:-../shared/samples}

scripts/deps.sh clang libclang-rt-14-dev
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVELORA_BUILD_FUZZ=ON \
      -DCMAKE_CXX_COMPILER=clang++ -DKAVELORA_BUILD_UI=OFF -DKAVELORA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target kavelora_fuzz_all

work=$(mktemp -d)
# Files the targets write on every run lie in memory; a target that stops on a finding leaves its own.
export KAVELORA_FUZZ_TMP
KAVELORA_FUZZ_TMP=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "$work" "$KAVELORA_FUZZ_TMP"' EXIT
"$build/fuzz/kavelora_fuzz_seeds" "$work/seeds"
if [ -d "$samples" ]; then
    mkdir -p "$work/seeds/exif"
    cp "$samples"/*.jpg "$work/seeds/exif/" 2>/dev/null || true
    # The phone and camera files of the other containers, each to its reader's target (inputs are cut
    # to the run's maximum length, which keeps the metadata at the start of most of them).
    for f in "$samples"/formats/*; do
        case "${f,,}" in
            *.heic|*.heif|*.avif) target=heif ;;
            *.webp) target=webp ;;
            *.png) target=png ;;
            *.tif|*.tiff) target=tiff ;;
            *.mp4|*.mov|*.m4v|*.3gp) target=quicktime ;;
            *) continue ;;
        esac
        mkdir -p "$work/seeds/$target"
        cp "$f" "$work/seeds/$target/"
    done
    # The camera raw files likewise.
    for f in "$samples"/raw/*; do
        case "${f,,}" in
            *.cr3) target=cr3 ;;
            *.crw) target=crw ;;
            *.raf) target=raf ;;
            *.cr2|*.nef|*.arw|*.dng|*.orf|*.rw2|*.pef) target=tiff ;;
            *) continue ;;
        esac
        mkdir -p "$work/seeds/$target"
        cp "$f" "$work/seeds/$target/"
    done
fi
# The command-line verbs start from the same photos and project files.
cp -r "$work/seeds/exif" "$work/seeds/cli"
cp "$work/seeds/project"/* "$work/seeds/cli/"
artifacts=${KAVELORA_FUZZ_ARTIFACTS:-$build/fuzz-findings}
mkdir -p "$artifacts"

targets=0
for bin in "$build"/fuzz/fuzz_*; do
    name=${bin##*/fuzz_}
    if [ -n "${KAVELORA_FUZZ_ONLY:-}" ] && [[ " $KAVELORA_FUZZ_ONLY " != *" $name "* ]]; then continue; fi
    targets=$((targets + 1))
done
seconds=${KAVELORA_FUZZ_SECONDS:-$(( ${KAVELORA_FUZZ_TOTAL_SECONDS:-720} / (targets > 0 ? targets : 1) ))}

failed=()
summary=()
for bin in "$build"/fuzz/fuzz_*; do
    name=${bin##*/fuzz_}
    if [ -n "${KAVELORA_FUZZ_ONLY:-}" ] && [[ " $KAVELORA_FUZZ_ONLY " != *" $name "* ]]; then continue; fi
    corpus="$work/corpus/$name"
    mkdir -p "$corpus" "$work/seeds/$name"
    log="$work/$name.log"
    echo "== fuzz_$name for ${seconds}s"
    status=0
    # Inputs are cut to 128 KiB: the Exif block lies in the first segments (and past the reader's first
    # 64 KiB window), a project of more than 9999 empty entries fits, and short inputs keep runs fast.
    "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=131072 -print_final_stats=1 \
           -artifact_prefix="$artifacts/$name-" "$corpus" "$work/seeds/$name" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    cov=$(grep -Eo 'cov: [0-9]+ ft: [0-9]+' "$log" | tail -1 || true)
    summary+=("fuzz_$name: ${runs:-?} runs, ${cov:-no coverage line}, exit $status")
    if [ "$status" -ne 0 ]; then
        failed+=("$name")
        tail -60 "$log"
    fi
done

echo "== fuzz summary"
printf '%s\n' "${summary[@]}"
if ((${#failed[@]})); then
    echo "fuzz findings in: ${failed[*]} (inputs in $artifacts)" >&2
    exit 1
fi

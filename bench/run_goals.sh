#!/usr/bin/env bash
# Runs the release benchmarks that carry a goal (start-up, the measurement tab, the
# store, the transport, the point data overview, the floor plan, the work-order
# upload, and the other benches' own goals: live frames, target list, lists,
# pictures, discovery, export, sync ingest, video) and prints each figure beside its
# goal. Builds nothing: give it the release build folder (cmake --preset release,
# then build the bench targets).
#
#   bench/run_goals.sh build/release            full sizes; a quiet machine
#   bench/run_goals.sh build/release --short    small sizes: proves the script runs
#   GROWTH_MAX=1000000 bench/run_goals.sh ...    the store's growth rows up to 1e6
#                                                (default 1e7, the goal's largest)
set -u

build=${1:?usage: run_goals.sh RELEASE_BUILD_FOLDER [--short]}
short=${2:-}
bin=
for candidate in "$build/bin" "$build/bench" "$build"; do
    [ -x "$candidate/quorvane_bench" ] && { bin=$candidate; break; }
done
if [ -z "$bin" ]; then
    echo "no benchmarks in $build (build the release preset's bench targets first)" >&2
    exit 2
fi
command -v jq >/dev/null || { echo "jq is needed to read the figures" >&2; exit 2; }
out=$(mktemp -d -t quorvane_goals.XXXXXX)  # each bench's output, kept for a look
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
missed=0
started=$(date +%s)

echo "load before: $(uptime)"

# One line: name, figure, goal, and whether it is met. $3 is "<=", "<" or ">=".
row() {
    local name=$1 value=$2 op=$3 goal=$4 unit=$5 verdict
    if [ -z "$value" ] || [ "$value" = null ]; then
        verdict="(no figure)"
        missed=$((missed + 1))
    elif awk -v v="$value" -v g="$goal" -v op="$op" 'BEGIN { exit !(op == "<" ? v < g : op == ">=" ? v >= g : v <= g) }'; then
        verdict="met"
    else
        verdict="MISSED"
        missed=$((missed + 1))
    fi
    # Ratios to three places, so one just past its goal does not print as the goal.
    local places=2
    [ "$unit" = x ] && places=3
    printf "  %-58s %10.${places}f %-4s  goal %s %s %-4s  %s\n" "$name" "${value:-0}" "$unit" "$op" "$goal" "$unit" "$verdict"
}

# Runs a Google Benchmark program with JSON output into $out/$1.json.
run() {
    local key=$1
    shift
    local extra=$short
    # The main bench program takes Google Benchmark's flags only.
    [ -n "$short" ] && [ "$(basename "$1")" = quorvane_bench ] && extra=--benchmark_min_time=0.01
    "$@" $extra --benchmark_out="$out/$key.json" --benchmark_out_format=json >"$out/$key.log" 2>&1
    local rc=$?
    [ $rc -eq 0 ] || echo "  ($key exited with $rc; its output: $out/$key.log)"
    return 0
}

# The real time in ms of the benchmark named $2 in $1.json, or one of its counters ($3).
figure() {
    local key=$1 name=$2 counter=${3:-}
    [ -f "$out/$key.json" ] || return 0
    if [ -n "$counter" ]; then
        jq -r --arg n "$name" --arg c "$counter" \
            '[.benchmarks[] | select(.name == $n or (.name | startswith($n + "/")))][0][$c] // empty' "$out/$key.json"
    else
        jq -r --arg n "$name" \
            '[.benchmarks[] | select(.name == $n or (.name | startswith($n + "/")))][0]
             | if . == null then empty
               else .real_time * ({"ns": 1e-6, "us": 1e-3, "ms": 1, "s": 1e3}[.time_unit]) end' "$out/$key.json"
    fi
}

echo
echo "== Start-up (issue 62): the app beside a Qt Widgets hello world"
startup=("$bin/quorvane_startup_bench")
if command -v xvfb-run >/dev/null && [ "$QT_QPA_PLATFORM" = offscreen ]; then
    startup=(xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb "$bin/quorvane_startup_bench")
fi
run startup "${startup[@]}"
b="Startup/ExecToFirstFrameAndResidentMemory"
row "exec to first frame, app / hello world" "$(figure startup "$b" time_ratio)" "<=" 1.5 "x"
row "resident at 10 s, app / hello world" "$(figure startup "$b" memory_ratio)" "<=" 1.3 "x"

echo
echo "== Measurement tab (issue 62): 1M-row history drawn, 3000-point live update"
run measure_tab "$bin/quorvane_measure_tab_bench"
row "history of 1M rows drawn" "$(figure measure_tab "chart area/history drawn")" "<=" 8 ms
row "live update of 3000 points" "$(figure measure_tab "chart area/live update of 3000 points")" "<=" 8 ms

echo
echo "== Chart holder (issue 62): live update, 30-day history beside the bare query"
run chart "$bin/quorvane_chart_bench"
row "live update of 8 x 3000 to the series" "$(figure chart "live/update to series")" "<=" 8 ms
sed -n '/^case /,$p' "$out/chart.log" | sed 's/^/  /'

echo
echo "== Transport (issue 62): longest UI-thread stall during a large reply or download"
run transport "$bin/quorvane_bench" --benchmark_filter='LargeReplyOverLoopback|LargeDownloadOverLoopback'
for name in $(jq -r '.benchmarks[].name' "$out/transport.json" 2>/dev/null); do
    row "$name" "$(figure transport "$name" longest_ui_stall_ms)" "<=" 16 ms
done

echo
echo "== Store (issue 62): history reads beside bare SQLite and the covering layout"
growth=${GROWTH_MAX:-10000000}
[ -n "$short" ] && growth=10000
run store "$bin/quorvane_store_bench" --growth-max="$growth"
sed -n '/^case /,$p' "$out/store.log" | sed 's/^/  /'
missed=$((missed + $(grep -c '(missed)' "$out/store.log" "$out/chart.log" | awk -F: '{ n += $2 } END { print n + 0 }')))

echo
echo "== Point data overview (issue 77)"
run point_detail "$bin/quorvane_point_detail_bench"
row "history 10 x 5000 decoded, sorted, charted" \
    "$(figure point_detail "point detail/history 10x5000 decoded sorted charted")" "<=" 100 ms
row "realtime flush 20 x 3000, 1-minute window" \
    "$(figure point_detail "point detail/realtime flush 20x3000 1-minute window")" "<=" 20 ms
row "CSV of 100k rows written" "$(figure point_detail "point detail/csv 100k rows written")" "<=" 300 ms

echo
echo "== Floor plan (issue 90): 500 labelled markers on a fitted picture, offscreen"
run floor_plan "$bin/quorvane_floor_plan_bench"
row "a frame of the view" "$(figure floor_plan FloorPlanPaint)" "<=" 16 ms
row "a marker dragged a step and the frame again" "$(figure floor_plan FloorPlanDragFrame)" "<=" 16 ms

echo
echo "== Live frames and the target list"
run live "$bin/quorvane_bench" --benchmark_filter='LiveFrame|DeriveThousandTargets'
row "displacement frames decoded per second" "$(figure live BM_LiveFrameDisplacement items_per_second)" ">=" 50000 "/s"
row "telemetry mix frames decoded per second" "$(figure live BM_LiveFrameTelemetryMix items_per_second)" ">=" 50000 "/s"
row "a 150 KB picture frame decoded" "$(figure live BM_LiveFramePicture/150)" "<" 5 ms
for name in BM_DeriveThousandTargets/search:0 BM_DeriveThousandTargets/search:1; do
    row "1,000 targets' rows derived, ${name##*/}" "$(figure live "$name")" "<=" 2 ms
done

echo
echo "== Lists and pictures: a page of 20 on 5,000 rows, 20,000 stored shots, ROI painting"
run paged_list "$bin/quorvane_paged_list_bench"
row "page of 20 appended and repainted" "$(figure paged_list PagedList/append20AndRepaint/5000)" "<=" 8 ms
run picture_folder "$bin/quorvane_picture_folder_bench"
row "20,000 shots listed, timed and sorted" "$(figure picture_folder PictureFolderList)" "<" 100 ms
run roi_paint "$bin/quorvane_roi_paint_bench"
for name in $(jq -r '.benchmarks[].name' "$out/roi_paint.json" 2>/dev/null); do
    row "$name" "$(figure roi_paint "$name")" "<" 16 ms
done
run roi_image "$bin/quorvane_roi_image_bench"
# The UI thread's own time: the decoding runs on the decoder's worker.
row "picture handed out, UI thread" \
    "$(figure roi_image RoiPictureHandOut cpu_time)" "<" 8 ms

echo
echo "== Discovery: 200 found instruments merged and reloaded"
run discovery "$bin/quorvane_discovery_bench"
row "merge of 200 and reload" "$(figure discovery DiscoveryMerge200AndReload)" "<=" 50 ms

echo
echo "== Export and sync ingest through the native library"
run export "$bin/quorvane_export_bench"
row "CSV of 1M rows, over the bare read" "$(figure export BM_ExportCsv over_bare_read)" "<=" 1.5 "x"
sed -n '/BM_ExportXlsx/p' "$out/export.log" | sed 's/^/  (for reading) /'
run sync_ingest "$bin/quorvane_sync_ingest_bench"
row "ingest of 200k, bare insert's time over the store's" \
    "$(figure sync_ingest BM_SyncIngest vs_bare_insert)" ">=" 0.5 "x"

echo
echo "== Video page: a 5 ms UI timer while a video plays, beside no video"
if command -v xvfb-run >/dev/null; then
    run video xvfb-run -a -s "-screen 0 1920x1080x24" env QT_QPA_PLATFORM=xcb "$bin/quorvane_video_bench"
    ratio() {
        local a=$1 b=$2
        [ -n "$a" ] && [ -n "$b" ] && awk -v a="$a" -v b="$b" 'BEGIN { if (b > 0) print a / b }'
    }
    row "ticks per second, no video / playing" \
        "$(ratio "$(figure video UiTimer/noVideo ticks_per_s)" "$(figure video UiTimer/playing ticks_per_s)")" "<=" 2 "x"
    row "longest gap, playing / no video" \
        "$(ratio "$(figure video UiTimer/playing longest_gap_ms)" "$(figure video UiTimer/noVideo longest_gap_ms)")" "<=" 2 "x"
else
    echo "  (no xvfb-run: the video bench needs an X server with OpenGL)"
    missed=$((missed + 1))
fi

echo
echo "== Work-order attachment (issue 80): resident peak over the file's size"
run upload "$bin/quorvane_workorder_upload_bench"
row "200 MiB read, encoded, sent over loopback" \
    "$(figure upload "BM_WorkorderAttachmentUpload" peak_per_file)" "<" 2.5 "x"
run attachment "$bin/quorvane_bench" --benchmark_filter=WorkorderAttachmentEncodeAndBody --benchmark_repetitions=1
row "20 MiB read, encoded, body read (no wire)" \
    "$(figure attachment "BM_WorkorderAttachmentEncodeAndBody" peak_per_file)" "<" 2.5 "x"

echo
echo "load after: $(uptime)"
echo "took $(( $(date +%s) - started )) s; goals missed: $missed; outputs in $out"
[ $missed -eq 0 ]

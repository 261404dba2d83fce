#!/usr/bin/env bash
# Benchmark of the split with PAR2 recovery files, apart from bench/run.sh so that its
# memory line keeps describing the split without recovery.
# Usage: bench/heal.sh
#
# Prints the median times of a bare `split -n 10`, `split -n 10 --recovery=1` and
# `--recovery=2`, one-core `openssl dgst -md5` of the input and `par2 create -s<part size>
# -c1` of the set, the ratios the recovery splits are held to, their peak memory (also of
# `split -n 2 --recovery=2`), merges that rebuild one and two missing parts of ten against
# `cat` of the parts (with their peak memory, also of a merge that rebuilds both parts of
# `split -n 2 --recovery=2`), and qv-par2-speed's figures.
# Settings through the environment: QV_BENCH_BUILD, QV_BENCH_TMP, QV_BENCH_REPS (default
# 5), QV_BENCH_MIB (default 300), as for bench/run.sh.
set -euo pipefail

bench_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
repo_dir=$(cd "$bench_dir/.." && pwd)
# shellcheck source=bench_lib.sh
source "$bench_dir/bench_lib.sh"

build_dir=${QV_BENCH_BUILD:-$repo_dir/build-bench}
reps=${QV_BENCH_REPS:-5}
input_size=$((${QV_BENCH_MIB:-300} * 1024 * 1024))

bench_require_tools
command -v par2 >/dev/null 2>&1 || bench_fail "'par2' is needed but not installed"
bench_build "$build_dir" "$repo_dir"
cmake --build "$build_dir" --target qv-par2-speed >/dev/null || bench_fail "building qv-par2-speed failed"
cli="$build_dir/cli/quorvanteline-cli"
bench_measure="$build_dir/bench/qv-measure"
bench_make_work_dir "${QV_BENCH_TMP:-${TMPDIR:-/tmp}}"
trap 'rm -rf "$bench_work"' EXIT
bench_check_room $((input_size * 5 / 1024 / 1024 + 64)) 100
bench_make_input "$bench_work/big.bin" "$input_size"
part_size=$(((input_size + 9) / 10))

# timed_runs NAME CLEARED COMMAND...: runs the command $reps times in the work directory,
# each time after removing the files that the words of CLEARED match there; sets NAME_s
# (median seconds) and NAME_kib (peak RSS).
timed_runs() {
    local name=$1 cleared=$2 seconds=() rss=()
    shift 2
    for ((i = 0; i < reps; i++)); do
        # shellcheck disable=SC2086 # the words of CLEARED are patterns
        (cd "$bench_work" && rm -f $cleared)
        bench_settle
        bench_time "$bench_work" "$@"
        seconds+=("$bench_seconds")
        rss+=("$bench_rss_kib")
    done
    printf -v "${name}_s" '%s' "$(bench_median "${seconds[@]}")"
    printf -v "${name}_kib" '%s' "$(bench_max "${rss[@]}")"
}

# time_runs NAME COMMAND...: timed_runs after clearing the set's recovery files.
time_runs() {
    local name=$1
    shift
    timed_runs "$name" "big_parts*.par2 theirs*.par2" "$@"
}

time_runs bare "$cli" split -q big.bin -n 10
time_runs md5 openssl dgst -md5 big.bin
time_runs recovery "$cli" split -q big.bin -n 10 --recovery=1
(cd "$bench_work" && par2 verify -q big_parts.par2 >/dev/null) || bench_fail "par2 verify rejects the set"
time_runs recovery2 "$cli" split -q big.bin -n 10 --recovery=2
(cd "$bench_work" && par2 verify -q big_parts.par2 >/dev/null) || bench_fail "par2 verify rejects the set of two slices"
time_runs halves2 "$cli" split -q big.bin -n 2 --recovery=2
rm -f "$bench_work"/big_part*.qv "$bench_work"/big_part0.qvo "$bench_work"/big_parts.*
"$cli" split -q "$bench_work/big.bin" -n 10
set_files=()
for ((part = 1; part <= 10; part++)); do set_files+=("big_part$part.qv"); done
time_runs theirs par2 create -q -s"$(((part_size + 3) / 4 * 4))" -c1 theirs.par2 "${set_files[@]}" big_part0.qvo
[ -s "$bench_work/theirs.vol0+1.par2" ] || bench_fail "par2 create wrote no recovery volume"

printf '\nsplit -n 10                %8.3f s\n' "$bare_s"
printf 'openssl dgst -md5          %8.3f s\n' "$md5_s"
printf 'split -n 10 --recovery=1   %8.3f s   peak RSS %d KiB\n' "$recovery_s" "$recovery_kib"
printf 'split -n 10 --recovery=2   %8.3f s   peak RSS %d KiB\n' "$recovery2_s" "$recovery2_kib"
printf 'split -n 2 --recovery=2    %8.3f s   peak RSS %d KiB\n' "$halves2_s" "$halves2_kib"
printf 'par2 create -c1 of the set %8.3f s\n' "$theirs_s"
near=$(bench_ratio "$recovery_s" "$(awk -v a="$bare_s" -v b="$md5_s" 'BEGIN { print a + b }')")
against=$(bench_ratio "$recovery_s" "$(awk -v a="$bare_s" -v b="$theirs_s" 'BEGIN { print a + b }')")
echo "recovery split / (split + md5):          $near (at most 1.1: $(bench_meets "$near" 1.1))"
echo "recovery split / (split + par2 create):  $against (at most 0.35: $(bench_meets "$against" 0.35))"
near2=$(bench_ratio "$recovery2_s" "$(awk -v a="$bare_s" -v b="$md5_s" 'BEGIN { print a + b }')")
echo "recovery=2 split / (split + md5):        $near2 (at most 1.3: $(bench_meets "$near2" 1.3))"
most_kib=$(bench_max "$recovery_kib" "$recovery2_kib" "$halves2_kib")
echo "peak RSS at most 48 MiB:                  $(bench_meets "$most_kib" $((48 * 1024)))"

# A merge that rebuilds one missing part against a bare cat of the parts. The recovery
# split above left the set and its recovery files; each run rebuilds part 4.
time_kept_runs() {
    local name=$1
    shift
    timed_runs "$name" "big_merged.bin catted.bin" "$@"
}
time_runs healed_split "$cli" split -q big.bin -n 10 --recovery=1
time_kept_runs cat sh -c 'cat big_part1.qv big_part2.qv big_part3.qv big_part4.qv big_part5.qv big_part6.qv \
    big_part7.qv big_part8.qv big_part9.qv big_part10.qv >catted.bin'
mv "$bench_work/big_part4.qv" "$bench_work/lost_part4.qv"
time_kept_runs rebuild "$cli" merge -q big_part1.qv
cmp -s "$bench_work/big.bin" "$bench_work/big_merged.bin" || bench_fail "the merge did not rebuild the original"
mv "$bench_work/lost_part4.qv" "$bench_work/big_part4.qv"
# Two parts rebuilt from a set of two recovery slices: parts 4 and 7 of ten, then both of two.
time_runs healed_split2 "$cli" split -q big.bin -n 10 --recovery=2
mv "$bench_work/big_part4.qv" "$bench_work/lost_part4.qv"
mv "$bench_work/big_part7.qv" "$bench_work/lost_part7.qv"
time_kept_runs rebuild2 "$cli" merge -q big_part1.qv
cmp -s "$bench_work/big.bin" "$bench_work/big_merged.bin" || bench_fail "the merge did not rebuild two parts"
rm -f "$bench_work"/big_part*.qv "$bench_work"/lost_part*.qv "$bench_work"/big_parts*
"$cli" split -q "$bench_work/big.bin" -n 2 --recovery=2 >/dev/null
rm "$bench_work/big_part1.qv" "$bench_work/big_part2.qv"
time_kept_runs rebuild_halves "$cli" merge -q big_part0.qvo
cmp -s "$bench_work/big.bin" "$bench_work/big_merged.bin" || bench_fail "the merge did not rebuild both halves"
printf 'cat of the parts           %8.3f s\n' "$cat_s"
printf 'merge rebuilding part 4    %8.3f s   peak RSS %d KiB\n' "$rebuild_s" "$rebuild_kib"
printf 'merge rebuilding 4 and 7   %8.3f s   peak RSS %d KiB\n' "$rebuild2_s" "$rebuild2_kib"
printf 'merge rebuilding 2 of -n 2 %8.3f s   peak RSS %d KiB\n' "$rebuild_halves_s" "$rebuild_halves_kib"
rebuild_ratio=$(bench_ratio "$rebuild_s" "$cat_s")
echo "rebuilding merge / cat:                   $rebuild_ratio (at most 3.0: $(bench_meets "$rebuild_ratio" 3.0))"
rebuild2_ratio=$(bench_ratio "$rebuild2_s" "$cat_s")
echo "merge rebuilding two / cat:               $rebuild2_ratio (at most 4.0: $(bench_meets "$rebuild2_ratio" 4.0))"
most_rebuild_kib=$(bench_max "$rebuild_kib" "$rebuild2_kib" "$rebuild_halves_kib")
echo "rebuilding merges' peak RSS at most 48 MiB: $(bench_meets "$most_rebuild_kib" $((48 * 1024)))"

"$build_dir/bench/qv-par2-speed"

# Times the stages of a script and prints them as a table when it ends,
# whether it passed or stopped at a failing stage. Sourced by test.sh.
#   stage NAME COMMAND [ARG...]   runs COMMAND as the stage NAME
# CPU seconds are those of the stage's processes (user + system), read from
# this shell's account of the children it has waited for.

stage_names=()
stage_walls=()
stage_cpus=()
stage_results=()
stage_clock_ticks=$(getconf CLK_TCK)
stage_warn_after=$((45 * 60))

stage_now() { date +%s.%N; }

stage_children_cpu() {  # user + system seconds of every child waited for so far
  # Fields 16 and 17 of /proc/PID/stat; the name in field 2 is "(bash)", one word.
  awk -v t="$stage_clock_ticks" '{ printf "%.2f", ($16 + $17) / t }' "/proc/$$/stat"
}

stage_minus() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a - b }'; }

stages_started=$(stage_now)

# The command runs under the caller's set -e, not in a `||` (which would turn
# set -e off inside it): a failure ends the script, and the table (the exit
# trap) records the stage that was running as failed.
stage_running=
stage() {
  stage_running=$1; shift
  echo "=== $stage_running"
  stage_wall0=$(stage_now)
  stage_cpu0=$(stage_children_cpu)
  "$@"
  stage_record ok
}

stage_record() {  # stage_record RESULT: the running stage ends with RESULT
  stage_names+=("$stage_running")
  stage_walls+=("$(stage_minus "$(stage_now)" "$stage_wall0")")
  stage_cpus+=("$(stage_minus "$(stage_children_cpu)" "$stage_cpu0")")
  stage_results+=("$1")
  stage_running=
}

stage_table() {
  local rc=$? total slowest=0 i
  [ -n "$stage_running" ] && stage_record "FAILED ($rc)"
  total=$(stage_minus "$(stage_now)" "$stages_started")
  echo
  local cores
  cores=$(nproc)
  echo "=== stages on $cores core$([ "$cores" -eq 1 ] || echo s)"
  printf '%-24s %8s %8s  %s\n' stage "wall s" "CPU s" result
  for i in "${!stage_names[@]}"; do
    printf '%-24s %8.0f %8.0f  %s\n' "${stage_names[$i]}" "${stage_walls[$i]}" "${stage_cpus[$i]}" \
      "${stage_results[$i]}"
    awk -v a="${stage_walls[$i]}" -v b="${stage_walls[$slowest]}" 'BEGIN { exit !(a > b) }' && slowest=$i
  done
  printf '%-24s %8.0f %8.0f\n' total "$total" "$(stage_children_cpu)"
  if [ "${#stage_names[@]}" -gt 0 ] && awk -v t="$total" -v w="$stage_warn_after" 'BEGIN { exit !(t > w) }'; then
    printf 'warning: the run took %.0f s, more than %d s; the slowest stage is "%s" (%.0f s)\n' \
      "$total" "$stage_warn_after" "${stage_names[$slowest]}" "${stage_walls[$slowest]}"
  fi
  return "$rc"
}
trap stage_table EXIT

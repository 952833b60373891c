# Sourced by the tests of the kelvra commands: what every command may hold in memory, whatever
# its input, and a way to measure it. The sourcing script defines fail and sets measure_dir.

# The most resident memory a kelvra process may reach, in KiB.
resident_limit_kib=$((64 * 1024))

# measure CMD...: runs CMD with standard output discarded and standard error in
# $measure_dir/err; sets measured_status to its exit status and measured_kib to the most
# memory it (or a child it waited for) held resident.
measure() {
  /usr/bin/time -f %M -o "$measure_dir/peak" "$@" > /dev/null 2> "$measure_dir/err"
  measured_status=$?
  measured_kib=$(tail -n 1 "$measure_dir/peak")
}

# expect_bounded NAME: the last command measured stayed under the limit.
expect_bounded() {
  [ "$measured_kib" -lt "$resident_limit_kib" ] || fail "$1: $measured_kib KiB resident"
}

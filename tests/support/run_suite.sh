# run_suite.sh <program> <suite>: runs every test of the suite in one process
# of the program and prints its output. The process's checks name the test
# they fail in: GoogleTest prints each test's name before it runs, and the
# program ends a test that runs longer than MOSSGARDEN_TEST_SECONDS naming it
# (tests/support/TestMain.cpp). Two checks happen once the process ends: a
# crash names no test of its own, so the test the process was inside is
# named here; LeakSanitizer's exit-time check reports what leaked, not in
# which test, so after a leak each test of the suite runs again alone and
# those that leak alone are named, unless every leak came through a module
# unloaded before the check (nothing would name it). The suite fails all the
# same.
program="$1"
suite="$2"
log="$(mktemp)"
trap 'rm -f "$log" "$log.alone"' EXIT
status=0
"$program" "--gtest_filter=$suite.*" >"$log" 2>&1 || status=$?
cat "$log"
[ "$status" -eq 0 ] && exit 0

# The last test begun that never ended.
inside="$(awk '/^\[ RUN      \] / { name = $4 }
               /^\[       OK \] |^\[  FAILED  \] |^\[  SKIPPED \] / { t = $4; sub(/,$/, "", t); if (t == name) name = "" }
               END { print name }' "$log")"
[ -z "$inside" ] || echo "run_suite.sh: the process ended (status $status) inside $inside"

# Leaks whose every report has a frame in "<unknown module>" came through a
# shared object unloaded before the check: running the tests again alone
# cannot name them either, so that is said in one line.
if grep -q "LeakSanitizer: detected memory leaks" "$log" &&
   awk '/^(Direct|Indirect) leak of / { reports++; inside = 1; unnamed = 0; next }
        inside && /\(<unknown module>\)/ { unnamed = 1 }
        inside && /^$/ { inside = 0; if (unnamed) unknown++ }
        END { if (inside && unnamed) unknown++; exit !(reports > 0 && unknown == reports) }' "$log"; then
  echo "run_suite.sh: $suite leaks only through a shared object unloaded before the leak check" \
       "(frames in <unknown module>), which no suppression can match; the tests are not run again alone"
elif grep -q "LeakSanitizer: detected memory leaks" "$log"; then
  leakers=""
  for test in $("$program" --gtest_list_tests "--gtest_filter=$suite.*" |
                awk '/^[^ ]/ { sub(/ *#.*/, ""); s = $1 } /^  / { print s $1 }'); do
    "$program" "--gtest_filter=$test" >"$log.alone" 2>&1 || true
    if grep -q "LeakSanitizer: detected memory leaks" "$log.alone"; then
      echo "run_suite.sh: run alone, $test leaks:"
      cat "$log.alone"
      leakers="$leakers $test"
    fi
  done
  [ -n "$leakers" ] || echo "run_suite.sh: no test of $suite leaks alone; the leak comes of two tests in one process"
fi
exit "$status"

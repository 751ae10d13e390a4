# on_display.sh <program> [args...]: runs a test program on the X display
# CTest gave the test (its "displays" resource, "id:<display number>,slots:1"),
# or on $DISPLAY when it gave none.
if [ -n "${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}" ]; then
  number="${CTEST_RESOURCE_GROUP_0_DISPLAYS#id:}"
  DISPLAY=":${number%%,*}"
  export DISPLAY
fi
exec "$@"

# Sourced by the scripts: the one rule for how many jobs builds and tests run at once.
# KELBO_JOBS, when set, is the number; otherwise the machine's processors, at most 8, since the
# machines that run this are shared. Exported, so the scripts this one calls agree.
if [ -z "${KELBO_JOBS:-}" ]; then
  KELBO_JOBS=$(nproc)
  [ "$KELBO_JOBS" -gt 8 ] && KELBO_JOBS=8
fi
case "$KELBO_JOBS" in
  '' | *[!0-9]* | 0)
    echo "KELBO_JOBS must be a positive whole number, not '$KELBO_JOBS'" >&2
    exit 2
    ;;
esac
export KELBO_JOBS

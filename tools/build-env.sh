# Sourced by ./test, ./run and ./fuzz: ccache (when installed) keys its store
# on paths relative to the checkout, so a fresh clone reuses what an earlier
# one compiled.
export CCACHE_BASEDIR="$(pwd)"
export CCACHE_NOHASHDIR=1

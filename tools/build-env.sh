# Sourced by ./test, ./run and ./fuzz: ccache (when installed) keys its store
# on paths relative to the checkout, so a fresh clone reuses what an earlier
# one compiled.
export CCACHE_BASEDIR="$(pwd)"
export CCACHE_NOHASHDIR=1
# A miss costs one compiler run, not a preprocessor run first: the compiler's
# own list of headers (-MD) is what ccache keys its next hit on.
export CCACHE_DEPEND=1
# Ninja, when installed, keeps both cores busy across the many small test
# programs better than make; it is used for build folders made from now on.
if command -v ninja >/dev/null && [ -z "${CMAKE_GENERATOR:-}" ]; then
    export CMAKE_GENERATOR=Ninja
fi

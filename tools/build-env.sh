# Sourced by ./test, ./run and ./fuzz: ccache (when installed) keys its store
# on paths relative to the checkout, so a fresh clone reuses what an earlier
# one compiled.
export CCACHE_BASEDIR="$(pwd)"
export CCACHE_NOHASHDIR=1
# A miss costs one compiler run, not a preprocessor run first: the compiler's
# own list of headers (-MD) is what ccache keys its next hit on.
export CCACHE_DEPEND=1
# clang compiles this tree in about two thirds of g++'s time (the test files,
# mostly Qt's and GoogleTest's headers, in half), and the fuzz targets need it
# anyway: every build, the package's included, uses it when it is installed,
# so that what ships is what the tests ran. The choice binds build folders made
# from now on; CC and CXX set by the caller win.
if [ -z "${CXX:-}" ] && command -v clang++ >/dev/null; then
    export CC=clang CXX=clang++
fi
# Ninja, when installed, keeps both cores busy across the many small test
# programs better than make; it is used for build folders made from now on.
if command -v ninja >/dev/null && [ -z "${CMAKE_GENERATOR:-}" ]; then
    export CMAKE_GENERATOR=Ninja
fi

# Sourced by the scripts that build the program: its objects are kept
# between runs by ccache, where it is installed, so that a fresh clone (as
# CI makes one) compiles only what changed. Paths are taken relative to the
# clone, so that one clone's objects serve another's. CMake takes the
# launcher when a build tree is first configured.
if command -v ccache >/dev/null 2>&1; then
    export CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache
    export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
    export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/tidemark/ccache}" CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-8G}"
fi

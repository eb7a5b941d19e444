# Sourced by the build scripts (build.sh, fuzz.sh, test.sh) from the
# checkout's root: compiles go through ccache when it is installed, with paths
# under the checkout taken relative to it (CCACHE_BASEDIR) and the working
# folder left out of the hash (CCACHE_NOHASHDIR), so that a clone in another
# folder reuses what an earlier build compiled. Launchers already chosen by
# the caller are kept.
export CMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER:-$(command -v ccache || true)}
export CMAKE_C_COMPILER_LAUNCHER=${CMAKE_C_COMPILER_LAUNCHER:-$CMAKE_CXX_COMPILER_LAUNCHER}
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

# The Debian packages each job needs, and the step that installs the missing
# ones (as root) or names them (otherwise). Each script asks only for what it
# uses: the sample needs a compiler, CMake, Ninja, SQLite and ncurses; the
# tests add GoogleTest, the sqlite3 shell, tmux (the terminal tests) and the
# benchmark library (the benchmarks are built with the tests so that they keep
# building); the fuzz targets need clang with its runtimes (libFuzzer, the
# sanitizers) and llvm (the sanitizers' symbolizer); the benchmarks' reference
# figures come from Ghostscript, their write counts from strace.
PACKAGES_BUILD=(g++ cmake ninja-build libncurses-dev libsqlite3-dev)
PACKAGES_TEST=(libgtest-dev libgmock-dev libbenchmark-dev sqlite3 tmux strace)
PACKAGES_FUZZ=(clang libclang-rt-dev llvm)
PACKAGES_BENCH=(libbenchmark-dev ghostscript strace python3)

# ensure_packages NAME...: installs (as root) or names the packages given.
ensure_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq "${missing[@]}"
  else
    echo "please install these Debian packages first: ${missing[*]}" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
}

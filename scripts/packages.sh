# The Debian packages the build, the tests, the fuzz targets and the benchmarks
# need, and the step that installs the missing ones (as root) or names them
# (otherwise).
# clang with its runtimes (libFuzzer, the sanitizers) and llvm (the symbolizer
# of the sanitizers' reports) build and run the fuzz targets.
PACKAGES=(g++ cmake ninja-build libgtest-dev libgmock-dev libncurses-dev libsqlite3-dev
          libbenchmark-dev sqlite3 tmux strace clang libclang-rt-dev llvm)

ensure_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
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

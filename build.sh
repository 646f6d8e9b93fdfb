#!/usr/bin/env bash
# One command each for a fresh Debian 12 machine:
#   ./build.sh demo   install, build, print the sample reports to out/
#   ./build.sh test   install, build with sanitizers, run every test
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$PWD

PACKAGES=(build-essential cmake ninja-build pkg-config git
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev mdbtools-dev libmariadb-dev mariadb-server mariadb-client
  libcups2-dev libcairo2-dev libfontconfig-dev libfreetype-dev libqpdf-dev qpdf poppler-utils
  zlib1g-dev libssl-dev libpcre2-dev libjpeg-dev libxml2-dev libcurl4-openssl-dev
  fonts-liberation2 fonts-noto-core fonts-dejavu-core
  unzip zip sqlite3 python3 clang libclang-rt-14-dev
  openssl)

install_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# A short run of every libFuzzer target on a copy of its seed corpus; any
# crash, leak or sanitizer report fails the test run.
run_fuzzers() {
  local dir=$ROOT/build-fuzz seconds=${ZYM_FUZZ_SECONDS:-10}
  configure_build "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYM_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
  for target in "$dir"/*_fuzz; do
    local name corpus dict=()
    name=$(basename "$target" _fuzz)
    corpus=$(mktemp -d)
    if [ -d "$ROOT/fuzz/corpus/$name" ]; then cp -r "$ROOT/fuzz/corpus/$name/." "$corpus/"; fi
    if [ -f "$ROOT/fuzz/$name.dict" ]; then dict=(-dict="$ROOT/fuzz/$name.dict"); fi
    echo "fuzz $name: ${seconds}s"
    (cd "$corpus" && "$target" -max_total_time="$seconds" -rss_limit_mb=2048 "${dict[@]}" "$corpus" \
      >"$dir/$name.log" 2>&1) || { tail -40 "$dir/$name.log"; rm -rf "$corpus"; return 1; }
    grep -E "^(#[0-9]+|Done)" "$dir/$name.log" | tail -1
    rm -rf "$corpus"
  done
}

configure_build() { # dir, extra cmake args...
  local dir=$1; shift
  cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}

case "${1:-}" in
  demo)
    install_packages
    configure_build "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZYM_TESTS=OFF
    mkdir -p "$ROOT/out"
    "$ROOT/tools/demo.sh" "$ROOT/build" "$ROOT/out"
    ;;
  test)
    install_packages
    configure_build "$ROOT/build-test" -DCMAKE_BUILD_TYPE=Debug -DZYM_SANITIZE=ON -DZYM_TESTS=ON
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    # Services the tests need (a private MariaDB server) start here and stop on exit.
    if [ -x "$ROOT/tests/services.sh" ]; then
      # shellcheck disable=SC1091
      source "$ROOT/tests/services.sh"
      services_start "$ROOT/build-test/services"
      trap 'services_stop' EXIT
    fi
    # The fuzzers first, so that the test runner's summary closes the output.
    run_fuzzers
    ctest --test-dir "$ROOT/build-test" --output-on-failure -j"$(nproc)"
    ;;
  *)
    echo "usage: $0 demo|test" >&2
    exit 2
    ;;
esac

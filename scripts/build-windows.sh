#!/usr/bin/env bash
# Cross-builds ratedesk.exe (the desktop program), ratedesk.com (its command
# line), the installer and the test programs for x86_64 Windows with Debian's
# mingw-w64 toolchain and a Qt built here (Debian ships none for mingw). The
# libraries come from Debian: zlib from its mingw package, expat,
# libzip, SQLite and curl (with Windows' own TLS, schannel) built from
# Debian's source packages, GoogleTest from the source Debian ships with it.
# They are built once into a cache keyed by their versions and the functions
# that build them. Usage: build-windows.sh [BUILD_DIR] (default build-windows).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$root/build-windows}")
jobs=${RATEDESK_JOBS:-$(nproc 2>/dev/null || echo 2)}
host=x86_64-w64-mingw32

# The toolchain, wine for the tests, the tools that unpack and generate
# sources, the sources Debian ships ready (GoogleTest, nlohmann/json), and
# icoutils, whose wrestool reads the executables' resources in a test, and
# wine's own fonts (its Tahoma, the dialog font), which Debian ships apart.
packages=(
  cmake dpkg-dev xz-utils tcl
  gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
  mingw-w64-x86-64-dev libz-mingw-w64-dev wine64 fonts-wine nsis xvfb xdotool icoutils
  googletest nlohmann-json3-dev
)
source "$root/scripts/missing-packages.sh"
install_missing_packages "${packages[@]}"

sources=(expat libzip sqlite3 curl)

# Debian's entries for its own archive, as deb-src, unless some deb-src
# entry is configured already.
ensure_deb_src() {
  if ! grep -rqsE '^(deb-src|Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    if [[ $(id -u) -ne 0 ]]; then
      echo "No deb-src entry is configured; run this script as root to add one." >&2
      exit 1
    fi
    if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
      sed 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
        >/etc/apt/sources.list.d/ratedesk-deb-src.sources
    else
      grep -hE '^deb .*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' \
        >/etc/apt/sources.list.d/ratedesk-deb-src.list
    fi
    apt-get update -qq
  fi
  for s in "${sources[@]}"; do
    if [[ -z $(source_versions "$s") ]]; then
      [[ $(id -u) -eq 0 ]] && apt-get update -qq
      [[ -n $(source_versions "$s") ]] || { echo "apt knows no source package $s" >&2; exit 1; }
    fi
  done
}

# The versions of a source package that apt knows, newest first.
source_versions() {
  apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -rVu
}

ensure_deb_src
cache=${RATEDESK_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/ratedesk-mingw}
mkdir -p "$cache"
# Several checkouts on one machine share the cache: one builds it at a time.
exec 9>"$cache/.lock"
flock 9

# Runs a build step with its output in a log, shown only when it fails.
quiet() {
  local log=$cache/step.log
  if ! "$@" >"$log" 2>&1; then
    tail -40 "$log" >&2
    echo "failed: $*" >&2
    exit 1
  fi
}

build_libraries() {
  local work=$cache/work-$key
  rm -rf "$work" "$prefix"
  mkdir -p "$work" "$prefix/include" "$prefix/lib"
  # The newest version whose source the archive serves (a mirror may lack
  # the security archive's sources).
  declare -A version_of
  for s in "${sources[@]}"; do
    for v in $(source_versions "$s"); do
      rm -rf "$work/get"
      mkdir -p "$work/get"
      if (cd "$work/get" && apt-get source -qq "$s=$v" >/dev/null 2>&1); then
        mv "$work/get"/"$s"-*/ "$work/"
        version_of[$s]=$v
        break
      fi
    done
    [[ -n ${version_of[$s]:-} ]] || { echo "cannot fetch the source of $s" >&2; exit 1; }
    echo "$s ${version_of[$s]}" >>"$prefix/SOURCES"
  done
  rm -rf "$work/get"

  cat >"$toolchain" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH $prefix /usr/$host)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
  local cmake_lib=(-G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
                   -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)

  # zlib: Debian's mingw package, copied in so that one prefix has all.
  cp /usr/$host/include/zlib.h /usr/$host/include/zconf.h "$prefix/include/"
  cp /usr/$host/lib/libz.a "$prefix/lib/"

  # nlohmann/json is headers only, the same for every target.
  cp -r /usr/include/nlohmann "$prefix/include/"
  mkdir -p "$prefix/share/cmake/nlohmann_json"
  cat >"$prefix/share/cmake/nlohmann_json/nlohmann_jsonConfig.cmake" <<'JSON'
if(NOT TARGET nlohmann_json::nlohmann_json)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_CURRENT_LIST_DIR}/../../../include")
endif()
JSON
  local json_version
  json_version=$(dpkg-query -W -f='${Version}' nlohmann-json3-dev | sed 's/-.*//')
  cat >"$prefix/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake" <<JSON
set(PACKAGE_VERSION $json_version)
if(PACKAGE_FIND_VERSION_MAJOR EQUAL 3)
  set(PACKAGE_VERSION_COMPATIBLE TRUE)
endif()
JSON

  echo "== expat ${version_of[expat]}"
  quiet cmake -S "$work"/expat-*/expat -B "$work/build-expat" "${cmake_lib[@]}" -DEXPAT_BUILD_TOOLS=OFF \
    -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF \
    -DEXPAT_BUILD_PKGCONFIG=ON -DEXPAT_SHARED_LIBS=OFF
  # Debian's patches test "XML_DTD == 1", as its autotools build defines it.
  sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$work/build-expat/expat_config.h"
  quiet cmake --build "$work/build-expat" -j "$jobs"
  quiet cmake --install "$work/build-expat"

  echo "== libzip ${version_of[libzip]}"
  quiet cmake -S "$work"/libzip-*/ -B "$work/build-libzip" "${cmake_lib[@]}" \
    -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF \
    -DZLIB_LIBRARY="$prefix/lib/libz.a" -DZLIB_INCLUDE_DIR="$prefix/include"
  quiet cmake --build "$work/build-libzip" -j "$jobs"
  quiet cmake --install "$work/build-libzip"
  # A static libzip: its users must not import it from a DLL, and link zlib.
  sed -i -e 's/^Cflags: \(.*\)/Cflags: \1 -DZIP_STATIC/' -e 's/^Libs: \(.*\)/Libs: \1 -lz/' \
    "$prefix/lib/pkgconfig/libzip.pc"

  echo "== sqlite3 ${version_of[sqlite3]}"
  build_sqlite "$work"

  echo "== curl ${version_of[curl]} (schannel)"
  quiet cmake -S "$work"/curl-*/ -B "$work/build-curl" "${cmake_lib[@]}" -DCURL_USE_SCHANNEL=ON \
    -DCURL_USE_OPENSSL=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DCURL_ZLIB=OFF \
    -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DUSE_LIBIDN2=OFF -DENABLE_UNIX_SOCKETS=OFF \
    -DHTTP_ONLY=ON -DCURL_DISABLE_LDAP=ON -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF \
    -DCURL_STATICLIB=ON -DENABLE_MANUAL=OFF
  quiet cmake --build "$work/build-curl" -j "$jobs"
  quiet cmake --install "$work/build-curl"

  echo "== googletest $(dpkg-query -W -f='${Version}' googletest)"
  quiet cmake -S /usr/src/googletest -B "$work/build-gtest" "${cmake_lib[@]}" -Dgtest_disable_pthreads=OFF
  quiet cmake --build "$work/build-gtest" -j "$jobs"
  quiet cmake --install "$work/build-gtest"

  rm -rf "$work"
  touch "$prefix/.complete"
}

# SQLite's amalgamation, the same C for every target, is generated from the
# full source tree by this machine's compiler and tclsh; then it is one file
# to cross-compile.
build_sqlite() {
  local work=$1 src
  src=$(echo "$work"/sqlite3-*/)
  (mkdir -p "$work/build-sqlite" && cd "$work/build-sqlite" &&
    quiet "$src/configure" && quiet make -j "$jobs" sqlite3.c)
  $host-gcc-posix -O2 -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
    -c "$work/build-sqlite/sqlite3.c" -o "$work/build-sqlite/sqlite3.o"
  $host-ar rcs "$prefix/lib/libsqlite3.a" "$work/build-sqlite/sqlite3.o"
  cp "$work/build-sqlite/sqlite3.h" "$prefix/include/"
}

# Qt's qtbase from Debian's source, static, for this toolchain: the modules
# the program and its tests use (Core, Gui, Widgets, Test) and the windows
# and offscreen platform plugins. Debian's tarball lacks wintab.h, hence no
# tablet events. Host tools (moc, uic, rcc) come out as Linux programs.
build_qt() {
  local work=$cache/work-qt-$qt_key version=$1 jobs=$2
  rm -rf "$work" "$qt_prefix"
  mkdir -p "$work/get"
  (cd "$work/get" && quiet apt-get source -qq "qtbase-opensource-src=$version")
  mv "$work/get"/qtbase-opensource-src-*/ "$work/src"
  mkdir -p "$work/build"
  local started=$SECONDS
  (cd "$work/build" && MAKEFLAGS=-j$jobs quiet "$work/src/configure" -prefix "$qt_prefix" \
    -xplatform win32-g++ -device-option CROSS_COMPILE=$host- -static -release \
    -opensource -confirm-license -nomake examples -nomake tests -no-opengl -no-dbus -no-icu \
    -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-freetype -qt-harfbuzz -no-feature-tabletevent \
    -no-feature-network -no-feature-sql -no-feature-xml -no-feature-concurrent -no-feature-printer)
  echo "   configured in $((SECONDS - started)) s"
  started=$SECONDS
  quiet make -C "$work/build" -j "$jobs"
  echo "   built in $((SECONDS - started)) s"
  started=$SECONDS
  quiet make -C "$work/build" -j "$jobs" install
  echo "   installed in $((SECONDS - started)) s"
  echo "qtbase-opensource-src $version" >"$qt_prefix/SOURCES"
  rm -rf "$work"
  touch "$qt_prefix/.complete"
}

# Qt's UiTools (QUiLoader, which loads the forms) from Debian's qttools
# source, built with the Qt above and installed into its own prefix: Qt's
# CMake files look for a module beside qtbase's alone. qmake on qttools.pro
# once sets the source tree up; then the two parts the loader needs are
# built, UiPlugin (headers only) and UiTools (a static library).
build_uitools() {
  local work=$cache/work-uitools-$qt_key version=$1 jobs=$2
  rm -rf "$work"
  mkdir -p "$work/get"
  (cd "$work/get" && quiet apt-get source --download-only -qq "qttools-opensource-src=$version" &&
    quiet dpkg-source -x qttools-opensource-src_*.dsc "$work/src")
  local started=$SECONDS
  (cd "$work/src" && quiet "$qt_prefix/bin/qmake" qttools.pro)
  for part in uiplugin uitools; do
    (cd "$work/src/src/designer/src/$part" && quiet "$qt_prefix/bin/qmake" &&
      quiet make -j "$jobs" && quiet make install)
  done
  echo "   built and installed in $((SECONDS - started)) s"
  rm -rf "$work"
  rm -f "$qt_prefix"/.uitools-*-complete
  touch "$uitools_marker"
}

# The libraries' cache key: their source versions, the toolchain and the text
# of the functions that build them, so that edits elsewhere in this script
# keep them built.
key=$(
  {
    for s in "${sources[@]}"; do echo "$s:" $(source_versions "$s"); done
    dpkg-query -W -f='${Package}=${Version}\n' gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix \
      mingw-w64-x86-64-dev libz-mingw-w64-dev googletest nlohmann-json3-dev
    declare -f build_libraries build_sqlite
  } | sha256sum | cut -c1-16
)
prefix=$cache/$key
toolchain=$prefix/toolchain.cmake

# Qt's own cache key: its source version, the toolchain and the text of the
# function above, so that edits elsewhere in this script keep the Qt built.
qt_version=$(source_versions qtbase-opensource-src | head -1)
[[ -n $qt_version ]] || { echo "apt knows no source package qtbase-opensource-src" >&2; exit 1; }
qt_key=$(
  {
    echo "qtbase-opensource-src $qt_version"
    dpkg-query -W -f='${Package}=${Version}\n' gcc-mingw-w64-x86-64-posix g++-mingw-w64-x86-64-posix \
      binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev
    declare -f build_qt
  } | sha256sum | cut -c1-16
)
qt_prefix=$cache/qt-$qt_key
qt_jobs=${RATEDESK_QT_JOBS:-$jobs}

# UiTools' marker, inside the Qt prefix (a new Qt comes without it): keyed by
# qttools' source version and the text of the function that builds it.
uitools_version=$(source_versions qttools-opensource-src | head -1)
[[ -n $uitools_version ]] || { echo "apt knows no source package qttools-opensource-src" >&2; exit 1; }
uitools_key=$(
  {
    echo "qttools-opensource-src $uitools_version"
    declare -f build_uitools
  } | sha256sum | cut -c1-16
)
uitools_marker=$qt_prefix/.uitools-$uitools_version-$uitools_key-complete

if [[ ! -f $prefix/.complete ]]; then
  echo "== building the Windows libraries into $prefix"
  build_libraries
fi
if [[ ! -f $qt_prefix/.complete ]]; then
  echo "== building Qt $qt_version for Windows into $qt_prefix"
  build_qt "$qt_version" "$qt_jobs"
fi
if [[ ! -f $uitools_marker ]]; then
  echo "== building Qt's UiTools $uitools_version for Windows into $qt_prefix"
  build_uitools "$uitools_version" "$qt_jobs"
fi
flock -u 9

echo "== ratedesk for Windows in $build"
# The libraries' toolchain, with Qt's prefix among the places to look.
mkdir -p "$build"
cat >"$build/toolchain.cmake" <<TOOLCHAIN
include($toolchain)
list(APPEND CMAKE_FIND_ROOT_PATH $qt_prefix)
TOOLCHAIN
PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release -DRATEDESK_GUI=ON \
  -DCMAKE_PREFIX_PATH="$prefix;$qt_prefix"
cmake --build "$build" -j "$jobs"

#!/usr/bin/env bash
# Installs the Debian 12 packages ratedesk needs to build, run and test.
# Idempotent: packages already present are left alone.
set -euo pipefail

packages=(
  build-essential cmake pkg-config ca-certificates dpkg-dev
  qtbase5-dev qttools5-dev libqt5svg5
  libzip-dev zlib1g-dev libexpat1-dev libxlsxwriter-dev
  libcurl4-openssl-dev nlohmann-json3-dev libsqlite3-dev
  libx11-dev libxtst-dev
  libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  xvfb xauth
  python3 python3-openpyxl python3-xlrd
  libreoffice-calc-nogui
  chromium
)

source "$(dirname "$0")/missing-packages.sh"
install_missing_packages "${packages[@]}"

#!/usr/bin/env bash
# Installs every Debian package the build, the program and the tests need.
# Idempotent: packages already present are left alone.
set -euo pipefail
PKGS=(
  build-essential cmake g++ pkg-config
  libncurses-dev                      # terminal backend (ncursesw)
  libgtest-dev libgmock-dev googletest # unit and flow tests
  libbenchmark-dev                    # benchmarks
  tmux                                # end-to-end tests of the real terminal
  python3-dbfread                     # independent DBF reader used as a test oracle
  libdbd-xbase-perl                   # independent NDX reader (index_dump) used as a test oracle
  libxml2-utils                       # xmllint
  libxml2-dev                         # XML parser: the accounts file is read back well-formed before a deposit is marked
  less                                # terminal pager fallback for the viewer
  nlohmann-json3-dev                  # reads the tax agency's record design in the filing-file tests
  libcairo2-dev                       # PDF output: cairo's PDF surface (loaded when the first PDF is drawn)
  fonts-dejavu-core                   # PDF output: DejaVu Sans Mono, every glyph of code page 850
  poppler-utils                       # pdftotext, pdfinfo, pdftoppm: PDFs read back in the tests
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq "${missing[@]}"
fi

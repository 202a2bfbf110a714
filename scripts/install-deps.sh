#!/usr/bin/env bash
# Installs the Debian packages the build, the client and the tests need.
# Only what is missing is installed; needs root (or sudo) when something is.
# Packages named as arguments are added to the list (the extra tools of a
# check, such as clang for the fuzzers).
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  clang-format git                  # the layout and layer checks of the source tree
  qt6-base-dev                      # windows, painting, fonts, input methods
  qt6-svg-dev                       # renders the skin artwork at build time
  libvlc-dev vlc-plugin-base        # video playback
  libvlc-bin                        # builds VLC's plugin cache (faster player start)
  libcurl4-openssl-dev              # HTTP client
  curl                              # the reference of the transfer benchmark
  libjsoncpp-dev                    # JSON documents
  libsodium-dev                     # protection of stored passwords
  libcpp-httplib-dev                # the demo school service
  libgtest-dev libbenchmark-dev     # tests and benchmarks
  fonts-wqy-microhei                # Chinese text
  xdg-utils                         # opens the school's pages in the default browser
  locales                           # the GBK locale that the encoding test builds
  xvfb xauth xdotool                # end-to-end tests in a virtual X server
  at-spi2-core python3-pyatspi dbus # the screen-reader check (accessibility bus, its Python bindings)
  python3-dbusmock playerctl        # the desktop's services mocked on a private session bus, MPRIS2 driven
  desktop-file-utils                # the installed desktop entry checked by its validator
  "$@"
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Makes sure the Debian packages the build (and, with --tests, the tests) need
# are installed: installs what is missing when run as root, otherwise prints
# the exact command and fails; then the JavaScript tools of package-lock.json
# (npm ci) when they are missing or stale.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
  # the build and the player
  g++ cmake make pkg-config
  libpng-dev zlib1g-dev
  libsdl2-dev
  # the command lines, their manual pages
  libcli11-dev help2man
  # recordings (--record): FFmpeg's libraries
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  # the authoring tools
  libstb-dev libtomlplusplus-dev libimagequant-dev libgif-dev
  # the web player (WebAssembly; emscripten's optimiser needs acorn)
  emscripten node-acorn
  # the DOS player: clang -m16, ld.lld, llvm-ar and llvm-objcopy, nasm, and
  # the C++ headers for the 32-bit target
  clang lld llvm nasm lib32stdc++-12-dev libc6-dev-i386
  # the studio's core compiles Debian's sources of its C libraries (apt-get source)
  dpkg-dev
)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(
    libgtest-dev libgmock-dev libbenchmark-dev
    # the window's end-to-end tests
    xvfb xauth xdotool x11-apps
    # the DOS program's tests
    dosbox
    # the short fuzz runs
    clang libclang-rt-14-dev
    # reading the manual pages, completing in bash
    man-db bash-completion
    # the web player's browser tests
    chromium
    # the recordings' tests read files back as users' tools do (ffprobe, loudness)
    ffmpeg
  )
fi
# npm from Debian only where there is none: a Node.js from elsewhere brings its own.
command -v npm >/dev/null || packages+=(npm)

# The JavaScript tools of package-lock.json, exactly as it has them: the
# studio page's bundler and editor, and the browser tests' driver; npm ci runs
# again only when the lock file changed.
node_tools() {
  local stamp="$root/node_modules/.package-lock.sha256"
  local want
  want="$(sha256sum "$root/package-lock.json" | cut -d' ' -f1)"
  [[ -f "$stamp" && "$(cat "$stamp")" == "$want" ]] && return 0
  echo "installing the JavaScript tools (npm ci)" >&2
  (cd "$root" && npm ci --no-audit --no-fund --loglevel=error >&2)
  echo "$want" >"$stamp"
}

# The URI (and keyring) apt takes bookworm's binary packages from, in the
# one-line form of sources.list or the deb822 form of sources.list.d.
bookworm_source() {
  awk '$1 == "deb" && / bookworm( |$)/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; exit } }' \
    /etc/apt/sources.list 2>/dev/null | head -n 1 | grep . && return 0
  cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
    BEGIN { RS = ""; FS = "\n" }
    {
      types = uris = suites = key = ""
      for (i = 1; i <= NF; i++) {
        if ($i ~ /^Types:/) types = $i
        else if ($i ~ /^URIs:/) { uris = $i; sub(/^URIs:[ \t]*/, "", uris); sub(/[ \t].*/, "", uris) }
        else if ($i ~ /^Suites:/) suites = " " $i " "
        else if ($i ~ /^Signed-By:/) { key = $i; sub(/^Signed-By:[ \t]*/, "", key) }
      }
      if (types ~ /[ \t]deb([ \t]|$)/ && suites ~ /[ \t]bookworm[ \t]/ && uris != "") { print uris, key; exit }
    }'
}

# The studio's core compiles its C libraries from Debian's source packages:
# `apt-get source` needs a deb-src entry for bookworm.
source_list=/etc/apt/sources.list.d/introplayer-bookworm-src.sources
deb_src() {
  grep -rqs --include='*.list' --include='*.sources' -E '^(deb-src|Types:.*deb-src)' \
    /etc/apt/sources.list /etc/apt/sources.list.d/ && return 0
  if [[ $(id -u) -ne 0 ]]; then
    echo "the studio's core needs Debian's deb-src entry for bookworm; as root, run tools/ensure-deps.sh" >&2
    return 0
  fi
  # The source packages come from where this machine's apt takes bookworm's
  # binary packages (its own mirror and keyring).
  local uri keyring
  read -r uri keyring < <(bookworm_source) || true
  if [[ -z "${uri:-}" ]]; then
    echo "the studio's core needs a deb-src entry for bookworm, and apt names no bookworm source to copy" >&2
    return 0
  fi
  echo "adding Debian's source packages to apt ($source_list)" >&2
  {
    echo "Types: deb-src"
    echo "URIs: $uri"
    echo "Suites: bookworm"
    echo "Components: main"
    if [[ -n "${keyring:-}" ]]; then echo "Signed-By: $keyring"; fi
  } >"$source_list"
  DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [[ ${#missing[@]} -eq 0 ]]; then
  deb_src
  node_tools "${1:-}"
  exit 0
fi

if [[ $(id -u) -eq 0 ]]; then
  echo "installing: ${missing[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
else
  echo "missing Debian packages; install them with:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
deb_src
node_tools "${1:-}"

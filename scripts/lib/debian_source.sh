# Debian source packages, for the scripts that build a library from the very
# sources Debian ships. Source this file; it needs root (or sudo) once, to add a
# deb-src entry of its own.

# Makes apt-get source work: adds deb-src entries for this release.
ensure_debian_sources() {
  local list=/etc/apt/sources.list.d/tavrel-src.list
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  if [ ! -f "$list" ]; then
    local codename keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    codename="$(. /etc/os-release && echo "$VERSION_CODENAME")"
    # The same key as the binary entries, or apt refuses the two as conflicting.
    "${sudo[@]}" tee "$list" >/dev/null <<ENTRIES
# Written by tavrel's scripts: source packages of the libraries it builds itself.
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename main
deb-src [signed-by=$keyring] http://deb.debian.org/debian $codename-updates main
deb-src [signed-by=$keyring] http://deb.debian.org/debian-security $codename-security main
ENTRIES
    # An older name of the same entries.
    "${sudo[@]}" rm -f /etc/apt/sources.list.d/tavrel-fuzz-src.list
    "${sudo[@]}" apt-get update -qq
  fi
  command -v dpkg-source >/dev/null || "${sudo[@]}" apt-get install -y -qq dpkg-dev
}

# fetch_debian_source <source package> <folder> [wanted version]: unpacks the
# package into the folder (once) and prints the unpacked folder. Takes the wanted
# version when a mirror serves it, else the newest one served (a security index
# can list a version its pool does not hold yet).
fetch_debian_source() {
  local package="$1" folder="$2" wanted="${3:-}"
  mkdir -p "$folder"
  ( cd "$folder"
    if ! ls -d "$package"-*/ >/dev/null 2>&1; then
      local version
      for version in $wanted $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -r -V); do
        apt-get source -qq "$package=$version" >/dev/null 2>&1 && break
      done
    fi
    realpath "$(ls -d "$package"-*/ | head -1)" )
}

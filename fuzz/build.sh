#!/usr/bin/env bash
# Builds the fuzzing tree: libpng, libjpeg-turbo and giflib from Debian's source
# packages with clang, coverage and the sanitizers, then the fuzz targets linked
# against those instead of the system's uninstrumented copies, so that coverage
# reaches into the decoders themselves. Runs as root: it adds a deb-src entry of
# its own (/etc/apt/sources.list.d/tavrel-src.list) for apt-get source.
#   fuzz/build.sh [build folder]        (default build/fuzz)
# With TAVREL_FUZZ_PLAIN=1 it also builds <build folder>/plain: the same targets
# over the system's libraries, to compare what coverage each tree reaches.
# Then, for example:
#   build/fuzz/tree/fuzz/gif_fuzz build/fuzz/corpus/gif build/fuzz/seeds/gif -max_total_time=1800
# and, for the coverage a corpus reaches in either tree, -runs=0 over that corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
out="$(realpath -m "${1:-build/fuzz}")"
sources="$out/sources"
prefix="$out/libs"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-3}"
mkdir -p "$sources" "$prefix"

export CC=clang CXX=clang++
flags="-g -O1 -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined"
export CFLAGS="$flags" CXXFLAGS="$flags" LDFLAGS="-fsanitize=address,undefined"

# Debian's sources of the picture libraries, from a deb-src entry of our own.
. scripts/lib/debian_source.sh
ensure_debian_sources
fetch() { fetch_debian_source "$1" "$sources"; }

if [ ! -f "$prefix/lib/libpng16.a" ]; then
  src="$(fetch libpng1.6)"
  rm -rf "$out/png-build" && mkdir -p "$out/png-build"
  cmake -S "$src" -B "$out/png-build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_HARDWARE_OPTIMIZATIONS=OFF -DCMAKE_INSTALL_LIBDIR=lib
  cmake --build "$out/png-build" -j "$jobs" && cmake --install "$out/png-build" >/dev/null
fi

if [ ! -f "$prefix/lib/libjpeg.a" ]; then
  src="$(fetch libjpeg-turbo)"
  rm -rf "$out/jpeg-build" && mkdir -p "$out/jpeg-build"
  # No SIMD: hand-written assembly carries no coverage and hides the C paths.
  cmake -S "$src" -B "$out/jpeg-build" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF -DCMAKE_INSTALL_LIBDIR="$prefix/lib"
  cmake --build "$out/jpeg-build" -j "$jobs" && cmake --install "$out/jpeg-build" >/dev/null
fi

if [ ! -f "$prefix/lib/libgif.a" ]; then
  src="$(fetch giflib)"
  rm -rf "$out/gif-build" && mkdir -p "$out/gif-build"
  # giflib's own Makefile also builds its tools and documents; the library is five files.
  objects=()
  for file in dgif_lib egif_lib gifalloc gif_err gif_font gif_hash openbsd-reallocarray quantize; do
    [ -f "$src/$file.c" ] || continue
    $CC $CFLAGS -fPIC -I"$src" -c "$src/$file.c" -o "$out/gif-build/$file.o"
    objects+=("$out/gif-build/$file.o")
  done
  mkdir -p "$prefix/include" "$prefix/lib"
  ar rcs "$prefix/lib/libgif.a" "${objects[@]}"
  cp "$src/gif_lib.h" "$prefix/include/"
fi

# The fuzz targets, every decoder now resolved to the instrumented copies above.
unset CFLAGS CXXFLAGS LDFLAGS
cmake -S "$root" -B "$out/tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVREL_FUZZ=ON -DTAVREL_TESTS=OFF -DTAVREL_BENCH=OFF \
  -DPNG_LIBRARY="$prefix/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$prefix/include" \
  -DJPEG_LIBRARY="$prefix/lib/libjpeg.a" -DJPEG_INCLUDE_DIR="$prefix/include" \
  -DGIF_LIBRARY="$prefix/lib/libgif.a" -DGIF_INCLUDE_DIR="$prefix/include" \
  -DTAVREL_SYSTEM_LIBRARY_png16="$prefix/lib/libpng16.a" -DTAVREL_SYSTEM_LIBRARY_jpeg="$prefix/lib/libjpeg.a" \
  -DTAVREL_SYSTEM_LIBRARY_gif="$prefix/lib/libgif.a"
cmake --build "$out/tree" -j "$jobs"
if [ "${TAVREL_FUZZ_PLAIN:-0}" = 1 ]; then
  cmake -S "$root" -B "$out/plain" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTAVREL_FUZZ=ON -DTAVREL_TESTS=OFF -DTAVREL_BENCH=OFF
  cmake --build "$out/plain" -j "$jobs"
fi
"$root/fuzz/make_seeds.sh" "$out/seeds"
echo "fuzz targets: $out/tree/fuzz   seeds: $out/seeds"

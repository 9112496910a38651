#!/usr/bin/env bash
# Installs the library, builds the C examples against it through CMake and pkg-config, and runs them.
# usage: installed_examples.sh SOURCE_DIR BUILD_DIR
set -euxo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

cmake --install "$2" --prefix prefix >/dev/null
[[ -s prefix/share/java/korvo.jar ]]
cmake -S "$source_dir/examples" -B build -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
cmake --build build --target thumbnail >/dev/null
export PKG_CONFIG_PATH=$(dirname "$(find "$work/prefix" -name korvo.pc)")
cc "$source_dir/examples/tiles.c" $(pkg-config --cflags --libs korvo) -Wl,-rpath,"$PKG_CONFIG_PATH/.." -o tiles

size_of() { djpeg "$1" | pamfile -size; }

build/thumbnail
[[ $(size_of korvo-sample.jpg.thumb.jpg) == "400 300" ]]

exiftool -q -n -Orientation=6 -o turned.jpg korvo-sample.jpg
djpeg korvo-sample.jpg | pamcut 0 0 700 90 | pnmtopng >strip.png
build/thumbnail turned.jpg strip.png
[[ $(size_of turned.jpg.thumb.jpg) == "300 400" && $(size_of strip.png.thumb.jpg) == "350 45" ]]

echo "no image at all" >bad.jpg
if build/thumbnail bad.jpg 2>complaint; then exit 1; fi
[[ $(<complaint) == "bad.jpg: not an image that Korvo can read" ]]
mkdir folder
mkfifo fifo  # that nobody writes
if timeout 10 build/thumbnail missing.jpg folder fifo 2>complaint; then exit 1; fi
[[ $(<complaint) == $'missing.jpg: cannot be opened\nfolder: cannot be opened\nfifo: cannot be opened' ]]

# Two images of one name: the second is refused, and the first one's thumbnail stays.
mkdir a b
cp korvo-sample.jpg a/x.jpg
cp strip.png b/x.jpg
if build/thumbnail a/x.jpg b/x.jpg 2>complaint; then exit 1; fi
[[ $(<complaint) == "b/x.jpg: refused, since its thumbnail would replace that of a/x.jpg" ]]
[[ $(size_of x.jpg.thumb.jpg) == "400 300" ]]

# The library's own log lines reach standard error only when asked for.
head -c 2000 korvo-sample.jpg >cut.jpg
printf 'II*\0\10\0\0\0\1\0\22\306\1\0\4\0\0\0\1\0\0\0\0\0\0\0' >cut.dng
for image in missing.jpg cut.jpg cut.dng; do
    if ./tiles "$image" >/dev/null 2>complaint; then exit 1; fi
    [[ $(<complaint) == "$image: not an image that Korvo can read" ]]
done
if KORVO_LOG=1 ./tiles missing.jpg >/dev/null 2>complaint; then exit 1; fi
[[ $(wc -l <complaint) -gt 1 ]]
# Where a decode failed is told at the info level, which KORVO_LOG=info adds to the warnings and errors; the
# names of the levels are taken in any case.
if KORVO_LOG=1 ./tiles cut.jpg >/dev/null 2>complaint; then exit 1; fi
[[ $(<complaint) == "cut.jpg: not an image that Korvo can read" ]]
for level in info INFO Info; do
    if KORVO_LOG=$level ./tiles cut.jpg >/dev/null 2>complaint; then exit 1; fi
    grep -q '^KJPEG: \[' complaint
    if KORVO_LOG=$level build/thumbnail missing.jpg 2>complaint; then exit 1; fi
    grep -qx 'KJPEG: missing.jpg is not read: there is no such file' complaint
done
# A value that names no level is told of, and shows the warnings and errors, as 1 does.
for setting in 2 verbose; do
    if KORVO_LOG=$setting ./tiles cut.jpg >/dev/null 2>complaint; then exit 1; fi
    [[ $(head -n 1 complaint) == "KORVO_LOG: \"$setting\" is not debug, info, warn, error, 1 or 0; showing warnings and errors" ]]
    [[ $(tail -n 1 complaint) == "cut.jpg: not an image that Korvo can read" ]]
done

./tiles korvo-sample.jpg
[[ $(ls tile-*.jpg | wc -l) == 12 && $(size_of tile-2-3.jpg) == "256 256" ]]

#!/usr/bin/env bash
# Follows the README as a reader would. With GoogleTest hidden, its configure line for the library alone works, and
# with the JDK hidden too, configure stops for the reason that it gives. Then, against the library installed under
# $PREFIX, the C program and the Java class build and run by the lines shown beside them, and
# examples/Thumbnail.java by its usage line. Each turns a photo stored on its side upright.
# usage: readme_examples.sh SOURCE_DIR BUILD_DIR
set -euxo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
readme=$source_dir/README.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The one line of the README that starts with these words.
line() {
    [[ $(grep -c "^$1" "$readme") == 1 ]]
    grep "^$1" "$readme"
}

# CMake finds programs in the system's folders whatever PATH says, so those folders are hidden from it, and the
# tools that configure needs besides the JDK are named to it.
jdk_folders=$(dirname "$(realpath "$(command -v javac)")")
hidden="-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_C_COMPILER=$(command -v cc) -DCMAKE_CXX_COMPILER=$(command -v c++)"
hidden+=" -DCMAKE_MAKE_PROGRAM=$(command -v ninja) -DCMAKE_UNAME=$(command -v uname)"
hidden+=" -DCMAKE_IGNORE_PATH=/usr/bin;/bin;$jdk_folders"
configure=$(line "cmake -S \\. -B build ")
configure=${configure/-S ./-S $source_dir}
(
    cd "$(mktemp -d -p "$work")"
    $configure --no-warn-unused-cli -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON >/dev/null
    [[ -f build/build.ninja ]]
    cd "$(mktemp -d -p "$work")"
    for java in ON OFF; do
        if env -u JAVA_HOME $configure $hidden -DKORVO_BUILD_JAVA=$java >log 2>&1; then exit 1; fi
        grep -q "Korvo needs a JDK 11 or later, also with KORVO_BUILD_JAVA off" log || { cat log; exit 1; }
        rm -rf build
    done
)

# The programs find the library by what the README shows, and nothing else.
unset LD_LIBRARY_PATH
export PREFIX=$work/prefix
cmake --install "$build_dir" --prefix "$PREFIX" >/dev/null

# The one fenced block of a language.
block() {
    [[ $(grep -c "^\`\`\`$1\$" "$readme") == 1 ]]
    awk -v fence="\`\`\`$1" '$0 == fence { inside = 1; next } /^```/ { inside = 0 } inside' "$readme"
}

# 64 x 32 as stored, white in the top-left quarter; orientation 6 turns it a quarter clockwise to stand 32 x 64.
awk 'BEGIN { print "P2 64 32 255"; for (y = 0; y < 32; ++y) for (x = 0; x < 64; ++x) print (x < 32 && y < 16) * 255 }' |
    cjpeg -quality 95 >stored.jpg
exiftool -q -n -Orientation=6 -o photo.jpg stored.jpg

# At a quarter of the size, upright: 8 x 16, white in the top-right quarter only.
upright() {
    [[ $(djpeg "$1" | pamfile -size) == "8 16" ]]
    for quarter in "0 0 dark" "4 0 light" "0 8 dark" "4 8 dark"; do
        read -r left top shade <<<"$quarter"
        mean=$(djpeg -grayscale "$1" | pamcut "$left" "$top" 4 8 | pamsumm -brief -mean)
        awk -v mean="$mean" -v shade="$shade" 'BEGIN { exit !(shade == "light" ? mean > 200 : mean < 55) }'
    done
}

c_lines=$(line "export PKG_CONFIG_PATH=")$'\n'$(line "cc [^ ]*\\.c .*pkg-config")
read -r _ c_source _ <<<"$(line "cc ")"
program=$(line "\\./")
block c >"$c_source"
eval "$c_lines -Wall -Wextra -Werror"
eval "$program"
upright small.jpg
rm small.jpg
# A side shorter than the sample size still gives a pixel, which the program's buffer must hold.
mv photo.jpg upright.jpg
awk 'BEGIN { print "P2 3 64 255"; for (i = 0; i < 3 * 64; ++i) print 128 }' | cjpeg >photo.jpg
eval "valgrind -q --error-exitcode=1 $program"
[[ $(djpeg small.jpg | pamfile -size) == "1 16" ]]
mv upright.jpg photo.jpg
rm small.jpg

javac_line=$(line "javac ")
java_source=${javac_line##* }
block java >"$java_source"
eval "$javac_line -Xlint:all -Werror"
eval "$(line "java ")"
upright small.jpg

usage=$(sed -n '/<pre>/,/<\/pre>/p' "$source_dir/examples/Thumbnail.java" | sed '1d;$d;s/^ \* //;s/\\$//' | tr '\n' ' ')
cp "$source_dir/examples/Thumbnail.java" .
eval "${usage/IN OUT LEAST_SIDE/photo.jpg thumbnail.jpg 8}"
upright thumbnail.jpg

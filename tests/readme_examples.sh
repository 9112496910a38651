#!/usr/bin/env bash
# Installs the library and runs the README's code against it as a reader would: the C program with the command
# shown beside it, the Java class with the javac line above it, and examples/Thumbnail.java by its usage line.
# Each turns a photo stored on its side upright.
# usage: readme_examples.sh SOURCE_DIR BUILD_DIR
set -euxo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
readme=$source_dir/README.md
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

export PREFIX=$work/prefix
cmake --install "$build_dir" --prefix "$PREFIX" >/dev/null
PKG_CONFIG_PATH=$(dirname "$(find "$PREFIX" -name korvo.pc)")
export PKG_CONFIG_PATH LD_LIBRARY_PATH=$PREFIX/lib
cp "$PREFIX"/share/java/korvo.jar "$PREFIX"/share/java/korvo-host.jar .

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

compile=$(grep -m1 '^cc [^ ]*\.c .*pkg-config' "$readme")
read -r _ c_source _ <<<"$compile"
block c >"$c_source"
eval "$compile -Wall -Wextra -Werror"
./"${c_source%.c}"
upright small.jpg
rm small.jpg
# A side shorter than the sample size still gives a pixel, which the program's buffer must hold.
mv photo.jpg upright.jpg
awk 'BEGIN { print "P2 3 64 255"; for (i = 0; i < 3 * 64; ++i) print 128 }' | cjpeg >photo.jpg
valgrind -q --error-exitcode=1 ./"${c_source%.c}"
[[ $(djpeg small.jpg | pamfile -size) == "1 16" ]]
mv upright.jpg photo.jpg
rm small.jpg

javac_line=$(grep -o '`javac [^`]*`' "$readme" | head -n1 | tr -d '`')
java_source=${javac_line##* }
block java >"$java_source"
$javac_line -Xlint:all -Werror
java -cp korvo.jar:korvo-host.jar:. -Djava.library.path="$PREFIX/lib" "${java_source%.java}"
upright small.jpg

usage=$(sed -n '/<pre>/,/<\/pre>/p' "$source_dir/examples/Thumbnail.java" | sed '1d;$d;s/^ \* //;s/\\$//' | tr '\n' ' ')
cp "$source_dir/examples/Thumbnail.java" .
eval "${usage/IN OUT LEAST_SIDE/photo.jpg thumbnail.jpg 8}"
upright thumbnail.jpg

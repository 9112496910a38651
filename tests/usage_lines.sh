#!/usr/bin/env bash
# Every script and every C example answers --help with its usage on standard output and status 0, and a call
# that it cannot serve with the usage on standard error and status 2, before it does anything else.
# usage: usage_lines.sh SOURCE_DIR THUMBNAIL TILES
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# PROGRAM and one misuse of it, its arguments separated by spaces ("" for none).
declare -A misuses=(
    [scripts/bench]="a b"
    [scripts/demo]="-x.jpg"
    [scripts/format]="--chek"
    [scripts/fuzz]=""
    [scripts/setup]="nosuch"
    [scripts/test]="--al"
    [scripts/tidy]="nosuch-folder"
    [thumbnail]="-x.jpg"
    [tiles]=""
)
further=("scripts/fuzz ten" "scripts/fuzz 10 nosuch" "scripts/setup test nosuch" "scripts/test --all x"
    "scripts/bench --tablex" "scripts/format --check x" "thumbnail a.jpg -v" "tiles a.jpg b.jpg" "tiles -x.jpg")

command_of() {
    case $1 in
    scripts/*) echo "$source_dir/$1" ;;
    thumbnail) echo "$2" ;;
    tiles) echo "$3" ;;
    esac
}

# Each script of the project is listed.
for script in "$source_dir"/scripts/*; do
    name=scripts/$(basename "$script")
    [[ $name == scripts/common.sh || -v misuses[$name] ]] || { echo "$name has no misuse listed"; exit 1; }
done

check() {
    local program=$1 expected=$2 stream arguments
    shift 2
    command=$(command_of "$program" "$thumbnail" "$tiles")
    status=0
    timeout 60 "$command" "$@" >out 2>err || status=$?
    [[ $status == "$expected" ]] || { echo "$program $*: status $status"; cat out err; exit 1; }
    stream=$([[ $expected == 0 ]] && echo out || echo err)
    grep -q "^usage: " "$stream" || { echo "$program $*: no usage on standard $stream"; cat out err; exit 1; }
    [[ $expected == 0 && ! -s err ]] || [[ $expected == 2 && ! -s out ]] ||
        { echo "$program $*: wrote to the other stream"; cat out err; exit 1; }
}

thumbnail=$2
tiles=$3
for program in "${!misuses[@]}"; do
    check "$program" 0 --help
    read -r -a arguments <<<"${misuses[$program]}"
    check "$program" 2 "${arguments[@]}"
done
for call in "${further[@]}"; do
    read -r -a arguments <<<"$call"
    check "${arguments[0]}" 2 "${arguments[@]:1}"
done
# Nothing was made along the way.
[[ -z $(ls -A) || $(ls -A) == $'err\nout' ]]

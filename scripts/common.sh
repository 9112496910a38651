# Sourced by the other scripts, each of which first sets `usage` to its forms, one a line, without "usage: ".
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${KORVO_JOBS:-$(nproc)}

announce() { printf '\n== %s\n' "$*"; }

show_usage() { printf 'usage: %s\n' "${usage//$'\n'/$'\n       '}"; }

# misuse [REASON]: a call that the script cannot serve, told on standard error before anything is done.
misuse() {
    (($# == 0)) || printf 'scripts/%s: %s\n' "${0##*/}" "$*" >&2
    show_usage >&2
    exit 2
}

# The caller's arguments are still the positional parameters here: --help anywhere among them asks for the usage.
for argument; do
    if [[ $argument == --help || $argument == -h ]]; then
        show_usage
        exit 0
    fi
done

# build PRESET [TARGET...]
build() (
    cd "$root"
    preset=$1
    shift
    cmake --preset "$preset" --log-level=WARNING >/dev/null
    cmake --build --preset "$preset" --parallel "$jobs" --target "${@:-all}"
)

# Sourced by the other scripts.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${KORVO_JOBS:-$(nproc)}

announce() { printf '\n== %s\n' "$*"; }

# build PRESET [TARGET...]
build() (
    cd "$root"
    preset=$1
    shift
    cmake --preset "$preset" --log-level=WARNING >/dev/null
    cmake --build --preset "$preset" --parallel "$jobs" --target "${@:-all}"
)

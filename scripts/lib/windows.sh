# Sourced by the scripts that build for Windows here.

# Configures the windows-x86 preset with Google Benchmark built for 32-bit Windows from Debian's source
# (scripts/build-benchmark-windows.sh, cached), so that its build has the benchmarks too.
configure_windows_x86() {
    local benchmark
    benchmark=$(scripts/build-benchmark-windows.sh | tail -n 1)
    cmake --preset windows-x86 -Dbenchmark_DIR="$benchmark/lib/cmake/benchmark" >/dev/null
}

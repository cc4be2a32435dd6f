# Sourced by the scripts: the build folder, its fuzz and sanitizer folders
# and the working folder as absolute paths. A relative ZEMBRIK_BUILD_DIR or
# ZEMBRIK_WORK_DIR is taken from the folder the script was started in; the
# defaults lie in the source tree. Expects $root (the source tree) and $caller (the
# starting folder).
absolute() {
  case "$1" in
    /*) printf '%s\n' "$1" ;;
    *) printf '%s\n' "$caller/$1" ;;
  esac
}
build=$(absolute "${ZEMBRIK_BUILD_DIR:-$root/build}")
fuzz_build="$build/fuzz"
work=$(absolute "${ZEMBRIK_WORK_DIR:-$root/work}")
asan_build="$build/asan"
tsan_build="$build/tsan"

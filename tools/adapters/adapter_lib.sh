# Shared parts of the archiver adapters. Sourced, not run.
#
# ferro hands an adapter its arguments the DOS way: options, the archive,
# then member names or files, and for unpacking a destination directory
# (a name ending with "/"). Paths arrive already as host paths.

# A word that is an option: "-x", or "/x" with no further "/" (a DOS
# switch rather than a host path).
adapter_is_option() {
  case "$1" in
    -*) return 0 ;;
    /*/*) return 1 ;;
    /*) return 0 ;;
    *) return 1 ;;
  esac
}

adapter_fail() {
  echo "$ADAPTER_NAME: $*" >&2
  exit 1
}

# Sorts the words after the options into ADAPTER_OPTIONS, ADAPTER_ARCHIVE,
# ADAPTER_DEST (the last word naming a directory, unpacking only) and
# ADAPTER_NAMES (the rest).
adapter_parse() {
  local want_dest="$1"
  shift
  ADAPTER_OPTIONS=()
  ADAPTER_ARCHIVE=""
  ADAPTER_DEST=""
  ADAPTER_NAMES=()
  local word
  for word in "$@"; do
    if [ -z "$ADAPTER_ARCHIVE" ] && adapter_is_option "$word"; then
      ADAPTER_OPTIONS+=("$word")
    elif [ -z "$ADAPTER_ARCHIVE" ]; then
      ADAPTER_ARCHIVE="$word"
    else
      ADAPTER_NAMES+=("$word")
    fi
  done
  [ -n "$ADAPTER_ARCHIVE" ] || adapter_fail "no archive named"
  if [ "$want_dest" = dest ] && [ "${#ADAPTER_NAMES[@]}" -gt 0 ]; then
    local last="${ADAPTER_NAMES[${#ADAPTER_NAMES[@]}-1]}"
    if [ "${last%/}" != "$last" ] || [ -d "$last" ]; then
      ADAPTER_DEST="$last"
      unset 'ADAPTER_NAMES[${#ADAPTER_NAMES[@]}-1]'
    fi
  fi
  if [ "$want_dest" = dest ] && [ -z "$ADAPTER_DEST" ]; then ADAPTER_DEST=.; fi
  return 0
}

# Packing: keeps in ADAPTER_NAMES only the names of regular files that are
# there. A pattern that matched nothing (the "*.*" of an empty work
# directory) is never handed to a packer, which could match it against
# something else (zip matches it against the archive's members and then
# reads files of those names from the current directory).
adapter_existing_files() {
  local kept=() name
  for name in "${ADAPTER_NAMES[@]}"; do
    if [ -f "$name" ] && [ ! -L "$name" ]; then kept+=("$name"); fi
  done
  ADAPTER_NAMES=("${kept[@]}")
}

# True when one of the options matches the pattern, without regard to case.
adapter_has_option() {
  local pattern="$1" word
  shopt -s nocasematch
  for word in "${ADAPTER_OPTIONS[@]}"; do
    # shellcheck disable=SC2053
    if [[ "$word" == $pattern ]]; then shopt -u nocasematch; return 0; fi
  done
  shopt -u nocasematch
  return 1
}

# The archive name with EXT appended when it has no extension of its own.
adapter_with_extension() {
  local name="$1" ext="$2" base="${1##*/}"
  case "$base" in
    *.*) printf '%s\n' "$name" ;;
    *) printf '%s%s\n' "$name" "$ext" ;;
  esac
}

# Unpacking. The tool unpacks into a hidden scratch directory inside the
# destination; then only regular files are taken out, each under its own
# base name, so member paths ("../../x", "/etc/x") are junked and links and
# devices never reach the destination. Every regular file of the archive
# does reach it, so that a scan of the destination sees all of them: a name
# that begins with a dot gets a "_" in front (".x" becomes "_.x"), and a
# base name taken already by this unpack gets "~1", "~2" ... before its
# extension ("a/X.COM" and "b/X.COM" become X.COM and X~1.COM).
# With member names given, only files whose base name matches one of them
# (DOS wildcards, without regard to case) are taken.
#
#   adapter_unpack TOOL-FUNCTION
#
# TOOL-FUNCTION is called with the scratch directory and unpacks
# ADAPTER_ARCHIVE into it; its exit code is the adapter's.
adapter_unpack() {
  local tool="$1"
  [ -f "$ADAPTER_ARCHIVE" ] || adapter_fail "archive not found: $ADAPTER_ARCHIVE"
  [ -d "$ADAPTER_DEST" ] || adapter_fail "no such directory: $ADAPTER_DEST"
  local scratch
  scratch="$(mktemp -d "${ADAPTER_DEST%/}/.unpack.XXXXXX")" || adapter_fail "cannot make a scratch directory"
  # shellcheck disable=SC2064
  trap "rm -rf -- '$scratch'" EXIT
  local rc=0
  "$tool" "$scratch" || rc=$?
  local file base pattern keep name
  local -A taken=()
  shopt -s nocasematch
  while IFS= read -r -d '' file; do
    base="${file##*/}"
    keep=1
    if [ "${#ADAPTER_NAMES[@]}" -gt 0 ]; then
      keep=0
      for pattern in "${ADAPTER_NAMES[@]}"; do
        [ "$pattern" = "*.*" ] && pattern="*"  # DOS: also names without a dot
        # shellcheck disable=SC2053
        if [[ "$base" == $pattern ]]; then keep=1; break; fi
      done
    fi
    [ "$keep" = 1 ] || continue
    name="$(adapter_visible_name "$base")"
    name="$(adapter_untaken_name "$name" taken)"
    taken["$name"]=1
    mv -f -- "$file" "${ADAPTER_DEST%/}/$name"
  done < <(find "$scratch" -type f -print0 | sort -z)
  shopt -u nocasematch
  return "$rc"
}

# A base name that is not hidden: "_" before a leading dot.
adapter_visible_name() {
  case "$1" in
    .*) printf '_%s\n' "$1" ;;
    *) printf '%s\n' "$1" ;;
  esac
}

# NAME, or NAME with "~1", "~2" ... before its extension, whichever the
# associative array named TAKEN does not hold yet.
adapter_untaken_name() {
  local name="$1" n=0 stem ext candidate
  local -n seen="$2"
  candidate="$name"
  if [[ "$name" == ?*.* ]]; then
    stem="${name%.*}"
    ext=".${name##*.}"
  else
    stem="$name"
    ext=""
  fi
  while [ -n "${seen[$candidate]:-}" ]; do
    n=$((n + 1))
    candidate="${stem}~${n}${ext}"
  done
  printf '%s\n' "$candidate"
}

# unar knows ARC, PAK, ZOO, LZH and RAR (and ZIP and ARJ too).
adapter_unar_into() {
  unar -q -f -D -nr -k skip -o "$1" "$ADAPTER_ARCHIVE" >/dev/null
}

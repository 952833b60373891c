# Sourced by the scripts that print names: quoted_name NAME prints NAME as kelvra prints names
# (cli/quoted_name.h): as it is, or, when it holds a control byte (below 0x20, or 0x7F),
# quoted as in C, with \n, \t, \\ and \" inside and every other control byte as \ooo, so that
# no name can rewrite the terminal or forge a line.
quoted_name() {
  local LC_ALL=C name=$1 quoted='"' c k
  case $name in
    *[$'\001'-$'\037'$'\177']*) ;;
    *) printf '%s' "$name"; return ;;
  esac
  for ((k = 0; k < ${#name}; k++)); do
    c=${name:k:1}
    case $c in
      $'\n') quoted+='\n' ;;
      $'\t') quoted+='\t' ;;
      '\' | '"') quoted+="\\$c" ;;
      [$'\001'-$'\037'$'\177']) printf -v c '\\%03o' "'$c"; quoted+=$c ;;
      *) quoted+=$c ;;
    esac
  done
  printf '%s"' "$quoted"
}

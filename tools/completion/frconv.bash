# bash completion for frconv: its commands, each command's options, and the files they take.
_frconv() {
  local cur prev command i
  COMPREPLY=()
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  command=
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      encode|decode|info|listen) command=${COMP_WORDS[i]}; break ;;
    esac
  done

  if [ -z "$command" ]; then
    COMPREPLY=($(compgen -W 'encode decode info listen --help --version' -- "$cur"))
    return
  fi

  # The value that follows an option.
  case $prev in
    -m|--mode) COMPREPLY=($(compgen -W 'auto 0 1 2 4 5 6 7' -- "$cur")); return ;;
    -c|--channel) COMPREPLY=($(compgen -W 'R G B' -- "$cur")); return ;;
    -f|--format) COMPREPLY=($(compgen -W 'png bmp' -- "$cur")); return ;;
    -d|--output-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    -o|--output|--ready-file) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    -p|--port|-n|--count) return ;;
  esac

  local options files
  case $command in
    encode) options='-m --mode -c --channel -C --c-source -o --output -d --output-dir -q --quiet'
            files='@(png|PNG|bmp|BMP)' ;;
    decode) options='-f --format -o --output -d --output-dir -q --quiet'; files='@(fr|FR)' ;;
    info) options=''; files='@(fr|FR)' ;;
    listen) options='-p --port -r --raw -n --count --ready-file'; files='' ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [ -n "$files" ]; then
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -X "!*.$files" -- "$cur") $(compgen -d -- "$cur"))
  fi
}
complete -F _frconv -o filenames frconv

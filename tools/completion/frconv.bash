# bash completion for frconv: its commands, each command's options, and the files they take.
_frconv() {
  local cur prev command i
  COMPREPLY=()
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD-1]}
  command=
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      encode|decode|info|palette|listen|screen|render) command=${COMP_WORDS[i]}; break ;;
    esac
  done

  if [ -z "$command" ]; then
    COMPREPLY=($(compgen -W 'encode decode info palette listen screen render --help --version' -- "$cur"))
    return
  fi

  # The value that follows an option.
  case $prev in
    -m|--mode) COMPREPLY=($(compgen -W 'auto 0 1 2 4 5 6 7' -- "$cur")); return ;;
    -c|--channel) COMPREPLY=($(compgen -W 'R G B' -- "$cur")); return ;;
    -f|--format) COMPREPLY=($(compgen -W 'png bmp' -- "$cur")); return ;;
    -t|--target) COMPREPLY=($(compgen -W 'mono colour2 planar packed' -- "$cur")); return ;;
    -d|--output-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
    -o|--output|--ready-file|--palette|--palette-out|--tileset|--why) COMPREPLY=($(compgen -f -- "$cur")); return ;;
    -p|--port|-n|--count|--tile-base|--palette-base|--palettes|--backdrop|-w|--width|-H|--height) return ;;
  esac

  local options files
  case $command in
    encode) options='-m --mode -c --channel -C --c-source --palette --palette-out -o --output
              -d --output-dir -q --quiet -v --verbose'
            files='@(png|PNG|bmp|BMP)' ;;
    decode) options='-f --format -o --output -d --output-dir -q --quiet -v --verbose --force'
            files='@(fr|FR)' ;;
    info) options='-q --quiet'; files='@(fr|FR)' ;;
    palette) options='-o --output --name -q --quiet -v --verbose'; files='@(fr|FR)' ;;
    listen) options='-p --port -r --raw -n --count --ready-file'; files='' ;;
    screen) options='-t --target -o --output -d --output-dir -C --c-source --far --name --no-flip
              --no-dedupe --tile-base --palette-base --palettes --screens --backdrop --tileset
              --why -q --quiet -v --verbose'
            files='@(png|PNG|bmp|BMP)' ;;
    render) options='-t --target -w --width -H --height --tile-base --palette-base --screens
              --transparent --indexed -o --output --force -q --quiet -v --verbose'
            files='@(tiles|map|pal|fr|FR)' ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
  elif [ -n "$files" ]; then
    local IFS=$'\n'
    COMPREPLY=($(compgen -f -X "!*.$files" -- "$cur") $(compgen -d -- "$cur"))
  fi
}
complete -F _frconv -o filenames frconv

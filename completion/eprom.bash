# bash completion for eprom: the commands, their options, the part types each command takes and
# the options' values. Works with the bash-completion package and without it.

_eprom_files() {
  if declare -F _filedir >/dev/null; then
    _filedir "$@"
  elif [[ ${1-} == -d ]]; then
    COMPREPLY=($(compgen -d -- "$cur"))
  else
    COMPREPLY=($(compgen -f -- "$cur"))
  fi
}

_eprom() {
  local cur prev words cword split=false
  if declare -F _init_completion >/dev/null; then
    _init_completion -s || return
  else
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD - 1]}
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    if [[ $cur == --*=* ]]; then # --format=i: complete the value
      prev=${cur%%=*}
      cur=${cur#*=}
      split=true
    fi
  fi

  local commands="read program verify blank list checksum convert report identify compare types help"
  local socket_types="2764 2764A 27128 27128A 27256 27256A 27512"
  local card_options="--card --chip --socket --fixture --trace --log --map --station --realtime --help"
  local job_options="-t --type -q --quiet --json --progress"
  local layout_options="--split --swap --copies"

  # The command is the first word that is neither an option nor an option's value.
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      -t | --type | --format | --algorithm | --card | --chip | --start | --length | --end | \
        --offset | --keys | --screen | --trace | --socket | --fixture | --printer | --log | \
        --map | --chart | --count | --serial | --serial-file | --progress | --split | --reads | \
        --into | --station | --dat)
        ((i++)) ;;
      -*) ;;
      *) command=${words[i]}; break ;;
    esac
  done

  case $prev in
    -t | --type)
      if [[ $command == program ]]; then
        COMPREPLY=($(compgen -W "$socket_types MC68701" -- "$cur"))
      else
        COMPREPLY=($(compgen -W "$socket_types" -- "$cur"))
      fi
      return ;;
    --format)
      COMPREPLY=($(compgen -W "raw ihex srec s19 s28 s37 bin binary hex intel motorola" -- "$cur"))
      return ;;
    --algorithm)
      COMPREPLY=($(compgen -W "intelligent standard" -- "$cur"))
      return ;;
    --progress)
      COMPREPLY=($(compgen -W "bar json none" -- "$cur"))
      return ;;
    --card)
      COMPREPLY=($(compgen -W "sim ports devport devport=/dev/port" -- "$cur"))
      return ;;
    --chip)
      COMPREPLY=($(compgen -W "$socket_types" -- "$cur"))
      return ;;
    --split)
      COMPREPLY=($(compgen -W "2:0 2:1" -- "$cur"))
      return ;;
    --start | --length | --end | --offset | --count | --serial | --reads | --station)
      return ;;
    --keys | --screen | --trace | --socket | --fixture | --printer | --log | --chart | --serial-file | \
      --into | --dat)
      _eprom_files
      return ;;
    --map)
      _eprom_files -d
      return ;;
  esac
  $split && return

  local options
  case $command in
    read) options="$job_options --start --length --end --format --offset --reads --vote --split --swap --into --dat $card_options" ;;
    program) options="$job_options --start --algorithm --format --offset --truncate --all --no-verify --count --repeat --serial --serial-file $layout_options $card_options" ;;
    verify) options="$job_options --start --length --end --format --offset --truncate $layout_options $card_options" ;;
    blank) options="$job_options --start --length --end $card_options" ;;
    list) options="$job_options --start --length --end --printer $card_options" ;;
    checksum) options="-t --type -q --quiet --json --progress --trace --log --map --station --format --offset --truncate $layout_options --help" ;;
    convert) options="--format --offset --truncate -q --quiet --help" ;;
    report) options="--chart --json --help" ;;
    identify) options="--dat --format --offset -q --quiet --help" ;;
    compare) options="--format --offset -q --quiet --help" ;;
    types) options="--help" ;;
    help) options="--io" ;;
    *) options="--keys --screen --printer $card_options --version" ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace 2>/dev/null
  elif [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$commands" -- "$cur"))
  else
    case $command in
      read | program | verify | checksum | convert | report | identify | compare) _eprom_files ;;
      help)
        [[ $cword -eq $((i + 1)) ]] &&
          COMPREPLY=($(compgen -W "read program verify blank list checksum convert report identify compare types" -- "$cur")) ;;
    esac
  fi
} && complete -F _eprom eprom

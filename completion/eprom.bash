# bash completion for eprom: the commands, their options and the options' values.

_eprom() {
  local cur prev words cword
  _init_completion -s || return

  local commands="read program verify blank list checksum"
  local card_options="--card --chip --socket --fixture --trace --realtime --printer --help --version"
  local job_options="-t --type -q --quiet --json"

  case $prev in
    -t | --type)
      COMPREPLY=($(compgen -W "2764 2764A 27128 27128A 27256 27256A 27512 MC68701" -- "$cur"))
      return ;;
    --format)
      COMPREPLY=($(compgen -W "raw ihex srec" -- "$cur"))
      return ;;
    --algorithm)
      COMPREPLY=($(compgen -W "intelligent standard" -- "$cur"))
      return ;;
    --card)
      COMPREPLY=($(compgen -W "sim ports devport devport=/dev/port" -- "$cur"))
      return ;;
    --chip)
      COMPREPLY=($(compgen -W "2764 2764A 27128 27128A 27256 27256A 27512" -- "$cur"))
      return ;;
    --start | --offset)
      return ;;
    --keys | --screen | --trace | --socket | --fixture | --printer | --log)
      _filedir
      return ;;
    --map)
      _filedir -d
      return ;;
  esac
  $split && return

  # The command is the first word that is neither an option nor an option's value.
  local command="" i
  for ((i = 1; i < cword; i++)); do
    case ${words[i]} in
      -t | --type | --format | --algorithm | --card | --chip | --start | --offset | --keys | \
        --screen | --trace | --socket | --fixture | --printer | --log | --map)
        ((i++)) ;;
      -*) ;;
      *) command=${words[i]}; break ;;
    esac
  done

  local options
  case $command in
    read) options="$job_options --format --offset $card_options" ;;
    program) options="$job_options --start --algorithm --format --offset --truncate --all --no-verify $card_options" ;;
    verify) options="$job_options --start --format --offset --truncate $card_options" ;;
    blank | list) options="$job_options $card_options" ;;
    checksum) options="-q --quiet --json --format --offset --truncate" ;;
    *) options="--keys --screen $card_options" ;;
  esac

  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
  elif [[ -z $command ]]; then
    COMPREPLY=($(compgen -W "$commands" -- "$cur"))
  else
    case $command in
      read | program | verify | checksum) _filedir ;;
    esac
  fi
} && complete -F _eprom eprom

# fish completion for vlx880gw-update. The options are read from the program's own --help, as
# bash's completion reads them, so the list follows the program; their values are completed
# here, after the option they belong to.

# The options in the --help of the command being completed.
function __vlx880gw_update_options
    set -l program (commandline -opc)[1]
    $program --help 2>/dev/null | string match -rag -- '(?:^|[ ,])(--?[A-Za-z][A-Za-z-]*)' | sort -u
end

# Whether the word before the one completed is one of the arguments.
function __vlx880gw_update_after
    contains -- (commandline -opc)[-1] $argv
end

complete -c vlx880gw-update -f
complete -c vlx880gw-update -n 'not __vlx880gw_update_after --dir --port --history-url --trace --history-db --html --pdf --serial --since --report' \
    -a '(__vlx880gw_update_options)'
complete -c vlx880gw-update -n '__vlx880gw_update_after --dir' -a '(__fish_complete_directories)'
complete -c vlx880gw-update -n '__vlx880gw_update_after --port' -a '(__fish_complete_path /dev/tty)'
complete -c vlx880gw-update -n '__vlx880gw_update_after --history-url' -a 'postgresql://'
complete -c vlx880gw-update -n '__vlx880gw_update_after --trace --history-db' -F
complete -c vlx880gw-update -n '__vlx880gw_update_after --html' -a '(__fish_complete_suffix .html)'
complete -c vlx880gw-update -n '__vlx880gw_update_after --pdf' -a '(__fish_complete_suffix .pdf)'

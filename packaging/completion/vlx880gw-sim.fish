# fish completion for vlx880gw-sim. The options are read from the program's own --help, as
# bash's completion reads them, so the list follows the program; their values are completed
# here, after the option they belong to.

# The options in the --help of the command being completed.
function __vlx880gw_sim_options
    set -l program (commandline -opc)[1]
    $program --help 2>/dev/null | string match -rag -- '(?:^|[ ,])(--?[A-Za-z][A-Za-z-]*)' | sort -u
end

# Whether the word before the one completed is one of the arguments.
function __vlx880gw_sim_after
    contains -- (commandline -opc)[-1] $argv
end

# --make-sample DIR [REGION [FIRST END]]: after the folder comes its region.
function __vlx880gw_sim_sample_region
    set -l words (commandline -opc)
    test (count $words) -ge 2; and test "$words[-2]" = --make-sample
end

set -l __vlx880gw_sim_values --make-sample --region --line-speed --flash --transcript --state --link --fault \
    --serial --boot-flag --boot-flag-status --flash-write-ms --sessions --units
complete -c vlx880gw-sim -f
complete -c vlx880gw-sim -n "not __vlx880gw_sim_after $__vlx880gw_sim_values; and not __vlx880gw_sim_sample_region" \
    -a '(__vlx880gw_sim_options)'
complete -c vlx880gw-sim -n '__vlx880gw_sim_after --make-sample' -a '(__fish_complete_directories)'
complete -c vlx880gw-sim -n '__vlx880gw_sim_after --region; or __vlx880gw_sim_sample_region' -a 'US EU JP'
complete -c vlx880gw-sim -n '__vlx880gw_sim_after --line-speed' -a 'on off'
complete -c vlx880gw-sim -n '__vlx880gw_sim_after --flash --transcript --state --link' -F
# The commands a fault can select; the full syntax is in --help.
complete -c vlx880gw-sim -n '__vlx880gw_sim_after --fault' -a 'serial update-mode pass-through closing test-mode flash-write flash-end boot-flag write verify boot-swap exchange= session= cmd= block= times= unit='

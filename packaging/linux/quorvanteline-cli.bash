# bash completion for quorvanteline-cli                            -*- shell-script -*-
# Commands, the options each command takes, .qv and .qvo files (and the folders on the
# way to them) for merge and verify, .par2 files too for repair, any file for split, and
# folders for -C. A split with -r R writes recovery data (NAME_parts.par2 and R volumes)
# that rebuilds any R lost or damaged files, with 'par2 repair NAME_parts.par2' too; merge
# and verify use it, so a merge heals the set, and repair rebuilds the files in place.

_quorvanteline_cli_options()
{
    case $1 in
        split) echo "-n --parts= -s --size= -r --recovery= -C --directory= -q --quiet -h --help -V --version" ;;
        merge) echo "-C --directory= -q --quiet -h --help -V --version" ;;
        verify | repair) echo "-q --quiet -h --help -V --version" ;;
        *) echo "-n --parts= -s --size= -r --recovery= -C --directory= -q --quiet -h --help -V --version" ;;
    esac
}

_quorvanteline_cli()
{
    local cur prev words cword split
    _init_completion -s || return

    case $prev in
        -C | --directory)
            _filedir -d
            return
            ;;
        -n | --parts | -s | --size)
            return
            ;;
        -r | --recovery)
            # Recovery slices, one per lost file to rebuild: the common counts.
            COMPREPLY=($(compgen -W "1 2 3 4 5 10" -- "$cur"))
            return
            ;;
    esac
    $split && return

    # The command: the first word that is neither an option nor an option's value.
    local command="" i options_end=""
    for ((i = 1; i < cword; i++)); do
        if [[ $options_end ]]; then
            [[ $command ]] || command=${words[i]}
            continue
        fi
        case ${words[i]} in
            --) options_end=1 ;;
            -C | --directory | -n | --parts | -s | --size | -r | --recovery) ((i++)) ;;
            -*) ;;
            *) [[ $command ]] || command=${words[i]} ;;
        esac
    done

    if [[ $cur == -* && ! $options_end ]]; then
        COMPREPLY=($(compgen -W "$(_quorvanteline_cli_options "$command")" -- "$cur"))
        [[ ${COMPREPLY-} == *= ]] && compopt -o nospace 2>/dev/null
        return
    fi
    case $command in
        "") COMPREPLY=($(compgen -W "split merge verify repair" -- "$cur")) ;;
        split) _filedir ;;
        merge | verify) _filedir '@(qv|qvo)' ;;
        repair) _filedir '@(qv|qvo|par2|PAR2)' ;;
    esac
} &&
    complete -F _quorvanteline_cli quorvanteline-cli

# ex: filetype=sh

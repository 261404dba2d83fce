#!/usr/bin/env bash
# Drives the bash completion of quorvanteline-cli as bash does: COMP_WORDS, COMP_CWORD,
# COMP_LINE and COMP_POINT set for the line typed so far, then the completion function,
# whose COMPREPLY is compared with what it must offer.
# Usage: completion_test.sh COMPLETION_SCRIPT [BASH_COMPLETION]
script=$(realpath "$1")
library=${2:-/usr/share/bash-completion/bash_completion}
source "$(dirname "${BASH_SOURCE[0]}")/test_preamble.sh"
mkdir sub out.qv.d && touch a.qv b.qvo c.txt e_parts.par2 sub/d.qv

# shellcheck source=/dev/null
source "$library"
# shellcheck source=/dev/null
source "$script"

# offers LINE EXPECTED: completes LINE (the cursor at its end; a trailing space starts a
# new, empty word) and compares the sorted offers with EXPECTED.
offers() {
    local line=$1 expected=$2
    read -r -a COMP_WORDS <<<"$line"
    [[ $line == *" " ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    COMPREPLY=()
    _quorvanteline_cli quorvanteline-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ')
    got=${got% }
    if [ "$got" = "$expected" ]; then
        pass
    else
        echo "FAIL: '$line': offered '$got', expected '$expected'"
        failed=$((failed + 1))
    fi
}

offers "quorvanteline-cli " "merge repair split verify"
offers "quorvanteline-cli me" "merge"
offers "quorvanteline-cli -q " "merge repair split verify"
offers "quorvanteline-cli merge " "a.qv b.qvo out.qv.d sub"
offers "quorvanteline-cli verify -q " "a.qv b.qvo out.qv.d sub"
offers "quorvanteline-cli merge sub/" "sub/d.qv"
offers "quorvanteline-cli split " "a.qv b.qvo c.txt e_parts.par2 out.qv.d sub"
offers "quorvanteline-cli split -n 3 " "a.qv b.qvo c.txt e_parts.par2 out.qv.d sub"
offers "quorvanteline-cli split -C " "out.qv.d sub"
offers "quorvanteline-cli merge a.qv --directory " "out.qv.d sub"
offers "quorvanteline-cli split --directory=s" "sub"
offers "quorvanteline-cli split -n " ""
offers "quorvanteline-cli split --" "--directory= --help --parts= --quiet --recovery= --size= --version"
offers "quorvanteline-cli split -r " "1 10 2 3 4 5"
offers "quorvanteline-cli merge --" "--directory= --help --quiet --version"
offers "quorvanteline-cli verify -" "--help --quiet --version -V -h -q"
offers "quorvanteline-cli merge -- " "a.qv b.qvo out.qv.d sub"
offers "quorvanteline-cli repair " "a.qv b.qvo e_parts.par2 out.qv.d sub"
offers "quorvanteline-cli repair -" "--help --quiet --version -V -h -q"

finish completion_test

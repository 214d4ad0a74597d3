# bash completion for runvex and vexasm.
#
# The options come from the program's own --help, so an option added to the
# program completes without a change here. A value written in lower case in
# the help (--frontend=headless, --mirror=off) is offered as it stands; FILE
# and DIR placeholders complete file and folder names.

# Fills _vex_options (every option name) and _vex_values[NAME] (the value
# placeholders or words the help shows for an option that takes a value).
_vex_read_help() {
    local line short name value
    _vex_options=()
    declare -gA _vex_values=()
    local entry='^  (-[A-Za-z], )?(--[a-z][a-z0-9-]*)([= ][^ ]+)?'
    while IFS= read -r line; do
        [[ $line =~ $entry ]] || continue
        short=${BASH_REMATCH[1]%, }
        name=${BASH_REMATCH[2]}
        value=${BASH_REMATCH[3]:1}
        [[ -n $short ]] && _vex_options+=("$short")
        [[ " ${_vex_options[*]} " == *" $name "* ]] || _vex_options+=("$name")
        if [[ -n $value ]]; then
            _vex_values[$name]+="$value "
            [[ -n $short ]] && _vex_values[$short]+="$value "
        fi
    done < <("$1" --help 2>/dev/null)
}

# Adds the completions of option $1's value, the word typed so far being $2.
_vex_complete_value() {
    local hint typed=$2 words=()
    for hint in ${_vex_values[$1]}; do
        case $hint in
        X:DIR)
            [[ $typed == [A-Za-z]:* ]] &&
                mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -P "${typed:0:2}" -d -- "${typed:2}") ;;
        *DIR*) mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -d -- "$typed") ;;
        *FILE* | *SCRIPT*) mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -- "$typed") ;;
        *[A-Z]*) ;;  # a number or free text: nothing to offer
        *) words+=("$hint") ;;
        esac
    done
    if [[ ${#words[@]} -gt 0 ]]; then
        mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -W "${words[*]}" -- "$typed")
    fi
}

_vex_complete() {
    local program=${COMP_WORDS[0]} cur=${COMP_WORDS[COMP_CWORD]}
    local previous=${COMP_WORDS[COMP_CWORD - 1]} i word
    COMPREPLY=()
    _vex_read_help "$program"

    # bash splits --name=value at the "=": the value of the option before it.
    if [[ $cur == = ]]; then
        _vex_complete_value "$previous" ""
        return 0
    fi
    if [[ $previous == = && $COMP_CWORD -ge 3 ]]; then
        _vex_complete_value "${COMP_WORDS[COMP_CWORD - 2]}" "$cur"
        return 0
    fi

    # Past the application file, runvex's words are the program's own; "--"
    # ends the options of both.
    local operands=0 options_ended=0
    for ((i = 1; i < COMP_CWORD; ++i)); do
        word=${COMP_WORDS[i]}
        if ((options_ended)) || [[ $word != -* ]]; then
            operands=$((operands + 1))
        elif [[ $word == -- ]]; then
            options_ended=1
        elif [[ ${COMP_WORDS[i + 1]} == = ]]; then
            i=$((i + 2))  # --name = value
        elif [[ -n ${_vex_values[$word]} ]]; then
            i=$((i + 1))  # --name value
        fi
    done
    if ((options_ended)) || [[ ${program##*/} == runvex && $operands -gt 0 ]]; then
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return 0
    fi

    if [[ $previous == -?* && -n ${_vex_values[$previous]} ]]; then
        _vex_complete_value "$previous" "$cur"
        return 0
    fi
    if [[ $cur == -* ]]; then
        local name
        for name in "${_vex_options[@]}"; do
            [[ $name == "$cur"* ]] || continue
            if [[ $name == --* && -n ${_vex_values[$name]} ]]; then
                COMPREPLY+=("$name=")
            else
                COMPREPLY+=("$name")
            fi
        done
        [[ ${COMPREPLY[*]} == *= ]] && compopt -o nospace 2>/dev/null
        return 0
    fi
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    return 0
}

complete -o filenames -F _vex_complete runvex vexasm

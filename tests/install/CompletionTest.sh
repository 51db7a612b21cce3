#!/usr/bin/env bash
# norvane-cli's bash completion, sourced into bash as bash-completion does:
# what it offers for a table of command lines, and that it offers every
# command and every option that the tool's own --help lists, so a new option
# cannot be left out of it unnoticed.
#   CompletionTest.sh COMPLETION_FILE NORVANE_CLI
set -euo pipefail

completion=$1 cli=$2
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# shellcheck source=/dev/null
source "$completion"
complete -p norvane-cli | grep -q -- '-F _norvane_cli' || fail "norvane-cli has no completion function"

# What bash offers when the cursor is at the end of the words given, the last
# one being the word under completion; one a line, sorted.
offered() {
  COMP_WORDS=(norvane-cli "$@")
  COMP_CWORD=$#
  COMPREPLY=()
  _norvane_cli
  [ ${#COMPREPLY[@]} -eq 0 ] || printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort
}

sorted() { printf '%s\n' "$@" | LC_ALL=C sort; }

commands="scan set-ip dhcp auto-ip reboot factory set-mac update apply inventory history audit diff watch"
common="--interface --timeout --format --search-port --reply-port --progress-port --inventory --no-inventory --audit --no-audit --verbose --quiet --help --version"
choosing="--all --ip --from --dry-run"
update="--file --parallel --canary --max-failures --retry --force --expect-version --reinstall --return-timeout --write-limit --report $choosing"

# name | words after "norvane-cli" ('' is the empty word under the cursor) | expected offers
cases=(
  "the commands|''|$commands"
  "commands by prefix|s|scan set-ip set-mac"
  "diff's options|diff --|--since --baseline $common"
  "audit's check of its chain|audit ''|verify"
  "audit's options|audit --|--since --mac $common"
  "watch's options|watch --|--every --seconds --gone-after --events --metrics $common"
  "apply's options after its plan|apply plan.csv --|--force --dry-run --parallel --report $common"
  "the common options|--|$common"
  "update's options and the common ones|update --|$update $common"
  "update's options after its cameras|--timeout 30 update 02:4E:56:00:00:01 --|$update $common"
  "options by prefix after update|update --f|--file --force --format --from"
  "scan's options|scan --e|--expect"
  "scan's --wide|scan --w|--wide"
  "set-ip's own options|set-ip --d|--dns1 --dns2 --dry-run"
  "set-mac's options after its camera|set-mac 02:4E:56:00:00:01 --|--new --admin --force --all-clones --dry-run $common"
  "the confirmations of reboot|reboot 02:4E:56:00:00:01 --|--yes --all-clones $choosing $common"
  "set-ip chooses by --current-ip|set-ip --cu|--current-ip"
  "the states of dhcp|dhcp ''|on off"
  "no state after the state|auto-ip on ''|"
  "the formats|--format ''|table json csv"
  "the formats after =|--format = j|json"
  "no command after a value-taking option|--timeout ''|"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name words expected <<<"$entry"
  eval "set -- $words"
  # shellcheck disable=SC2086
  want=$( [ -z "$expected" ] || sorted $expected)
  got=$(offered "$@")
  [ "$got" = "$want" ] || fail "$name: 'norvane-cli $words' offers [$(echo $got)], expected [$(echo $want)]"
done

# Every command and option the tool lists is offered.
help_options() {  # the long options in a --help text
  sed -nE 's/^ +(-[a-zA-Z],)?(--[a-z0-9-]+).*/\2/p'
}
help_commands() {  # the commands in the tool's --help text
  sed -n '/^Subcommands:/,$p' | sed -nE 's/^  ([a-z][a-z-]+) .*/\1/p'
}
listed=$("$cli" --help | help_commands | LC_ALL=C sort)
[ -n "$listed" ] || fail "no commands found in norvane-cli --help"
[ "$listed" = "$(offered '')" ] || fail "norvane-cli --help lists [$(echo $listed)], the completion [$(echo $(offered ''))]"
for option in $("$cli" --help | help_options); do
  offered "$option" | grep -qx -- "$option" || fail "the common option $option is not offered"
done
for command in $listed; do
  options=$("$cli" "$command" --help | help_options)
  [ -n "$options" ] || fail "no options found in norvane-cli $command --help"
  for option in $options; do
    offered "$command" "$option" | grep -qx -- "$option" || fail "$command's option $option is not offered"
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "The completion offers every command and option."

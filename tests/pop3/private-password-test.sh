#!/usr/bin/env bash
# Run inside tests/fixtures/with-dovecot.sh: the mailbox's password is in a file that
# only the user of Dovecot's auth process reads (0600 in a 0700 folder of that user),
# no file that others may read holds it, and the login with it still works.
set -uo pipefail
failed=0
fail() {
    echo "FAIL: $*" >&2
    failed=1
}

file=${MOBRIK_DOVECOT_PASSWD_FILE:?run inside with-dovecot.sh}
folder=$(dirname "$file")
instance=$(dirname "$MOBRIK_DOVECOT_LOG")
if [ "$(id -u)" = 0 ]; then owner=nobody; else owner=$(id -un); fi

[ "$(stat -c %a "$file")" = 600 ] || fail "the password file is $(stat -c %a "$file"), not 600"
[ "$(stat -c %a "$folder")" = 700 ] || fail "its folder is $(stat -c %a "$folder"), not 700"
for path in "$file" "$folder"; do
    [ "$(stat -c %U "$path")" = "$owner" ] || fail "$path belongs to $(stat -c %U "$path"), not $owner"
done

# Every file that a user other than the owner could read, by its mode bits.
while IFS= read -r -d '' readable; do
    if grep -qF -- "$MOBRIK_DOVECOT_PASSWORD" "$readable" 2>/dev/null; then
        fail "$readable holds the password and others may read it"
    fi
done < <(find "$instance" -type f -perm -o=r -print0)

# As root, another unprivileged user tries for real.
if [ "$(id -u)" = 0 ] && id daemon >/dev/null 2>&1; then
    if runuser -u daemon -- cat "$file" >/dev/null 2>&1; then
        fail "the user daemon read the password file"
    fi
fi

# The auth process still reads it: the login succeeds.
exec 3<>"/dev/tcp/$MOBRIK_DOVECOT_HOST/$MOBRIK_DOVECOT_PORT" || fail "no connection"
answer() {
    local line
    IFS= read -r -t 5 line <&3 || line="(none)"
    printf '%s' "${line%$'\r'}"
}
greeting=$(answer)
printf 'USER %s\r\n' "$MOBRIK_DOVECOT_USER" >&3
user_reply=$(answer)
printf 'PASS %s\r\n' "$MOBRIK_DOVECOT_PASSWORD" >&3
pass_reply=$(answer)
printf 'QUIT\r\n' >&3
exec 3<&- 3>&-
for reply in "$greeting" "$user_reply" "$pass_reply"; do
    [[ "$reply" == "+OK"* ]] || fail "the login was answered: $reply"
done

[ "$failed" = 0 ] && echo "PASS"
exit "$failed"

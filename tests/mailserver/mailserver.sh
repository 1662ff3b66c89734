#!/usr/bin/env bash
# Test mail servers on loopback: Postfix takes mail by SMTP and delivers it into
# Maildirs, Dovecot serves the same Maildirs by POP3 (USER and PASS). Both run
# from a config and state folder of our own; /etc is never touched.
#
# Besides the plain ports (SMTP without TLS or login, POP3 with STLS offered)
# there are TLS ports, with a throw-away certificate authority made at install
# (or start) time in the state folder; clients trust it through SSL_CERT_FILE:
#   submission   STARTTLS and AUTH required (Postfix asks Dovecot's auth service)
#   smtps        TLS from the first byte, AUTH offered
#   pop3s        TLS from the first byte
#   imap         IMAP, STARTTLS offered (the plain port)
#   imaps        IMAP with TLS from the first byte
#   untrusted    SMTP with TLS from the first byte and a certificate that the
#                authority did not sign
# The server certificate names localhost, mail.DOMAIN and 127.0.0.1, not ::1.
#
# One mailbox (oauth_users) has no password anyone knows: it signs in with
# OAuth 2.0 only (SASL OAUTHBEARER or XOAUTH2, on the TLS ports). Its tokens
# come from the tests' own authorization server (oauth_server.py, plain http
# on 127.0.0.1:VIMLO_OAUTH_PORT), which signs them HS256 with a key made at
# start; Dovecot checks them with the same key, and Postfix asks Dovecot.
#
#   mailserver.sh install   install the Debian packages (quick when present) and
#                           make the certificates
#   mailserver.sh start     write the config, start both servers, empty mailboxes
#   mailserver.sh reset     empty every mailbox and the Postfix queue
#   mailserver.sh stop      stop both servers
#   mailserver.sh status    exit 0 when both servers answer
#   mailserver.sh info      print the settings as KEY=VALUE lines
#
# Environment (defaults in brackets): VIMLO_SMTP_PORT [25], VIMLO_POP3_PORT [110],
# VIMLO_SUBMISSION_PORT [587], VIMLO_SMTPS_PORT [465], VIMLO_POP3S_PORT [995],
# VIMLO_UNTRUSTED_PORT [4465], VIMLO_IMAP_PORT [143], VIMLO_IMAPS_PORT [993],
# VIMLO_OAUTH_PORT [8480, or the SMTP port + 60 for other ports],
# VIMLO_MAIL_DOMAIN [vimlo.test],
# VIMLO_MAIL_STATE [/tmp/vimlo-mailserver, or /tmp/vimlo-mailserver-SMTP-POP3
# for other ports, so a second instance can run beside the first].
set -euo pipefail

smtp_port=${VIMLO_SMTP_PORT:-25}
pop3_port=${VIMLO_POP3_PORT:-110}
submission_port=${VIMLO_SUBMISSION_PORT:-587}
smtps_port=${VIMLO_SMTPS_PORT:-465}
pop3s_port=${VIMLO_POP3S_PORT:-995}
untrusted_port=${VIMLO_UNTRUSTED_PORT:-4465}
imap_port=${VIMLO_IMAP_PORT:-143}
imaps_port=${VIMLO_IMAPS_PORT:-993}
domain=${VIMLO_MAIL_DOMAIN:-vimlo.test}
if [ "$smtp_port" = 25 ] && [ "$pop3_port" = 110 ]; then
    default_state=/tmp/vimlo-mailserver
    default_oauth_port=8480
else
    default_state=/tmp/vimlo-mailserver-$smtp_port-$pop3_port
    default_oauth_port=$((smtp_port + 60))
fi
oauth_port=${VIMLO_OAUTH_PORT:-$default_oauth_port}
state=${VIMLO_MAIL_STATE:-$default_state}
mail_uid=5000

# Mailboxes: login and password. The password file and the Postfix map are
# written from this list.
users=(anna:anna-pass bjorn:bjorn-pass carl:carl-pass)
# Mailboxes that sign in with OAuth only; the password file gives them a
# random password made at each start, which nobody is told.
oauth_users=(olga)
# The client id the authorization server's tokens name (azp).
oauth_client=vimlo-test-client

pfconf=$state/postfix
pfqueue=$state/postfix-queue
pfdata=$state/postfix-data
dvconf=$state/dovecot.conf
dvrun=$state/dovecot-run
mailbase=$state/mail
log=$state/server.log
tls=$state/tls
oauth_keys=$state/oauth-keys
oauth_key=$state/oauth-signing.key
oauth_pid=$state/oauth-server.pid
oauth_script=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/oauth_server.py

packages=(postfix dovecot-core dovecot-pop3d dovecot-imapd openssl python3)

die() { echo "mailserver.sh: $*" >&2; exit 1; }
need_root() { [ "$(id -u)" -eq 0 ] || die "must run as root"; }

installed() {
    local p
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || return 1
    done
}

# The authority, a server certificate it signed, and one it did not. Kept
# while they are valid for a day more; made again otherwise.
make_certificates() {
    if [ -f "$tls/ca.pem" ] && [ -f "$tls/untrusted.pem" ] &&
        openssl x509 -checkend 86400 -noout -in "$tls/server.pem" >/dev/null 2>&1; then
        return 0
    fi
    mkdir -p "$state" "$tls"
    chmod 755 "$state" "$tls"
    local ec=(-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 30)
    openssl req -x509 "${ec[@]}" -keyout "$tls/ca.key" -out "$tls/ca.pem" \
        -subj "/CN=Vimlo throw-away test authority" \
        -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
        >/dev/null 2>&1 || die "openssl could not make the authority"
    openssl req "${ec[@]}" -keyout "$tls/server.key" -out "$tls/server.csr" -subj "/CN=mail.$domain" \
        >/dev/null 2>&1 || die "openssl could not make the server key"
    printf 'subjectAltName=DNS:localhost,DNS:mail.%s,IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' \
        "$domain" >"$tls/server.ext"
    openssl x509 -req -in "$tls/server.csr" -CA "$tls/ca.pem" -CAkey "$tls/ca.key" -CAcreateserial \
        -days 30 -extfile "$tls/server.ext" -out "$tls/server.pem" >/dev/null 2>&1 ||
        die "openssl could not sign the server certificate"
    openssl req -x509 "${ec[@]}" -keyout "$tls/untrusted.key" -out "$tls/untrusted.pem" -subj "/CN=localhost" \
        -addext "subjectAltName=DNS:localhost,DNS:mail.$domain,IP:127.0.0.1" \
        >/dev/null 2>&1 || die "openssl could not make the untrusted certificate"
    chmod 600 "$tls"/*.key
}

do_install() {
    need_root
    if installed; then
        make_certificates
        return 0
    fi
    echo "Installing ${packages[*]}"
    echo "postfix postfix/main_mailer_type select No configuration" | debconf-set-selections
    # Keep the packages from starting their own instances: policy-rc.d exit 101
    # means "not allowed". Remove ours afterwards, keep one that was there.
    local policy=/usr/sbin/policy-rc.d own_policy=0
    if [ ! -e "$policy" ]; then
        printf '#!/bin/sh\nexit 101\n' >"$policy"
        chmod 755 "$policy"
        own_policy=1
    fi
    local rc=0
    apt-get update -qq || rc=$?
    if [ $rc -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
            "${packages[@]}" >/dev/null || rc=$?
    fi
    [ $own_policy -eq 1 ] && rm -f "$policy"
    [ $rc -eq 0 ] || die "apt-get failed"
    # A package that started anyway is stopped; our instance must own the ports.
    local pidfile
    for pidfile in /var/spool/postfix/pid/master.pid /run/dovecot/master.pid; do
        # shellcheck disable=SC2046 # Postfix pads the number with spaces
        [ -f "$pidfile" ] && kill $(cat "$pidfile") 2>/dev/null || true
    done
    make_certificates
}

ipv6_ok() { [ -e /proc/net/if_inet6 ] && grep -q ' lo$' /proc/net/if_inet6; }

write_config() {
    mkdir -p "$state" "$pfconf" "$pfqueue" "$pfdata" "$dvrun" "$mailbase"
    chmod 755 "$state" "$mailbase"
    chown postfix "$pfdata"
    chmod 700 "$pfdata"
    local inet_protocols=ipv4 listen=127.0.0.1
    if ipv6_ok; then
        inet_protocols=all
        listen="127.0.0.1, ::1"
    fi

    cat >"$pfconf/main.cf" <<CONF
compatibility_level = 3.6
queue_directory = $pfqueue
data_directory = $pfdata
meta_directory = /etc/postfix
mail_owner = postfix
setgid_group = postdrop
myhostname = mail.$domain
mydomain = $domain
myorigin = \$mydomain
mydestination =
inet_interfaces = loopback-only
inet_protocols = $inet_protocols
mynetworks = 127.0.0.0/8 [::1]/128
smtpd_banner = \$myhostname ESMTP \$mail_name
smtpd_peername_lookup = no
smtpd_relay_restrictions = reject_unauth_destination
alias_maps =
alias_database =
local_recipient_maps =
biff = no
append_dot_mydomain = no
smtputf8_enable = no
virtual_mailbox_domains = $domain
virtual_mailbox_base = $mailbase
virtual_mailbox_maps = texthash:$pfconf/vmailbox
virtual_uid_maps = static:$mail_uid
virtual_gid_maps = static:$mail_uid
virtual_minimum_uid = $mail_uid
default_transport = error:mail leaves no test machine
relay_transport = error:mail leaves no test machine
maillog_file = $state/postfix.log
maillog_file_prefixes = $state
# TLS and login only on the ports that ask for them in master.cf.
smtpd_tls_cert_file = $tls/server.pem
smtpd_tls_key_file = $tls/server.key
smtpd_tls_security_level = none
smtpd_tls_protocols = >=TLSv1.2
smtpd_tls_mandatory_protocols = >=TLSv1.2
smtpd_sasl_type = dovecot
smtpd_sasl_path = $dvrun/auth-client
smtpd_sasl_auth_enable = no
CONF

    # Every service runs without chroot: in a chroot the delivery agents
    # cannot reach our state folder and mail is silently deferred.
    cat >"$pfconf/master.cf" <<CONF
$smtp_port inet  n       -       n       -       -       smtpd
$submission_port inet n     -       n       -       -       smtpd
  -o smtpd_tls_security_level=encrypt
  -o smtpd_tls_auth_only=yes
  -o smtpd_sasl_auth_enable=yes
  -o smtpd_client_restrictions=permit_sasl_authenticated,reject
$smtps_port inet n          -       n       -       -       smtpd
  -o smtpd_tls_wrappermode=yes
  -o smtpd_sasl_auth_enable=yes
$untrusted_port inet n      -       n       -       -       smtpd
  -o smtpd_tls_wrappermode=yes
  -o smtpd_sasl_auth_enable=yes
  -o smtpd_tls_cert_file=$tls/untrusted.pem
  -o smtpd_tls_key_file=$tls/untrusted.key
tlsmgr    unix  -       -       n       1000?   1       tlsmgr
pickup    unix  n       -       n       60      1       pickup
cleanup   unix  n       -       n       -       0       cleanup
qmgr      unix  n       -       n       300     1       qmgr
rewrite   unix  -       -       n       -       -       trivial-rewrite
bounce    unix  -       -       n       -       0       bounce
defer     unix  -       -       n       -       0       bounce
trace     unix  -       -       n       -       0       bounce
verify    unix  -       -       n       -       1       verify
flush     unix  n       -       n       1000?   0       flush
proxymap  unix  -       -       n       -       -       proxymap
proxywrite unix -       -       n       -       1       proxymap
smtp      unix  -       -       n       -       -       smtp
relay     unix  -       -       n       -       -       smtp
showq     unix  n       -       n       -       -       showq
error     unix  -       -       n       -       -       error
retry     unix  -       -       n       -       -       error
discard   unix  -       -       n       -       -       discard
virtual   unix  -       n       n       -       -       virtual
anvil     unix  -       -       n       -       1       anvil
scache    unix  -       -       n       -       1       scache
postlog   unix-dgram n  -       n       -       1       postlogd
CONF

    : >"$pfconf/vmailbox.new"
    : >"$state/passwd.new"
    local entry name pass
    for entry in "${users[@]}"; do
        name=${entry%%:*}
        pass=${entry#*:}
        echo "$name@$domain $domain/$name/" >>"$pfconf/vmailbox.new"
        echo "$name@$domain:{PLAIN}$pass:$mail_uid:$mail_uid::$mailbase/$domain/$name::" >>"$state/passwd.new"
    done
    for name in "${oauth_users[@]}"; do
        pass=$(head -c 24 /dev/urandom | od -An -tx1 | tr -d ' \n')
        echo "$name@$domain $domain/$name/" >>"$pfconf/vmailbox.new"
        echo "$name@$domain:{PLAIN}$pass:$mail_uid:$mail_uid::$mailbase/$domain/$name::" >>"$state/passwd.new"
    done
    mv "$pfconf/vmailbox.new" "$pfconf/vmailbox"
    mv "$state/passwd.new" "$state/passwd"
    chmod 640 "$state/passwd"
    chgrp dovecot "$state/passwd"

    cat >"$dvconf" <<CONF
protocols = pop3 imap
listen = $listen
base_dir = $dvrun
state_dir = $state/dovecot-state
log_path = $state/dovecot.log
ssl = yes
ssl_cert = <$tls/server.pem
ssl_key = <$tls/server.key
ssl_min_protocol = TLSv1.2
disable_plaintext_auth = no
auth_mechanisms = plain login oauthbearer xoauth2
auth_default_realm = $domain
auth_failure_delay = 0
first_valid_uid = $mail_uid
last_valid_uid = $mail_uid
first_valid_gid = $mail_uid
default_login_user = dovenull
default_internal_user = dovecot
mail_location = maildir:$mailbase/%d/%n:INDEX=MEMORY
passdb {
  driver = passwd-file
  args = scheme=PLAIN username_format=%u $state/passwd
}
# Bearer tokens, checked here with the authorization server's key.
passdb {
  driver = oauth2
  mechanisms = oauthbearer xoauth2
  args = $state/dovecot-oauth2.conf.ext
}
userdb {
  driver = passwd-file
  args = username_format=%u $state/passwd
}
# No growing delay for an address after failed logins: the tests try wrong
# passwords on purpose, and the next test logs in from the same address.
service anvil {
  unix_listener anvil-auth-penalty {
    mode = 0
  }
}
service pop3-login {
  inet_listener pop3 {
    port = $pop3_port
  }
  inet_listener pop3s {
    port = $pop3s_port
    ssl = yes
  }
}
service imap-login {
  inet_listener imap {
    port = $imap_port
  }
  inet_listener imaps {
    port = $imaps_port
    ssl = yes
  }
}
# Postfix's smtpd asks here whether a SMTP login is right.
service auth {
  unix_listener auth-client {
    mode = 0660
    user = postfix
    group = postfix
  }
}
CONF
    mkdir -p "$state/dovecot-state"
    cat >"$state/dovecot-oauth2.conf.ext" <<CONF
introspection_mode = local
local_validation_key_dict = fs:posix:prefix=$oauth_keys/
username_attribute = email
CONF
    write_oauth_key
}

# The signing key, base64, in the file the authorization server reads and
# where Dovecot looks for the key of tokens with azp=$oauth_client, alg HS256
# and no key id (its dict key shared/AZP/ALG/KID is read from the folder
# without "shared"). A fresh key at each start.
write_oauth_key() {
    local dir=$oauth_keys/$oauth_client/HS256
    rm -rf "$oauth_keys"
    mkdir -p "$dir"
    head -c 32 /dev/urandom | base64 >"$oauth_key"
    cp "$oauth_key" "$dir/default"
    chmod 755 "$oauth_keys" "$oauth_keys/$oauth_client" "$dir"
    chmod 644 "$dir/default"
    chmod 600 "$oauth_key"
}

oauth_user_list() {
    local name list=""
    for name in "${oauth_users[@]}"; do
        list+="$name@$domain,"
    done
    echo "${list%,}"
}

oauth_running() { [ -f "$oauth_pid" ] && kill -0 "$(cat "$oauth_pid")" 2>/dev/null; }

start_oauth_server() {
    python3 "$oauth_script" --port "$oauth_port" --key-file "$oauth_key" --users "$(oauth_user_list)" \
        --pid-file "$oauth_pid" >>"$state/oauth-server.log" 2>&1 </dev/null &
}

reset_mailboxes() {
    local entry name dir
    for entry in "${users[@]}" "${oauth_users[@]}"; do
        name=${entry%%:*}
        dir=$mailbase/$domain/$name
        rm -rf "$dir"
        mkdir -p "$dir/new" "$dir/cur" "$dir/tmp"
        chown -R "$mail_uid:$mail_uid" "$mailbase/$domain"
        chmod 700 "$dir" "$dir/new" "$dir/cur" "$dir/tmp"
    done
    chmod 755 "$mailbase/$domain"
    if [ -d "$pfqueue/deferred" ]; then
        postsuper -c "$pfconf" -d ALL >/dev/null 2>&1 || true
    fi
}

port_open() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
all_ports_open() {
    local p
    for p in "$smtp_port" "$pop3_port" "$submission_port" "$smtps_port" "$pop3s_port" "$untrusted_port" \
        "$imap_port" "$imaps_port" "$oauth_port"; do
        port_open "$p" || return 1
    done
}

postfix_running() { postfix -c "$pfconf" status >/dev/null 2>&1; }
dovecot_running() { [ -f "$dvrun/master.pid" ] && kill -0 "$(cat "$dvrun/master.pid")" 2>/dev/null; }

do_stop() {
    if [ -f "$pfconf/main.cf" ] && postfix_running; then
        postfix -c "$pfconf" stop >>"$log" 2>&1 </dev/null || true
    fi
    if dovecot_running; then
        dovecot -c "$dvconf" stop >>"$log" 2>&1 </dev/null || true
    fi
    if oauth_running; then
        kill "$(cat "$oauth_pid")" 2>/dev/null || true
    fi
    local i
    for i in $(seq 1 50); do
        if ! postfix_running && ! dovecot_running && ! oauth_running; then
            rm -f "$oauth_pid"
            return 0
        fi
        sleep 0.1
    done
    die "servers did not stop (see $log)"
}

do_start() {
    need_root
    installed || die "packages missing: run 'mailserver.sh install' first"
    do_stop 2>/dev/null || true
    make_certificates
    write_config
    reset_mailboxes
    # Postfix's master and Dovecot keep the output they inherit: give them a
    # log file so that nobody reading our output through a pipe waits for them.
    postfix -c "$pfconf" start >>"$log" 2>&1 </dev/null || die "postfix did not start (see $log)"
    dovecot -c "$dvconf" >>"$log" 2>&1 </dev/null || die "dovecot did not start (see $log)"
    start_oauth_server
    local i
    for i in $(seq 1 100); do
        # Our own instances, not some other server on the same ports.
        if postfix_running && dovecot_running && all_ports_open && [ -S "$dvrun/auth-client" ]; then
            echo "Mail servers up: SMTP 127.0.0.1:$smtp_port, POP3 127.0.0.1:$pop3_port," \
                "submission $submission_port, SMTPS $smtps_port, POP3S $pop3s_port," \
                "untrusted SMTPS $untrusted_port, IMAP $imap_port, IMAPS $imaps_port," \
                "OAuth http://127.0.0.1:$oauth_port/, domain $domain, state $state"
            return 0
        fi
        sleep 0.1
    done
    die "servers did not open their ports (see $log)"
}

do_info() {
    echo "SMTP_PORT=$smtp_port"
    echo "POP3_PORT=$pop3_port"
    echo "SUBMISSION_PORT=$submission_port"
    echo "SMTPS_PORT=$smtps_port"
    echo "POP3S_PORT=$pop3s_port"
    echo "UNTRUSTED_PORT=$untrusted_port"
    echo "IMAP_PORT=$imap_port"
    echo "IMAPS_PORT=$imaps_port"
    echo "CA_FILE=$tls/ca.pem"
    echo "OAUTH_PORT=$oauth_port"
    echo "OAUTH_CLIENT=$oauth_client"
    echo "DOMAIN=$domain"
    echo "STATE=$state"
    echo "MAILDIR_BASE=$mailbase/$domain"
    local entry
    for entry in "${users[@]}"; do
        echo "USER=$entry"
    done
    for entry in "${oauth_users[@]}"; do
        echo "OAUTH_USER=$entry"
    done
}

case "${1:-}" in
    install) do_install ;;
    start) do_start ;;
    stop) do_stop ;;
    reset) need_root; reset_mailboxes ;;
    status) all_ports_open ;;
    info) do_info ;;
    *) echo "usage: $0 install|start|stop|reset|status|info" >&2; exit 2 ;;
esac

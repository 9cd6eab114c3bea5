// The German string table: the program's own words, and the framework's.
#pragma once

#include "framework/Resource.h"
#include "res/Charset.h"
#include "res/Copyright.h"
#include "res/Resource.h"
#include "res/StringEntry.h"

namespace res {

// Lookup goes by id, so the order of entries is free, but the first of two equal ids would win.
// Letters outside ASCII come from the RES_ macros as separate literals: written in one piece, the
// hex escape before "ber" would swallow the b and e as further digits. The numbers added to a
// _FIRST id follow the order of the client's failures, so + 2 must stay the third one. Keep each
// %1 and %2 in its meaning; the one-message tip uses only %2, as its count is fixed. The letters
// marked with & differ within the form and within the tray menu.
inline constexpr StringEntry kGermanStrings[] = {
    {IDS_ABOUTBOX, "Inf&o " RES_UUML "ber Mobrik..."},
    {IDS_NEW_MAIL_TITLE, "Mobrik?"},
    {IDS_NEW_MAIL_TEXT, "%1 neue Nachricht(en) auf %2"},
    {IDS_NEW_MAIL_SENDER, "%1: %2"},
    {IDS_NEW_MAIL_MORE, "und %1 weitere"},
    {IDS_TIP_MESSAGES, "Mobrik - %1 Nachrichten, gepr" RES_UUML "ft %2"},
    {IDS_TIP_ONE_MESSAGE, "Mobrik - 1 Nachricht, gepr" RES_UUML "ft %2"},
    {IDS_TIP_OFFLINE, "Mobrik - Offline"},
    {IDS_TIP_FAILED, "Mobrik - %1 (%2)"},
    {IDS_TIP_NOT_ENCRYPTED, "%1, unverschl" RES_UUML "sselt"},
    {IDS_TRAY_TIP, "Mobrik? - E-Mails werden gepr" RES_UUML "ft"},
    {IDS_CONNECTION_ERROR_CAPTION, "'Mobrik?' Verbindungsfehler"},

    {IDS_SIGN_IN_PAGE_TITLE, "Mobrik-Anmeldung"},
    {IDS_SIGN_IN_PAGE_TEXT, "Mobrik hat die Antwort der Anmeldung erhalten. Sie k" RES_OUML
                            "nnen dieses Browserfenster jetzt "
                            "schlie" RES_SZLIG "en."},
    {IDS_MAIN_CAPTION, "Mobrik?"},
    {IDS_FORM_TITLE, "'Mobrik?' Einstellungen"},
    {IDS_CHECK_EVERY, "&E-Mails pr" RES_UUML "fen alle.."},
    {IDS_MINUTES, "Minuten"},
    {IDS_ACCOUNT, "E-Mail-&Konto"},
    {IDS_SERVER, "Server&adresse:"},
    {IDS_USER, "Benutzer&name:"},
    {IDS_PASSWORD, "&Passwort:"},
    {IDS_HIDE_AND_CHECK, "&Verbergen und pr" RES_UUML "fen"},
    {IDS_EXIT, "&Beenden"},
    {IDS_PLAY_SOUND, "&Ton bei neuen E-Mails abspielen"},
    {IDS_ABOUT_CAPTION, "Info " RES_UUML "ber Mobrik"},
    {IDS_ABOUT_VERSION, "Mobrik Version " MOBRIK_VERSION},
    {IDS_ABOUT_COPYRIGHT, MOBRIK_COPYRIGHT},
    {IDS_OK, "OK"},
    {IDS_SHOW_HIDE, "&Anzeigen/Verbergen"},
    {IDS_CHECK_NOW, "&Jetzt pr" RES_UUML "fen"},
    {IDS_SHOW_SENDERS, "Absen&der und Betreff zeigen"},
    {IDS_OPEN_MAIL, "E-&Mail " RES_OUML "ffnen"},
    {IDS_OPEN_MAIL_WITH, "E-Mail " RES_OUML "ffnen &mit:"},
    {IDS_OPEN_MAIL_ACTION, "E-Mail " RES_OUML "ffnen"},
    {IDS_SIGN_IN, "Anme&lden" RES_HELLIP},
    {IDS_SIGN_IN_CANCEL, "Abbrechen"},
    {IDS_SIGN_OUT, "Abme&lden"},

    {IDS_NOTE_NOT_ENCRYPTED,
     "Unverschl" RES_UUML "sselt: Das Passwort geht im Klartext durchs Netz."},
    {IDS_NOTE_NOT_ENCRYPTED_OFFER,
     "Unverschl" RES_UUML "sselt: Das Passwort geht im Klartext durchs Netz; pop3s://%1 "
     "verbindet sicher"},
    {IDS_NOTE_PASSWORD_LOCKED,
     "Ein Passwort ist gespeichert, aber der Schl" RES_UUML "sselbund ist gesperrt. Verbergen "
     "und pr" RES_UUML "fen entsperrt ihn."},
    {IDS_NOTE_SIGNED_IN,
     "Bei %1 angemeldet. Die Pr" RES_UUML "fungen nutzen die Anmeldung, nicht das Passwort."},
    {IDS_NOTE_SIGNING_IN, "Warte auf die Anmeldung bei %1 im Browser" RES_HELLIP},
    {IDS_NOTE_NO_CLIENT_ID,
     "Dieser Build hat keine Client-ID f" RES_UUML "r die Anmeldung bei %1; ein Passwort "
     "(App-Passwort) geht weiterhin."},

    {IDS_SIGN_IN_FAILED_CAPTION, "'Mobrik?' Anmeldung"},
    {IDS_SIGN_IN_DECLINED, "Die Anmeldung bei %1 wurde abgelehnt. Nichts wurde gespeichert."},
    {IDS_SIGN_IN_TIMED_OUT,
     "Die Anmeldung bei %1 wurde nicht binnen 5 Minuten abgeschlossen. Nichts wurde "
     "gespeichert."},
    {IDS_SIGN_IN_PROVIDER_ERROR, "%1 hat Sie nicht angemeldet: %2. Nichts wurde gespeichert."},
    {IDS_SIGN_IN_NO_BROWSER,
     "F" RES_UUML "r die Anmeldung bei %1 lie" RES_SZLIG " sich kein Browser " RES_OUML "ffnen."},
    {IDS_SIGN_IN_NOT_STORED, "Sie sind bei %1 angemeldet, aber die Anmeldung lie" RES_SZLIG
                             " sich nicht sicher speichern und wurde darum nicht behalten."},
    {IDS_SIGN_IN_UNREACHABLE, "sein Anmeldedienst war nicht erreichbar"},
    {IDS_SIGN_IN_CERTIFICATE,
     "das Zertifikat seines Anmeldedienstes hat die Pr" RES_UUML "fung nicht bestanden"},
    {IDS_SIGN_IN_SERVER_ERROR, "sein Anmeldedienst hat einen Fehler gemeldet"},
    {IDS_SIGN_IN_BAD_RESPONSE, "sein Anmeldedienst gab eine Antwort, die keine Anmeldung ist"},

    {IDS_FAILURE_STEP_FIRST + 0, "Der Server hat die Verbindung nicht angenommen"},
    {IDS_FAILURE_STEP_FIRST + 1, "Ung" RES_UUML "ltiger Benutzername"},
    {IDS_FAILURE_STEP_FIRST + 2, "Benutzername oder Passwort ung" RES_UUML "ltig"},
    {IDS_FAILURE_STEP_FIRST + 3, "STATus konnte nicht abgerufen werden"},
    {IDS_FAILURE_STEP_FIRST + 4, "RETRieve fehlgeschlagen"},
    {IDS_FAILURE_STEP_FIRST + 5, "Nachricht konnte nicht gel" RES_OUML "scht werden (DELE)"},
    {IDS_FAILURE_STEP_FIRST + 6, "Fehler beim Abmelden (QUIT)"},
    {IDS_FAILURE_STEP_FIRST + 7, "Eindeutige IDs konnten nicht abgerufen werden (UIDL)"},
    {IDS_FAILURE_STEP_FIRST + 8, "TOP fehlgeschlagen"},
    {IDS_FAILURE_CREATE, "Der Socket konnte nicht erstellt werden."},
    {IDS_FAILURE_CONNECT, "Keine Verbindung zum Server m" RES_OUML "glich"},
    {IDS_FAILURE_CONNECT_REASON_FIRST + 0, "Der Name des Servers wurde nicht gefunden."},
    {IDS_FAILURE_CONNECT_REASON_FIRST + 1, "Auf diesem Port des Servers antwortet nichts."},
    {IDS_FAILURE_CONNECT_REASON_FIRST + 2, "Der Server hat nicht rechtzeitig geantwortet."},
    {IDS_FAILURE_CONNECT_REASON_FIRST + 3, "Es gibt keinen Weg zum Server."},
    {IDS_FAILURE_CONNECT_REASON_FIRST + 4, "Der Verbindungsversuch wurde abgebrochen."},
    {IDS_FAILURE_CONNECT_REASON_FIRST + 5, "Die Verbindung konnte nicht hergestellt werden."},
    {IDS_FAILURE_NO_SERVER, "Das Feld Serveradresse nennt keinen Server."},
    {IDS_FAILURE_SOCKET, "Socket-Fehler"},
    {IDS_FAILURE_TLS, "Sichere Verbindung fehlgeschlagen"},
    {IDS_FAILURE_TLS_REASON_FIRST + 0, "Das Zertifikat des Servers ist abgelaufen."},
    {IDS_FAILURE_TLS_REASON_FIRST + 1,
     "Das Zertifikat des Servers ist noch nicht g" RES_UUML "ltig."},
    {IDS_FAILURE_TLS_REASON_FIRST + 2,
     "Das Zertifikat des Servers ist f" RES_UUML "r einen anderen Namen ausgestellt."},
    {IDS_FAILURE_TLS_REASON_FIRST + 3,
     "Das Zertifikat des Servers stammt von einer Stelle, der das System nicht vertraut."},
    {IDS_FAILURE_TLS_REASON_FIRST + 4, "Der Server spricht auf diesem Port kein TLS."},
    {IDS_FAILURE_TLS_REASON_FIRST + 5, "Der Verbindungsaufbau hat zu lange gedauert."},
    {IDS_FAILURE_TLS_REASON_FIRST + 6,
     "Das Zertifikat des Servers taugt nicht f" RES_UUML "r eine sichere Verbindung."},
    {IDS_FAILURE_TLS_REASON_FIRST + 7,
     "Der Server und dieser Computer konnten sich auf keine sichere Verbindung einigen."},
    {IDS_FAILURE_TOKEN_NEEDS_TLS, "Die Anmeldung geht nur " RES_UUML "ber eine sichere Verbindung"},
    {IDS_FAILURE_NO_TOKEN_SIGN_IN, "Der Server bietet diese Anmeldung nicht an"},
    {IDS_FAILURE_TOKEN_REFUSED, "Der Server hat die Anmeldung abgelehnt"},
    {IDS_FAILURE_SIGN_IN_AGAIN, "Erneut anmelden"},
    {IDS_FAILURE_SIGN_IN_UNAVAILABLE, "Die Anmeldung des E-Mail-Anbieters hat nicht geantwortet."},

    // The framework's own messages.
    {afx::AFX_IDP_PARSE_INT, "Geben Sie bitte eine ganze Zahl ein."},
    {afx::AFX_IDP_PARSE_INT_RANGE, "Geben Sie bitte eine ganze Zahl zwischen %1 und %2 ein."},
    {afx::AFX_IDP_SETTINGS_UNSAFE,
     "Die Einstellungen wurden nicht gespeichert. %1 ist ein Link, oder sein Ordner geh" RES_OUML
     "rt einem anderen Benutzer oder kann von anderen Benutzern ge" RES_AUML "ndert werden."},
};

} // namespace res

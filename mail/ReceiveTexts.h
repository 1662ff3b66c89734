#pragma once
// What the adult is shown about a fetch, beside the failures' own texts
// (MailError.h), and how a size is written for them.

#include <cstdint>
#include <string>

// What is shown when the fetched mail cannot be saved.
inline constexpr const char* kMailNotSaved =
    "Beklager, men e-postene kunne ikke lagres. De blir liggende p\xe5 serveren til neste gang.\n\n";

// What is shown about messages that stay on the server, followed by
// one line "Fra <sender>, <size>" per message.
inline constexpr const char* kMessageSkipped =
    "Denne e-posten kunne ikke hentes og blir liggende p\xe5 serveren:\n";
inline constexpr const char* kMessagesSkipped =
    "Disse e-postene kunne ikke hentes og blir liggende p\xe5 serveren:\n";
inline constexpr const char* kUnknownSender = "ukjent avsender";
inline constexpr const char* kUnknownSize = "ukjent st\xf8rrelse";

// What is shown when an account that keeps its mail on the server is on a
// POP3 server without unique ids (UIDL): nothing is fetched.
inline constexpr const char* kKeepNeedsUniqueIds =
    "E-posten ble ikke hentet. Kontoen er satt opp til \xe5 la e-posten ligge igjen p\xe5 serveren, "
    "men denne serveren kan ikke kjenne igjen e-post som er hentet f\xf8r (den har ikke UIDL), "
    "s\xe5 den samme e-posten ville kommet igjen hver gang.\n\n"
    "En voksen kan sl\xe5 av \"La e-posten ligge igjen p\xe5 serveren\" for kontoen i "
    "Epost-server oppsett; da hentes e-posten og slettes fra serveren.";

// What is shown when the ids of mail left on the server could not be kept,
// followed by the side file's name.
inline constexpr const char* kKeptIdsNotSaved =
    "E-posten er hentet, men Vimlo kunne ikke huske hvilke e-poster som ligger igjen p\xe5 serveren. "
    "De kan komme en gang til.\n\n";

// What is shown when the side file of an IMAP account cannot be written.
inline constexpr const char* kImapMemoryNotSaved =
    "E-postene er lagret, men Vimlo kunne ikke huske hvilke som er hentet. De kan komme en gang til.";

// "33,0 MB" or "12 kB", as an adult reads a size.
std::string SizeText(std::uint64_t bytes);

// Before the reason, when a renewed sign-in could not be kept.
inline constexpr const char* kSignInNotSaved = "Den nye p\xe5loggingen hos tilbyderen kunne ikke lagres:\n\n";

// What is shown, once, when fetched mail cannot be moved into the folder
// "Vimlo" on the server, followed by what failed.
inline constexpr const char* kMoveToVimloFailed =
    "E-postene er hentet, men Vimlo fikk ikke flyttet dem til mappen \"Vimlo\" p\xe5 serveren, "
    "s\xe5 de blir liggende i innboksen. Vimlo pr\xf8ver igjen hver gang, men sier ikke fra om dette "
    "igjen.\n\n"
    "En voksen kan sl\xe5 av \"Flytt hentet e-post til mappen Vimlo (IMAP)\" for kontoen i "
    "Epost-server oppsett.\n\n";

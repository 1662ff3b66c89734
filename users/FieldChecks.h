#pragma once
// Checks of what an adult types into the user administration. Each returns an
// empty text for good input, else the message to show; the dialog then stays open.

#include "mail/ServerText.h"

#include <QString>

namespace users
{

// Any stored text: one line, and only characters the store files can hold.
QString CheckText(const QString& field, const QString& text);
// A name that is not empty.
QString CheckName(const QString& name);
// An address with text on both sides of an "@".
QString CheckEmail(const QString& email);
// The parent's address for copies, beside the child's own: empty (no copies)
// or an address mail can carry that is not the child's. `asTyped` gives the
// short form shown beside the field while it is typed.
QString CheckParentCopy(const QString& address, const QString& childAddress, bool asTyped);
// A mail server as typed in the server dialog: empty (the defaults serve), a
// host name, or one of the forms with a port or a scheme the mail clients read.
QString CheckServer(const QString& field, const QString& server, MailProtocol protocol);

} // namespace users

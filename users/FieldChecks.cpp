#include "users/FieldChecks.h"

#include "model/MailAddress.h"
#include "platform/gui/Text.h"

namespace users
{

QString CheckText(const QString& field, const QString& text)
{
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')))
        return QStringLiteral("«%1» kan bare ha én linje. Fjern linjeskiftet og prøv igjen.").arg(field);
    if (platform::FromCp1252(platform::ToCp1252(text)) != text)
        return QStringLiteral("«%1» har tegn som programmet ikke kan lagre. Bruk bare vanlige bokstaver, "
                              "tall og tegn.")
            .arg(field);
    return {};
}

QString CheckName(const QString& name)
{
    if (name.trimmed().isEmpty())
        return QStringLiteral("Brukeren må ha et navn. Skriv navnet og prøv igjen.");
    return CheckText(QStringLiteral("Navn"), name);
}

QString CheckEmail(const QString& email)
{
    if (const QString error = CheckText(QStringLiteral("Epost adresse"), email); !error.isEmpty())
        return error;
    // Someone's name before the "@" and the place after it, both needed to deliver.
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    if (at < 0 || email.left(at).trimmed().isEmpty() || email.mid(at + 1).trimmed().isEmpty())
        return QStringLiteral("E-postadressen må ha en @ med tekst på begge sider, for eksempel "
                              "ola@eksempel.no. Skriv hele adressen og prøv igjen.");
    return {};
}

QString CheckParentCopy(const QString& address, const QString& childAddress, bool asTyped)
{
    const QString typed = address.trimmed();
    if (typed.isEmpty())
        return {};
    if (const QString error = CheckText(QStringLiteral("Kopi til forelder"), typed); !error.isEmpty())
        return asTyped ? QStringLiteral("Ugyldige tegn") : error;
    const std::string bytes = platform::ToCp1252(typed);
    if (!IsUsableAddress(bytes))
        return asTyped ? QStringLiteral("Ugyldig adresse")
                       : QStringLiteral("«Kopi til forelder» må være en hel e-postadresse, for eksempel "
                                        "mor@eksempel.no, eller tom. Rett adressen og prøv igjen.");
    // The copies would land in the child's own mailbox.
    if (SameAddress(bytes, platform::ToCp1252(childAddress.trimmed())))
        return asTyped ? QStringLiteral("Barnets egen adresse")
                       : QStringLiteral("«Kopi til forelder» kan ikke være barnets egen adresse. Skriv "
                                        "adressen til en forelder, eller la feltet stå tomt.");
    return {};
}

QString CheckServer(const QString& field, const QString& server, MailProtocol protocol)
{
    if (const QString error = CheckText(field, server); !error.isEmpty() || server.isEmpty())
        return error;
    return platform::FromCp1252(ServerTextError(platform::ToCp1252(server), protocol));
}

} // namespace users

/*
 * Turns a stored letter's time and readers into text for the rows of the adult's dialogs.
 */
#include "users/LetterTexts.h"

#include "model/HeldMail.h"
#include "model/Stores.h"
#include "platform/gui/Text.h"

#include <QDateTime>
#include <QLocale>
#include <QStringList>

namespace users
{

QString LetterDateText(std::uint32_t time)
{
    // Fixed, so that day and month names are Norwegian whatever language the machine uses.
    static const QLocale norwegian(QLocale::NorwegianBokmal);
    return norwegian.toString(QDateTime::fromSecsSinceEpoch(time),
                              QStringLiteral("dddd d. MMMM yyyy 'kl.' HH:mm"));
}

QString LetterChildrenText(const CStores& stores, const CEmail& email)
{
    QStringList names;
    for (const CUser* reader : HeldMailReaders(stores.users, email))
        names << platform::FromCp1252(reader->GetName());
    // Two readers give one line, such as "Kari, Ola".
    return names.isEmpty() ? platform::FromCp1252(email.GetTo()) : names.join(QStringLiteral(", "));
}

} // namespace users

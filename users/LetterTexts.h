#pragma once
// How the adult's dialogs name a stored letter's date and children.

#include <QString>

#include <cstdint>

struct CStores;
class CEmail;

namespace users
{

// "mandag 1. januar 2024 kl. 10:00", in the machine's time zone.
QString LetterDateText(std::uint32_t time);
// The children the letter was for, or its address when nobody has it any more.
QString LetterChildrenText(const CStores& stores, const CEmail& email);

} // namespace users

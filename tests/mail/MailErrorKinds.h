#pragma once
// Mail error kinds as QtTest columns, named in failure messages.

#include "mail/MailError.h"

#include <QMetaType>
#include <QtTest>

Q_DECLARE_METATYPE(MailErrorKind)

inline char* toString(MailErrorKind kind)
{
    static const char* const kNames[] = {"None",      "Connect",  "Tls",    "Login",
                                         "Recipient", "TooLarge", "Socket", "TooLong",
                                         "Protocol",  "Refused",  "Input",  "NoGreeting"};
    const auto index = static_cast<std::size_t>(kind);
    return qstrdup(index < std::size(kNames) ? kNames[index] : "?");
}

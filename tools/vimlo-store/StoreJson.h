#pragma once
// The stores as JSON, for support and tests. Texts are shown as UTF-8;
// passwords only as "protected", "clear" or "empty".

#include <string>

class CUserList;
class CMailbox;
class CSymbolLibrary;
class CSession;

std::string ToJson(const CUserList& users);
std::string ToJson(const CMailbox& mailbox);
std::string ToJson(const CSymbolLibrary& library);
std::string ConfigurationToJson(const CSession& session);

/*
 * Turns the user list, mailbox, symbol library and session configuration into JSON text. Each
 * ToJson passes its store to Array, which walks it by index and has a lambda build one Object per
 * entry; the configuration becomes a single object instead. Strings go through
 * platform::JsonString, while numbers, booleans and nested arrays are inserted as finished JSON.
 * For a password only its storage state is written, not its text.
 */
#include "StoreJson.h"

#include "model/Mailbox.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/UserList.h"
#include "platform/JsonText.h"

namespace
{

// Builds one JSON object field by field.
class Object
{
  public:
    // Inserts json unchanged, so the caller must pass a complete JSON value, with quotes if it is
    // a string. The name is not escaped either.
    Object& Field(const char* name, const std::string& json)
    {
        // A length of 1 means that only the opening brace is there, so the first field gets no
        // comma: id 7 and then category 2 give {"id": 7, "category": 2.
        m_text += (m_text.size() > 1 ? ", \"" : "\"") + std::string(name) + "\": " + json;
        return *this;
    }
    Object& Text(const char* name, const std::string& cp1252)
    {
        return Field(name, platform::JsonString(cp1252));
    }
    Object& Number(const char* name, long long value) { return Field(name, std::to_string(value)); }
    // Returns a closed copy; m_text itself stays open.
    std::string Done() const { return m_text + "}"; }

  private:
    std::string m_text = "{";
};

// Works for any store with GetCount and a GetAt whose result can be dereferenced for each index
// below the count. An empty store gives "[]"; otherwise each entry starts on its own indented
// line.
template <typename Store, typename Fn> std::string Array(const Store& store, Fn&& toJson)
{
    std::string out = "[";
    for (int i = 0; i < store.GetCount(); ++i)
        out += (i > 0 ? ",\n  " : "\n  ") + toJson(*store.GetAt(i));
    return out + (store.GetCount() > 0 ? "\n]" : "]");
}

// The result carries its own JSON quotes because it goes to Field, not Text.
const char* PasswordAtRest(const CUser& user)
{
    switch (user.GetPasswordAtRest())
    {
    case CUser::PasswordAtRest::Protected:
        return "\"protected\"";
    case CUser::PasswordAtRest::Clear:
        return "\"clear\"";
    case CUser::PasswordAtRest::Empty:
        // Leaves the switch for the shared return below, which also covers any value not listed.
        break;
    }
    return "\"empty\"";
}

} // namespace

std::string ToJson(const CUserList& users)
{
    return Array(users,
                 [](const CUser& user)
                 {
                     // Friends are reached through GetFriendCount and GetFriendAt, which Array
                     // can't use, so the list is joined here; its closing bracket is added when
                     // the field is written.
                     std::string friends = "[";
                     for (int i = 0; i < user.GetFriendCount(); ++i)
                     {
                         const CFriend* entry = user.GetFriendAt(i);
                         friends += (i > 0 ? ", " : "") + Object()
                                                              .Number("id", entry->GetId())
                                                              .Text("path", entry->GetPath())
                                                              .Text("name", entry->GetName())
                                                              .Done();
                     }
                     bool local = false;
                     std::uint32_t reserved1 = 0;
                     // Fills both variables by reference, so it has to run before the chain below
                     // reads them.
                     user.GetLocal(local, reserved1);
                     return Object()
                         .Number("id", user.GetId())
                         .Text("path", user.GetPath())
                         .Field("friends", friends + "]")
                         .Text("name", user.GetName())
                         .Text("email", user.GetEmail())
                         .Text("language", user.GetLanguage())
                         .Field("local", local ? "true" : "false")
                         .Number("reserved1", reserved1)
                         .Number("reserved2", user.GetReserved2())
                         .Text("login", user.GetLogin())
                         .Field("password", PasswordAtRest(user))
                         .Text("smtpServer", user.GetSmtpServer())
                         .Text("pop3Server", user.GetPop3Server())
                         .Done();
                 });
}

std::string ToJson(const CMailbox& mailbox)
{
    return Array(mailbox,
                 [](const CEmail& email)
                 {
                     return Object()
                         .Number("id", email.GetId())
                         .Text("path", email.GetPath())
                         .Field("read", email.IsRead() ? "true" : "false")
                         .Text("to", email.GetTo())
                         .Text("from", email.GetFrom())
                         .Number("time", email.GetTime())
                         .Text("body", email.GetBody())
                         .Done();
                 });
}

std::string ToJson(const CSymbolLibrary& library)
{
    return Array(library,
                 [](const CSymbol& symbol)
                 {
                     return Object()
                         .Number("id", symbol.GetId())
                         .Text("path", symbol.GetPath())
                         .Number("category", symbol.GetCategory())
                         .Done();
                 });
}

std::string ConfigurationToJson(const CSession& session)
{
    return Object()
        .Number("nextId", session.GetNextId())
        .Text("smtpServer", session.GetSmtpServer())
        .Text("pop3Server", session.GetPop3Server())
        .Done();
}

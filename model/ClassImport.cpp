/*
 * Applies a parsed class list to the user list and the class roster in two passes. The first turns
 * rows into CheckedRow values and gathers errors; if there is one, the import returns before it
 * has touched a user. The second finds or makes a profile for each row, writes only the values
 * that differ and records the class. Friend links come last, since they need the finished
 * memberships. Nothing is saved here: the two changed flags in the report tell the caller what to
 * save.
 */
#include "model/ClassImport.h"

#include "model/ClassRoster.h"
#include "model/LanguageList.h"
#include "model/MailAddress.h"
#include "model/PicturePath.h"
#include "model/UserList.h"
#include "platform/FileIo.h"
#include "platform/Windows1252.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

namespace
{

// A row as it will be stored: the user list's texts in Windows-1252.
struct CheckedRow
{
    // Points into the rows of the parse result, which must outlive this object.
    const ClassListRow* row = nullptr;
    std::string name;
    std::string address;
    std::string language; // as the language file writes it
    std::string login;
    std::string password;
    std::string className; // UTF-8, empty for none
    std::vector<std::string> adults;
};

// Converts to Windows-1252 and back again: a text that does not survive the round trip has a
// character the code page cannot hold, and gives no value instead of a damaged one.
std::optional<std::string> Storable(const std::string& utf8)
{
    std::string stored = platform::Utf8ToCp1252(utf8);
    if (platform::Cp1252ToUtf8(stored) != utf8)
        return std::nullopt;
    return stored;
}

// Folds A to Z only; other bytes are compared as they stand.
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return text;
}

// The loaded language a cell names, letter case aside.
std::optional<std::string> FindLanguage(const CLanguageList& languages, const std::string& stored)
{
    for (int i = 0; i < languages.GetCount(); ++i)
    {
        if (!languages.GetAt(i).m_strName.empty() && Lower(languages.GetAt(i).m_strName) == Lower(stored))
            return languages.GetAt(i).m_strName;
    }
    return std::nullopt;
}

// Splits at spaces, tabs, commas and semicolons, so "a;, b" gives "a" and "b". The space added to
// the cell ends the last address, which would otherwise never be pushed.
std::vector<std::string> SplitAdults(const std::string& cell)
{
    std::vector<std::string> adults;
    std::string adult;
    for (const char c : cell + ' ')
    {
        if (c == ' ' || c == ',' || c == ';' || c == '\t')
        {
            if (!adult.empty())
                adults.push_back(adult);
            adult.clear();
        }
        else
            adult += c;
    }
    return adults;
}

std::optional<ClassRowError> Check(const ClassListRow& row, const CLanguageList& languages,
                                   CheckedRow& checked)
{
    const auto fail = [&row](ClassRowProblem problem, std::string detail = {}) {
        return ClassRowError{row.line, problem, std::move(detail)};
    };
    // A row the parser could not read is refused first, because its cells may be cut in the wrong
    // places.
    if (row.problem)
        return fail(*row.problem);
    checked.row = &row;
    const struct
    {
        ClassColumn column;
        std::string* target;
        const char* label;
    } texts[] = {{ClassColumn::Name, &checked.name, "name"},
                 {ClassColumn::Address, &checked.address, "address"},
                 {ClassColumn::Language, &checked.language, "language"},
                 {ClassColumn::Login, &checked.login, "login"},
                 {ClassColumn::Password, &checked.password, "password"}};
    // Picture, class and adults are not in this table: they stay UTF-8 and skip the code page
    // test.
    for (const auto& text : texts)
    {
        const std::optional<std::string> stored = Storable(row.Get(text.column));
        if (!stored)
            return fail(ClassRowProblem::NotStorable, text.label);
        *text.target = *stored;
    }
    if (checked.name.empty())
        return fail(ClassRowProblem::NoName);
    // The detail is taken from the row, not from `checked`, because reports are UTF-8 and the
    // checked text is already Windows-1252.
    if (!IsUsableAddress(checked.address))
        return fail(ClassRowProblem::BadAddress, row.Get(ClassColumn::Address));
    if (checked.language.empty())
        return fail(ClassRowProblem::NoLanguage);
    const std::optional<std::string> language = FindLanguage(languages, checked.language);
    if (!language)
        return fail(ClassRowProblem::UnknownLanguage, row.Get(ClassColumn::Language));
    // The list's own spelling replaces the typed one, so a cell that differs only in letter case
    // does not count as a change to the profile later.
    checked.language = *language;
    checked.className = row.Get(ClassColumn::Class);
    checked.adults = SplitAdults(row.Get(ClassColumn::Adults));
    for (const std::string& adult : checked.adults)
    {
        if (!IsUsableAddress(adult))
            return fail(ClassRowProblem::BadAdult, adult);
    }
    return std::nullopt;
}

// Resolves a picture name against the list's folder: "/lists" and "img\ola.png" give
// "/lists/img/ola.png". A name that starts with a slash, or any name when the folder is empty, is
// not joined to a folder.
std::string PictureFileOf(const std::string& folder, std::string named)
{
    std::replace(named.begin(), named.end(), '\\', '/');
    if (named.starts_with('/') || folder.empty())
        return named;
    return folder + (folder.ends_with('/') ? "" : "/") + named;
}

// Sets `field` to `value` through `set` when they differ; true when it did.
template <typename Setter> bool Change(const std::string& current, const std::string& value, Setter set)
{
    if (current == value)
        return false;
    set(value);
    return true;
}

} // namespace

// Goes through ordered pairs, so each direction is added and counted by itself: three users who
// are not yet friends give 6.
int MakeFriendsBothWays(CUserList& users, const std::vector<std::uint32_t>& ids)
{
    int added = 0;
    for (const std::uint32_t a : ids)
    {
        CUser* user = users.FindById(a);
        if (user == nullptr)
            continue;
        for (const std::uint32_t b : ids)
        {
            // The other id is looked up too, so no friend entry is made for an id that has no
            // user.
            if (a != b && users.FindById(b) != nullptr && !user->IsFriend(b))
            {
                user->AddFriend(b, std::string());
                ++added;
            }
        }
    }
    return added;
}

ClassImportReport ImportClassList(const std::string& bytes, CUserList& users, const CLanguageList& languages,
                                  CClassRoster& roster, const ClassImportOptions& options)
{
    ClassImportReport report;
    const ClassListParse parse = ParseClassList(bytes);
    report.fault = parse.fault;
    report.faultDetail = parse.detail;
    report.ignoredColumns = parse.file.ignoredColumns;
    if (parse.fault != ClassListFault::None)
        return report;

    // First every row is checked; nothing changes while any is bad.
    std::vector<CheckedRow> rows;
    std::map<std::string, int> lineOfAddress; // lower case
    for (const ClassListRow& row : parse.file.rows)
    {
        CheckedRow checked;
        if (std::optional<ClassRowError> error = Check(row, languages, checked))
        {
            report.errors.push_back(std::move(*error));
            continue;
        }
        const auto [earlier, isNew] = lineOfAddress.emplace(Lower(checked.address), row.line);
        if (!isNew)
        {
            report.errors.push_back(
                {row.line, ClassRowProblem::DuplicateAddress, std::to_string(earlier->second)});
            continue;
        }
        rows.push_back(std::move(checked));
    }
    if (!report.errors.empty())
        return report;

    // Classes and unclassed children are collected for the friend links after the loop; the set
    // makes a class with many rows be handled once.
    std::set<std::string> classes;
    std::vector<std::uint32_t> unclassed;
    for (const CheckedRow& row : rows)
    {
        CUser* user = nullptr;
        bool changed = false;
        bool isNew = false;
        // A negative id means no user has the address, so it is tested before the cast to
        // unsigned.
        if (const std::int64_t id = users.FindIdByEmail(row.address); id >= 0)
            user = users.FindById(static_cast<std::uint32_t>(id));
        if (user == nullptr)
        {
            // The list takes ownership of the new user, and the returned pointer is used for the
            // rest of the row.
            user = users.Add(std::make_unique<CUser>());
            isNew = true;
        }
        changed |= Change(user->GetName(), row.name, [user](std::string v) { user->SetName(std::move(v)); });
        changed |=
            Change(user->GetEmail(), row.address, [user](std::string v) { user->SetEmail(std::move(v)); });
        changed |= Change(user->GetLanguage(), row.language,
                          [user](std::string v) { user->SetLanguage(std::move(v)); });
        if (!user->IsLocal())
        {
            user->SetLocal(true, 0);
            changed = true;
        }
        // An empty login or password cell leaves the stored value alone.
        if (!row.login.empty())
            changed |=
                Change(user->GetLogin(), row.login, [user](std::string v) { user->SetLogin(std::move(v)); });
        if (!row.password.empty())
        {
            report.passwordsInFile = true;
            // An unreadable password is tested first, so the file's password is written without
            // comparing it with the stored one.
            if (user->IsPasswordUnreadable() || user->GetPassword() != row.password)
            {
                user->SetPassword(row.password);
                changed = true;
            }
        }
        // An empty picture cell keeps the present picture, but a picture that is missing or
        // unusable clears the stored path, as `stored` is then empty.
        if (const std::string& named = row.row->Get(ClassColumn::Picture); !named.empty())
        {
            const std::string file = PictureFileOf(options.listFolder, named);
            std::string stored;
            if (!platform::IsPlainFile(file))
                report.picturesMissing.push_back(named);
            else
            {
                // The folder handed over is the user list's, with its slash. With no slash in the
                // name, rfind gives npos, npos + 1 wraps to 0 and the folder is empty.
                stored = options.takePicture
                             ? options.takePicture(file)
                             : StoredPicturePath(
                                   users.GetFileName().substr(0, users.GetFileName().rfind('/') + 1), file)
                                   .value_or(std::string());
                if (stored.empty())
                    report.picturesUnusable.push_back(named);
            }
            changed |=
                Change(user->GetPath(), stored, [user](std::string v) { user->SetPath(std::move(v)); });
        }
        if (!row.className.empty())
        {
            CClassRoster::Membership membership{row.className, row.adults};
            // A child not yet in the roster compares as different. The membership is replaced as a
            // whole, so a row without adults leaves the child with none.
            if (roster.Find(user->GetId()) != membership)
            {
                roster.Set(user->GetId(), std::move(membership));
                report.rosterChanged = true;
                changed = true;
            }
            // The option only turns the mark on; importing without it leaves a class that already
            // keeps friends as it was.
            if (options.friendsInClass && !roster.KeepsFriends(row.className))
            {
                roster.SetKeepsFriends(row.className, true);
                report.rosterChanged = true;
            }
            classes.insert(row.className);
        }
        else
            unclassed.push_back(user->GetId());
        report.usersChanged |= changed || isNew;
        if (isNew)
            ++report.added;
        else if (changed)
            ++report.updated;
        else
            ++report.unchanged;
    }
    // Members comes from the roster, not from this file, so classmates from earlier imports are
    // linked too. This runs even without the option when the class already has the mark.
    for (const std::string& className : classes)
    {
        if (roster.KeepsFriends(className))
            report.friendLinksAdded += MakeFriendsBothWays(users, roster.Members(className));
    }
    // Children without a class are friends with each other only when asked, for this file alone.
    if (options.friendsInClass)
        report.friendLinksAdded += MakeFriendsBothWays(users, unclassed);
    // New links alone make the user list need saving, even when every row counted as unchanged.
    report.usersChanged |= report.friendLinksAdded > 0;
    return report;
}

#pragma once
// Brings a class list (model/ClassListCsv.h) into the user list: each row
// makes a child, or brings up to date the profile that has the row's address,
// never a second one. Every row is checked before anything changes, so a file
// with one bad row changes nothing at all. A class whose children are all to
// be friends with each other stays so: a child who joins it later, from this
// file or another, gets every classmate as a friend and is every classmate's
// friend.

#include "model/ClassListCsv.h"

#include <functional>
#include <string>
#include <vector>

class CClassRoster;
class CLanguageList;
class CUserList;

struct ClassImportOptions
{
    std::string listFolder; // the folder of the CSV file: pictures are named relative to it
    bool friendsInClass = false;
    // The path to store for a picture file that exists (an absolute path), or
    // empty when the program cannot use it. Without one, the file's own path
    // is stored as the user list keeps paths.
    std::function<std::string(const std::string& file)> takePicture;
};

struct ClassRowError
{
    int line = 0;
    ClassRowProblem problem = ClassRowProblem::NoName;
    std::string detail; // UTF-8
};

struct ClassImportReport
{
    ClassListFault fault = ClassListFault::None;
    std::string faultDetail;
    std::vector<ClassRowError> errors;       // when any, nothing was changed
    std::vector<std::string> ignoredColumns; // header cells of no known column
    int added = 0;
    int updated = 0;
    int unchanged = 0;
    int friendLinksAdded = 0;
    std::vector<std::string>
        picturesMissing; // as the file names them; these children show the unknown picture
    std::vector<std::string> picturesUnusable; // there, but no picture the program can show
    bool passwordsInFile = false;              // the file holds passwords: the adult should delete it
    bool usersChanged = false;                 // the user list is to be saved
    bool rosterChanged = false;                // the class roster is to be saved

    bool Refused() const { return fault != ClassListFault::None || !errors.empty(); }
};

// Checks every row of `bytes` and, when all are good, applies them to `users`
// and `roster` (new users take ids from the session, which saves its
// counter). Saves neither: the report says which of them changed.
ClassImportReport ImportClassList(const std::string& bytes, CUserList& users, const CLanguageList& languages,
                                  CClassRoster& roster, const ClassImportOptions& options);

// Makes every pair of `ids` friends both ways; returns how many friend
// entries were added. Ids of no user are passed over.
int MakeFriendsBothWays(CUserList& users, const std::vector<std::uint32_t>& ids);

#pragma once
// A class list as a spreadsheet saves it: a CSV file in UTF-8 (with or
// without a byte-order mark) or Windows-1252, fields separated by commas or
// semicolons (whichever the header row uses), quoted as RFC 4180 quotes, and
// a header row that names the columns. The texts come out as UTF-8; checking
// them against the stores is the import's work.

#include <optional>
#include <string>
#include <vector>

// The columns a class list can have, in the order the help text names them.
enum class ClassColumn
{
    Name,
    Address,
    Language,
    Picture,
    Login,
    Password,
    Class,
    Adults,
};
inline constexpr int kClassColumnCount = 8;

// What is wrong with one row of a class list.
enum class ClassRowProblem
{
    UnterminatedQuote, // a quote opened and never closed
    TooManyFields,     // more cells than the header names
    NoName,
    BadAddress, // no address mail could carry
    NoLanguage,
    UnknownLanguage,  // no language of that name is installed
    NotStorable,      // a text the store's code page cannot hold (detail: the column)
    DuplicateAddress, // the same address as an earlier row (detail: its line)
    BadAdult,         // an adult's address mail could not carry (detail: the address)
};

struct ClassListRow
{
    int line = 0;                           // where the row starts in the file, from 1
    std::vector<std::string> fields;        // by ClassColumn, UTF-8, trimmed
    std::optional<ClassRowProblem> problem; // set when the row itself could not be read
    const std::string& Get(ClassColumn column) const { return fields[static_cast<std::size_t>(column)]; }
};

struct ClassListFile
{
    enum class Encoding
    {
        Utf8,
        Windows1252
    };
    Encoding encoding = Encoding::Utf8;
    char separator = ',';
    bool columns[kClassColumnCount] = {}; // which columns the header names
    std::vector<std::string> ignoredColumns;
    std::vector<ClassListRow> rows;

    bool Has(ClassColumn column) const { return columns[static_cast<int>(column)]; }
};

// Why a file cannot be read as a class list at all.
enum class ClassListFault
{
    None,
    Empty,          // no header row
    MissingColumns, // the header lacks name, address or language
    RepeatedColumn, // the header names a column twice
};

struct ClassListParse
{
    ClassListFault fault = ClassListFault::None;
    std::string detail; // the columns missing or repeated, UTF-8
    ClassListFile file;
};

ClassListParse ParseClassList(const std::string& bytes);

// The column a header cell names (English or Norwegian, any letter case), or none.
std::optional<ClassColumn> ColumnNamed(const std::string& header);

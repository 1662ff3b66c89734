#pragma once
// A class list file brought into the stores, as the class-list dialog and the
// command line both do it: the file read, its pictures made usable (copied
// into the pictures folder when they are photos), the user list and the class
// roster saved when anything changed. A refused file changes no file at all.

#include "model/ClassImport.h"

#include <QByteArray>
#include <QString>

struct CStores;

namespace users
{

struct ClassListImportResult
{
    ClassImportReport report;
    QString failure; // the file could not be read or the stores not saved; empty when all went well
    bool Succeeded() const { return failure.isEmpty() && !report.Refused(); }
};

ClassListImportResult ImportClassListFile(CStores& stores, const QString& csvFile, bool friendsInClass);
// The same with the file's bytes already read (pictures are still named
// relative to `csvFile`'s folder).
ClassListImportResult ImportClassListFile(CStores& stores, const QString& csvFile, bool friendsInClass,
                                          const QByteArray& bytes);

// The roster file beside the stores' user list.
std::string ClassRosterPath(const CStores& stores);

} // namespace users

#pragma once
// What a class-list import tells the adult, in Norwegian (UTF-8): why a file
// or a row was refused, and what was done. The command line and the dialog
// show the same lines.

#include "model/ClassImport.h"

#include <string>
#include <vector>

std::string ClassListFaultText(ClassListFault fault, const std::string& detail);
// "Linje 4: ..." for one refused row.
std::string ClassRowErrorText(const ClassRowError& error);
// The lines that say why nothing was imported, or what was done, the advice
// to delete a file with passwords last.
std::vector<std::string> ClassImportReportLines(const ClassImportReport& report);

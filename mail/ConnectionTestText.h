#pragma once
// What the adult reads after a connection test: a line for the receiving
// server and one for the sending server, each saying whether it works and,
// when it does not, the advice for the failure's kind (MailSetupAdvice) and
// the client's English text in brackets. Norwegian, Windows-1252.

#include "mail/ConnectionTest.h"
#include "mail/MailProviders.h"

#include <string>
#include <vector>

std::string ConnectionTestText(const ConnectionTestJob& job, const ConnectionTestResult& result,
                               const std::vector<MailProvider>& providers);

// Shown while the test runs.
inline constexpr char kConnectionTestRunning[] = "Tester tilkoblingen ...";

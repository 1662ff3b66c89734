#pragma once
// The application: the five stores of the run, start-up and the end of the run.

#include "model/Stores.h"

#include <QString>

class CVimloApp
{
  public:
    CVimloApp() = default;

    // Shows the splash, runs the main window until quit, then saves the
    // configuration. Returns the process exit code.
    int InitInstance(const QString& programFolder);

    CStores& Stores() { return m_stores; }

  private:
    CStores m_stores;
};

#pragma once
// The texts Qt's own dialogs and buttons show (the file dialog, the Yes and No
// of a message box, an image reader's errors), in bokmål. Qt ships no bokmål
// translation, so the program carries the few it shows itself.

#include <QTranslator>

namespace platform
{

class CQtTexts : public QTranslator
{
  public:
    using QTranslator::QTranslator;

    // The bokmål text for one of Qt's own texts; empty for a text we do not
    // carry, which Qt then shows as it is.
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

// Installs the texts in the application, for its whole run.
void InstallQtTexts();

} // namespace platform

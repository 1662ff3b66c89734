#include "platform/gui/QtTexts.h"

#include <QCoreApplication>

#include <cstring>

namespace platform
{

namespace
{

struct QtText
{
    const char* context;
    const char* source;
    const char* bokmal; // UTF-8
};

// Qt's texts by the class that shows them, as Qt 6 writes them.
constexpr QtText kTexts[] = {
    // The buttons of message boxes and button boxes.
    {"QPlatformTheme", "OK", "OK"},
    {"QPlatformTheme", "Save", "Lagre"},
    {"QPlatformTheme", "Save All", "Lagre alle"},
    {"QPlatformTheme", "Open", "Åpne"},
    {"QPlatformTheme", "&Yes", "&Ja"},
    {"QPlatformTheme", "Yes to &All", "Ja til &alle"},
    {"QPlatformTheme", "&No", "&Nei"},
    {"QPlatformTheme", "N&o to All", "Nei til a&lle"},
    {"QPlatformTheme", "Abort", "Avbryt"},
    {"QPlatformTheme", "Retry", "Prøv igjen"},
    {"QPlatformTheme", "Ignore", "Ignorer"},
    {"QPlatformTheme", "Close", "Lukk"},
    {"QPlatformTheme", "Cancel", "Avbryt"},
    {"QPlatformTheme", "Discard", "Forkast"},
    {"QPlatformTheme", "Help", "Hjelp"},
    {"QPlatformTheme", "Apply", "Bruk"},
    {"QPlatformTheme", "Reset", "Tilbakestill"},
    {"QPlatformTheme", "Restore Defaults", "Gjenopprett standard"},
    {"QMessageBox", "Show Details...", "Vis detaljer..."},
    {"QMessageBox", "Hide Details...", "Skjul detaljer..."},

    // The file dialog in which an adult finds a picture.
    {"QFileDialog", "Look in:", "Søk i:"},
    {"QFileDialog", "File &name:", "Fil&navn:"},
    {"QFileDialog", "Files of type:", "Filtype:"},
    {"QFileDialog", "Directory:", "Mappe:"},
    {"QFileDialog", "&Open", "&Åpne"},
    {"QFileDialog", "Open", "Åpne"},
    {"QFileDialog", "&Choose", "&Velg"},
    {"QFileDialog", "&Save", "&Lagre"},
    {"QFileDialog", "Save As", "Lagre som"},
    {"QFileDialog", "Find Directory", "Finn mappe"},
    {"QFileDialog", "Back", "Tilbake"},
    {"QFileDialog", "Go back", "Gå tilbake"},
    {"QFileDialog", "Forward", "Fram"},
    {"QFileDialog", "Go forward", "Gå fram"},
    {"QFileDialog", "Parent Directory", "Mappen over"},
    {"QFileDialog", "Go to the parent directory", "Gå til mappen over"},
    {"QFileDialog", "Create New Folder", "Lag ny mappe"},
    {"QFileDialog", "Create a New Folder", "Lag en ny mappe"},
    {"QFileDialog", "List View", "Liste"},
    {"QFileDialog", "Change to list view mode", "Vis som liste"},
    {"QFileDialog", "Detail View", "Detaljer"},
    {"QFileDialog", "Change to detail view mode", "Vis med detaljer"},
    {"QFileDialog", "Sidebar", "Sidestolpe"},
    {"QFileDialog", "List of places and bookmarks", "Steder og bokmerker"},
    {"QFileDialog", "Files", "Filer"},
    {"QFileDialog", "Recent Places", "Nylig brukte steder"},
    {"QFileDialog", "My Computer", "Datamaskinen"},
    {"QFileDialog", "New Folder", "Ny mappe"},
    {"QFileDialog", "&New Folder", "&Ny mappe"},
    {"QFileDialog", "&Rename", "&Gi nytt navn"},
    {"QFileDialog", "&Delete", "&Slett"},
    {"QFileDialog", "Delete", "Slett"},
    {"QFileDialog", "Remove", "Fjern"},
    {"QFileDialog", "Show &hidden files", "Vis &skjulte filer"},
    {"QFileDialog", "Show ", "Vis "},
    {"QFileDialog", "Are you sure you want to delete '%1'?", "Er du sikker på at du vil slette «%1»?"},
    {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
     "«%1» er skrivebeskyttet.\nVil du slette den likevel?"},
    {"QFileDialog", "Could not delete directory.", "Mappen kunne ikke slettes."},
    {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
     "%1\nFilen finnes ikke.\nSjekk at filnavnet er riktig."},
    {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
     "%1\nMappen finnes ikke.\nSjekk at mappenavnet er riktig."},
    {"QFileDialog", "%1 already exists.\nDo you want to replace it?",
     "%1 finnes allerede.\nVil du erstatte den?"},
    {"QFileDialog", "All Files (*)", "Alle filer (*)"},
    {"QFileDialog", "All files (*)", "Alle filer (*)"},
    {"QFileDialog", "Directories", "Mapper"},
    {"QFileDialog", "%1 File", "%1-fil"},
    {"QFileDialog", "File Folder", "Filmappe"},
    {"QFileDialog", "Folder", "Mappe"},
    {"QFileDialog", "File", "Fil"},
    {"QFileDialog", "Drive", "Stasjon"},
    {"QFileDialog", "Shortcut", "Snarvei"},
    {"QFileDialog", "Unknown", "Ukjent"},
    {"QAbstractFileIconProvider", "%1 File", "%1-fil"},
    {"QAbstractFileIconProvider", "Folder", "Mappe"},
    {"QAbstractFileIconProvider", "File", "Fil"},
    {"QAbstractFileIconProvider", "Drive", "Stasjon"},
    {"QAbstractFileIconProvider", "Unknown", "Ukjent"},
    {"QFileSystemModel", "Name", "Navn"},
    {"QFileSystemModel", "Size", "Størrelse"},
    {"QFileSystemModel", "Type", "Type"},
    {"QFileSystemModel", "Kind", "Type"},
    {"QFileSystemModel", "Date Modified", "Endret"},
    {"QFileSystemModel", "My Computer", "Datamaskinen"},
    {"QFileSystemModel", "Computer", "Datamaskin"},
    {"QFileSystemModel", "Invalid filename", "Ugyldig filnavn"},
    {"QFileSystemModel",
     "<b>The name \"%1\" cannot be used.</b><p>Try using another name, with fewer characters or no "
     "punctuation marks.",
     "<b>Navnet «%1» kan ikke brukes.</b><p>Prøv et annet navn, med færre tegn eller uten skilletegn."},

    // Why a picture could not be read.
    {"QImageReader", "Invalid device", "ugyldig enhet"},
    {"QImageReader", "File not found", "filen finnes ikke"},
    {"QImageReader", "Unsupported image format", "ukjent bildeformat"},
    {"QImageReader", "Unable to read image data", "bildedataene kan ikke leses"},
    {"QImageReader", "Unknown error", "ukjent feil"},

    // The menu of an edit field.
    {"QLineEdit", "&Undo", "&Angre"},
    {"QLineEdit", "&Redo", "&Gjør om"},
    {"QLineEdit", "Cu&t", "Klipp &ut"},
    {"QLineEdit", "&Copy", "&Kopier"},
    {"QLineEdit", "&Paste", "&Lim inn"},
    {"QLineEdit", "Delete", "Slett"},
    {"QLineEdit", "Select All", "Merk alt"},

    // The wizard's own buttons (the new-user wizard sets its own texts too).
    {"QWizard", "< &Back", "< &Tilbake"},
    {"QWizard", "&Next >", "&Neste >"},
    {"QWizard", "&Next", "&Neste"},
    {"QWizard", "&Finish", "&Fullfør"},
    {"QWizard", "Cancel", "Avbryt"},
    {"QWizard", "&Help", "&Hjelp"},
    {"QWizard", "Help", "Hjelp"},
    {"QWizard", "Go Back", "Gå tilbake"},
    {"QWizard", "Continue", "Fortsett"},
    {"QWizard", "Done", "Ferdig"},
};

} // namespace

QString CQtTexts::translate(const char* context, const char* sourceText, const char*, int) const
{
    if (context == nullptr || sourceText == nullptr)
        return {};
    for (const QtText& text : kTexts)
    {
        if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, sourceText) == 0)
            return QString::fromUtf8(text.bokmal);
    }
    return {};
}

void InstallQtTexts()
{
    // Owned by the application, so it lives exactly as long as the texts are asked for.
    QCoreApplication::installTranslator(new CQtTexts(QCoreApplication::instance()));
}

} // namespace platform

#pragma once
// "Egne symboler": the family's own symbols, each with its picture and its
// word, to make, change and remove; and the pictures that letters from
// other machines brought for words no symbol here has, each of which an
// adult can keep as an own symbol with the word it came with. What is
// changed here shows on the compose screen from the next start.

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;
class COwnSymbols;
struct CStores;

namespace users
{

class COwnSymbolsDlg : public QDialog
{
    Q_OBJECT

  public:
    COwnSymbolsDlg(QWidget* parent, CStores& stores);
    ~COwnSymbolsDlg() override;

  private:
    // A picture a letter brought for a word no symbol here has.
    struct LetterSymbol
    {
        std::string language; // the reader's, whose word it is
        std::string word;     // Windows-1252, lower case
        std::string png;
    };

    void FillLists();
    void OnNew();
    void OnChange();
    void OnRemove();
    void OnKeep();
    void OpenEditor(class COwnSymbolEditDlg* editor);
    // The selected own symbol's name; empty when none is selected.
    std::string SelectedName() const;
    // The letters' pictures for words no symbol here has, newest letter first.
    std::vector<LetterSymbol> FindLetterSymbols() const;

    CStores& m_stores;
    std::unique_ptr<COwnSymbols> m_pOwn;
    std::vector<LetterSymbol> m_letterSymbols; // the rows of the letters' list
    QListWidget* m_pList;
    QListWidget* m_pLetterList;
    QPushButton* m_pChange;
    QPushButton* m_pRemove;
    QPushButton* m_pKeep;
};

} // namespace users

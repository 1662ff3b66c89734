#pragma once
// "Eget symbol": an adult makes a symbol of a photo or a drawing, or changes
// one made before. The picture (JPEG, PNG or BMP, turned the right way up by
// its EXIF orientation) is cropped to a square the adult moves, shown as the
// children will see it; the adult chooses its category and writes its word
// in each language the family's profiles use, each word checked as it is
// typed with what is wrong beside it. OK saves the picture and the words in
// the data folder (OwnSymbols.h).

#include <QDialog>
#include <QImage>

#include <map>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class COwnSymbols;
struct CStores;

namespace users
{

class CSymbolCrop;

class COwnSymbolEditDlg : public QDialog
{
    Q_OBJECT

  public:
    // Changes the own symbol `name`, or makes a new one when it is empty.
    COwnSymbolEditDlg(QWidget* parent, CStores& stores, COwnSymbols& own, const std::string& name);
    // A new one of a picture a letter brought, with the word it came with
    // in `language` (Windows-1252).
    COwnSymbolEditDlg(QWidget* parent, CStores& stores, COwnSymbols& own, const QImage& picture,
                      const std::string& language, const std::string& word);

    // The languages the family's profiles use, in the language list's order;
    // every language when no profile names one that is installed.
    static std::vector<std::string> FamilyLanguages(const CStores& stores);

    void accept() override;

  private:
    void ChoosePicture();
    void UsePhoto(const QImage& photo);
    void ShowPreview();
    // Checks every word, shows what is wrong beside it, and lets OK be
    // pressed only when the picture and every word are good.
    void CheckAll();
    // Writes the picture and the words; false when something could not be written (told).
    bool Save();

    CStores& m_stores;
    COwnSymbols& m_own;
    std::string m_strName; // empty: a new symbol
    QImage m_photo;
    QImage m_symbol; // the picture the square gives
    CSymbolCrop* m_pCrop;
    QLabel* m_pPreview;
    QLabel* m_pPictureError;
    QComboBox* m_pCategory;
    std::map<std::string, QLineEdit*> m_words; // by language
    std::map<std::string, QLabel*> m_wordErrors;
    QPushButton* m_pOk;
};

// The names the category list shows, by category number.
QString CategoryName(int category);

} // namespace users

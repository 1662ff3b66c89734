#pragma once
// CPictureListBox: the list children choose from by picture. Each row is 100 pixels
// high: the row's picture in a 100 x 100 square on the left, a large name beside it
// and a line of small status and detail text below the name.
//
// A row may carry a letter's symbols instead of a name: then the small line
// comes first and the symbols, small, in two rows under it. Such a row can
// be one of the reader's own: its picture is then on the right, the rest
// right-aligned before it, on a fill of its own, as letters of two people
// talking are told apart.

#include <QColor>
#include <QFont>
#include <QHash>
#include <QListWidget>
#include <QPixmap>
#include <QString>
#include <QStringList>

#include <memory>

#include <optional>
#include <vector>

// The record behind each row; the list owns it and frees it with its row.
struct PictureItem
{
    int m_nItemId = 0; // the caller's id: a user id, an e-mail id, a choice number
    // The picture and its stored size are read from `m_strPictureFile` when the
    // row is first drawn or asked for (GetItemData), not when it is added: a
    // long list shows only a few rows at a time.
    QPixmap m_dcPicture; // the picture, ready to be drawn (null when it could not be loaded)
    int m_nHeight = 0;   // the picture's height as stored in its file (negative: top-down rows)
    int m_nWidth = 0;    // the picture's width as stored in its file
    QString m_strPictureFile;
    bool m_bPictureRead = false;
    QString m_strText;   // drawn large
    QString m_strDetail; // drawn small in black
    QString m_strStatus; // drawn small in blue, without leading "0"s; the sort text when not empty
    // A letter's symbols: their picture files, read with the row's picture
    // (black is transparent in them), in order.
    QStringList m_arrSymbolFiles;
    std::vector<QPixmap> m_arrSymbolPictures;
    bool m_bOwn = false; // the reader's own letter: drawn on the right
};

// A row to add, as AddItem takes it.
struct PictureRowText
{
    int id = 0;
    QString text;
    QString pictureFile;
    QString detail;
    QString status;
};

class CPictureListBox : public QListWidget
{
    Q_OBJECT

  public:
    static constexpr int kRowHeight = 100;
    static constexpr int kPictureSize = 100;
    // A selected row: filled in a clear light blue right of its picture and
    // framed in the screens' dark blue, so a child sees at once which is chosen.
    static inline const QColor kSelectedFill{164, 199, 240};
    // The fill of the reader's own letters, beside the white of the others'.
    static inline const QColor kOwnFill{255, 240, 190};
    // A letter's symbols in a row: their size, and the most beside each other.
    static constexpr int kSymbolSize = 36;
    static constexpr int kSymbolGap = 2;
    static inline const QColor kSelectedFrame{33, 81, 140};
    static constexpr int kSelectedFrameWidth = 2;

    // A sorted list keeps its rows in the alphabetical order of their sort texts.
    explicit CPictureListBox(bool sorted, QWidget* parent = nullptr);
    ~CPictureListBox() override;

    // Adds a row and returns its index (the end, or its sorted place). An empty
    // picture path means "unknown.bmp" in the working directory; a picture that
    // cannot be loaded leaves the row's square unpainted.
    int AddItem(int id, const QString& text, const QString& pictureFile, const QString& detail,
                const QString& status);
    // Adds the rows where AddItem one after the other would put them, in one
    // pass: a long inbox is sorted once instead of moving rows in the middle
    // of the list for every row added.
    void AddItems(std::vector<PictureRowText> rows);
    // Makes row `index` a letter's: its symbols' picture files, drawn in
    // place of the text, and whether it is the reader's own (on the right).
    void SetLetterLook(int index, QStringList symbolFiles, bool own);
    int GetCurSel() const;     // -1 when no row is selected
    void SetCurSel(int index); // -1 (or any index outside the list) clears the selection
    int GetCount() const;
    PictureItem* GetItemData(int index) const; // nullptr outside the list
    void ResetContent();                       // empties the list and frees every record

    // The text a row is sorted by: its status text, or its main text when that is empty.
    QString SortText(int index) const;
    // Whether a sorted list puts sort text `a` before `b`: alphabetical, case-insensitive,
    // in Norwegian (digits first, Æ Ø Å after Z).
    static bool SortsBefore(const QString& a, const QString& b);
    // Records alive in all lists together, so that tests can see that none is left behind.
    static int LiveRecords();

    // A line for an adult, shown in place of the rows while the list is empty.
    void SetEmptyText(const QString& text);

    // The small fonts of the status and detail line, made when first asked
    // for: lists without such lines (the start screen's) never need them.
    const QFont& SmallFont() const;
    const QFont& SmallBoldFont() const;

  signals:
    // The user changed the selection with the mouse or the keyboard (not SetCurSel).
    void SelChange();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    friend class CPictureRowDelegate;

    void OnSelectionChanged();
    // The record for a row, its picture path made absolute from the folder it means now.
    static std::unique_ptr<PictureItem> MakeRecord(PictureRowText row);

    // A picture as loaded from its file, for the rows that share the file (an
    // inbox has one row a message, most from a few senders). Emptied with the list.
    struct LoadedPicture
    {
        QPixmap picture; // null when the file could not be loaded
        int height = 0;
        int width = 0;
    };
    const LoadedPicture& Picture(const QString& file) const;
    // A symbol's picture with its black made transparent, shared the same way.
    const QPixmap& SymbolPicture(const QString& file) const;

    bool m_bSorted;
    mutable QHash<QString, LoadedPicture> m_loadedPictures;
    mutable QHash<QString, QPixmap> m_loadedSymbols;
    int m_nUserInput = 0; // > 0 while a mouse or key event of the user is handled
    QString m_strEmptyText;
    QFont m_fontLarge;
    mutable std::optional<QFont> m_fontSmall;
    mutable std::optional<QFont> m_fontSmallBold;
    QFont m_fontEmptyText; // the text shown while the list is empty
};

#pragma once
// The canvas a message is laid out on: twelve places in two rows of six, in
// reading order, under a heading that names the recipient. Symbols come from
// the symbol list, move between places, and leave when dragged back onto the
// list. The place under a dragged symbol is outlined green when free and red
// when a drop would replace its symbol.
//
// A child who cannot drag taps instead: a tap on a placed symbol chooses it
// (outlined in orange), a tap on another place then moves it there, and a tap
// on the symbol list takes it away (the compose screen sees that tap). With
// the keys, the arrows move between the places and Space or Enter taps one.
// For a child who has them on, each placed symbol's word stands under it.

#include "model/EncodeSymbolLine.h"
#include "model/SymbolNames.h"
#include "platform/gui/DragImage.h"
#include "screens/compose/TapPlacing.h"
#include "widgets/FocusRing.h"
#include "widgets/Scanner.h"

#include <QFont>
#include <QRect>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class CSession;
class CSymbolPictureCache;

// One place of the canvas.
struct CCanvasSlot
{
    int m_nImage = -1;    // picture in its category's image list; -1 when none
    int m_nCategory = -1; // 0 to 7; may keep an old value while the place is empty
    QRect m_rect;         // outline, canvas pixels
    int m_bEmpty = 1;     // 1 when the place holds no symbol
};

class CMessageCanvas : public QWidget, public CFocusRingPart, public CScanGroup
{
    Q_OBJECT

  public:
    static constexpr int kSlotCount = 12;
    static constexpr int kSlotSize = 106;
    // Where the pointer holds the picture of a symbol moved on the canvas.
    static constexpr QPoint kDragHotspot{57, 44};
    // The words under the pictures: the height of their letters, which fit
    // between a place of the lower row and the canvas's border, and how far
    // on each side of its place a word may reach (the places of a row are 24
    // pixels apart).
    static constexpr int kWordHeight = 20;
    static constexpr int kWordOverhang = 11;

    CMessageCanvas(CTapPlacing& taps, const CSymbolPictureCache& pictures, CSession& session,
                   QWidget* parent);

    // The symbol list: a symbol released over it leaves the canvas.
    void SetSymbolList(const QWidget* list) { m_pSymbolList = list; }
    // The word shown under a placed symbol's picture; none, or an empty word,
    // shows no word.
    void SetWordUnderPicture(std::function<QString(CSymbolSlot)> wordOf) { m_wordOf = std::move(wordOf); }

    // A symbol dropped from the list.
    void DropFromList(CSymbolSlot symbol, QPoint globalPos);
    // The pointer of a drag from the list is over the canvas.
    void Hover(QPoint globalPos);
    // Empties every place (categories stay as they are).
    void Clear();
    // A symbol onto the first empty place, as a drop there; false when every
    // place is taken.
    bool PlaceInFirstEmpty(CSymbolSlot symbol);
    // Empties the chosen place, as a drag back onto the list does.
    void RemoveSelected();
    // Measures the face of the words under the pictures, once: when the
    // screen is entered, as the program's fonts are ready by then.
    void PrepareWordFont();

    const CCanvasSlot& GetSlot(int index) const { return m_arrSlots.at(static_cast<std::size_t>(index)); }
    // The places in reading order, as the symbol line takes them.
    std::array<std::optional<CSymbolSlot>, kSlotCount> GetSymbols() const;
    bool IsEmpty() const;
    int GetHighlighted() const { return m_nHighlighted; }
    // The place a tap has chosen; -1 for none.
    int GetSelected() const { return m_nSelected; }
    // The place the keys act on.
    int GetCurrent() const { return m_nCurrent; }
    QRect FocusPartRect() const override { return GetSlot(m_nCurrent).m_rect; }
    // Scanning goes through the places in reading order and stays on them
    // after a pick: a symbol is moved with two.
    int ScanItemCount() const override { return kSlotCount; }
    void ShowScanItem(int item) override;
    bool ScanStaysAfterPick() const override { return true; }
    bool IsDragging() const { return m_bDragging; }
    const platform::CDragImage& GetDragImage() const { return m_dragImage; }

  signals:
    // The last symbol has left the canvas.
    void Emptied();
    // A symbol landed on a place, or the child clicked one: its word is to be said.
    void WordWanted(CSymbolSlot slot);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    void Drop(int image, int category, QPoint point, bool fromInside);
    void DropOn(int image, int category, int target, bool fromInside);
    void Tap(int slot);
    void HighlightAt(QPoint point);
    int SlotAt(QPoint point) const; // -1 when the point is on no place
    void DrawWordUnder(QPainter& painter, const QRect& slot, const QString& word) const;

    CTapPlacing& m_taps;
    const QWidget* m_pSymbolList = nullptr;
    std::function<QString(CSymbolSlot)> m_wordOf;
    const CSymbolPictureCache& m_pictures;
    CSession& m_session;
    std::array<CCanvasSlot, kSlotCount> m_arrSlots;
    bool m_bDragging = false;
    int m_nDragSlot = -1;
    int m_nDragImage = -1;
    int m_nHighlighted = -1;     // the place outlined green or red; -1 for none
    int m_nSelected = -1;        // the place chosen by a tap; -1 for none
    int m_nCurrent = 0;          // the place the keys act on
    bool m_bTapPossible = false; // the left button is down and has hardly moved
    QPoint m_tapPressPos;
    platform::CDragImage m_dragImage;
    QFont m_headingFont;             // "Til: " and the friend's name
    std::optional<QFont> m_wordFont; // the words under the pictures, once measured
};

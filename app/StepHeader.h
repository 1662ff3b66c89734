#pragma once
// The row of four step pictures at the top of the main window: the current
// step in colour, the others grey. Step 3 shows writing or reading pictures.
// Each step's pictures are labels named "step1" to "step4"; one of them shows.

#include <QLabel>
#include <array>
#include <vector>

class CStepHeader
{
  public:
    // Creates the pictures as children of `parent`, at their places.
    explicit CStepHeader(QWidget* parent);

    // Shows the header for a screen index (0 to 6).
    void Show(int currentIndex, bool readingPath);

  private:
    struct Picture
    {
        int bitmap;
        QLabel* label;
    };
    // Per step: grey and colour (step 3: writing grey, writing colour, reading grey, reading colour).
    std::array<std::vector<Picture>, 4> m_steps;
};

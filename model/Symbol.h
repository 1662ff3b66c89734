#pragma once
// A picture a child can put into a message.

#include "model/VimloObject.h"

class CSymbol : public CVimloObject
{
  public:
    const CRuntimeClass& GetRuntimeClass() const override;
    // Stores the id, the path and the category; the name and image index are
    // rebuilt by every scan.
    void Serialize(CArchive& ar) override;

    std::string GetName() const { return m_strName; }
    void SetName(std::string name) { m_strName = std::move(name); }
    int GetCategory() const { return m_nCategory; }
    void SetCategory(int category) { m_nCategory = category; }
    int GetImage() const { return m_nImage; }
    void SetImage(int image) { m_nImage = image; }

  private:
    std::string m_strName;
    int m_nCategory = 0; // 0 to 7, or -1 when the file name has no category keyword
    int m_nImage = 0;    // index in the category's image list
};

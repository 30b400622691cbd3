// QDDUI - dialog framework
// DUIInfoBase: CDUIInfoBase, the common base of the model items read from definition documents.
#pragma once

class CQDXmlElement;

// CDUIInfoBase: keeps the element an item was read from (null until set). The element belongs to
// a document of a definition set, so an item must not outlive the documents of its set.
class CDUIInfoBase
{
public:
    CDUIInfoBase() = default;
    CDUIInfoBase(const CDUIInfoBase&) = default;
    CDUIInfoBase& operator=(const CDUIInfoBase&) = default;
    virtual ~CDUIInfoBase() = default;

    virtual CQDXmlElement* GetElement() const { return m_pElement; }
    void SetElement(CQDXmlElement* pElement) { m_pElement = pElement; }

private:
    CQDXmlElement* m_pElement = nullptr;
};

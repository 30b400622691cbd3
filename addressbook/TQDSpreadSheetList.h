// addressbook - address-book exchange
// TQDSpreadSheetList: the part list shared by a sheet's lines, its columns and a line's cells.
#pragma once

#include "QDException.h"
#include "TQDObjectList.h"

class IQDSpreadSheetFactory;

// TQDSpreadSheetList: an object list whose new elements come from a spreadsheet factory (not
// owned). An owning list gives its elements up through their Release; the sheet builds its lists
// owning. No lock: the sheet that holds the list serialises access.
template <class T, class Iterator, class ConstIterator>
class TQDSpreadSheetList : public TQDObjectList<T, Iterator, ConstIterator>
{
public:
    // szFile names the concrete list's source file in its exceptions (module "QDStd").
    TQDSpreadSheetList(bool bOwner, const char* szFile) : m_pFactory(nullptr), m_bOwner(bOwner), m_szFile(szFile) {}
    TQDSpreadSheetList(const TQDSpreadSheetList&) = delete;
    ~TQDSpreadSheetList() override { this->RemoveAll(); }

    // A null element is ignored; a list that does not own its elements leaves them alone.
    void DeleteObject(T* pObject) override
    {
        if (pObject != nullptr && m_bOwner)
            pObject->Release();
    }
    virtual void SetFactory(IQDSpreadSheetFactory* pFactory) { m_pFactory = pFactory; }

    // Gives the elements from the 0-based position nFirst to the end their 1-based positions as
    // numbers. The elements before nFirst hold theirs already (every change renumbers from where
    // it happened), so the walk runs from the end: after an append it touches one element.
    void RenumberFrom(int nFirst)
    {
        int nNumber = this->GetCount();
        for (auto it = this->m_List.rbegin(); it != this->m_List.rend() && nNumber > nFirst; ++it, --nNumber)
        {
            if (*it != nullptr)
                (*it)->SetNumber(nNumber);
        }
    }

protected:
    // The list's factory; EQDNullObjectException when it has none.
    IQDSpreadSheetFactory* RequireFactory() const
    {
        if (m_pFactory == nullptr)
            throw new EQDNullObjectException("QDStd", m_szFile, __LINE__);
        return m_pFactory;
    }
    // The first element for which match is true, or null.
    template <class TMatch>
    T* FindFirst(TMatch match) const
    {
        for (T* pObject : this->m_List)
        {
            if (pObject != nullptr && match(pObject))
                return pObject;
        }
        return nullptr;
    }

    IQDSpreadSheetFactory* m_pFactory;
    bool m_bOwner;
    const char* m_szFile;
};

// dui - dialog definitions and data model
// DUIPane: loading a pane's size, generating its page, the extent of the generated page.
#include "DUIPane.h"

#include <algorithm>
#include <atomic>
#include <new>

#include "DUIControlIF.h"
#include "DUIEventThread.h"
#include "DUIManager.h"
#include "QDException.h"
#include "QDXmlElement.h"

namespace
{
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIPane";

std::atomic<int> g_nLivePanes{0};
} // namespace

CDUIPane::CDUIPane()
{
    ++g_nLivePanes;
    // A pane answers GetPane with itself from construction on, before any Load or Generate.
    m_pPane = this;
}

CDUIPane::~CDUIPane() { --g_nLivePanes; }

int CDUIPane::GetLiveCount() { return g_nLivePanes.load(); }

void CDUIPane::Load(CDUIManager* pManager, CDUIPane* pPane, CQDXmlElement* pElement)
{
    // Room for the page's nodes, one per child node of the pane to begin with.
    if (pElement != nullptr)
        m_NodeMap.Reserve(m_NodeMap.GetCount() + static_cast<size_t>(pElement->GetChildNodes()->GetLength()));
    // The node part runs even for a null element; the size is then left as an earlier Load set it.
    CDUINode::Load(pManager, pPane, pElement);
    if (pElement == nullptr)
        return;
    m_nWidth = pElement->GetAttributeInt("width", 0);
    m_nHeight = pElement->GetAttributeInt("height", 0);
}

void CDUIPane::DestroyControlsAndNodes()
{
    // The map holds plain pointers to the nodes the next call deletes, so it is emptied first and
    // GetNode cannot return a deleted one.
    m_NodeMap.Clear();
    DestroyControlsAndChildren();
}

CDUINode* CDUIPane::GetNode(const char* szName) const
{
    CDUINode* const* found = m_NodeMap.Find(m_NodeMap.NameOf(szName));
    return found == nullptr ? nullptr : *found;
}

// Null is ignored. Insert returns the slot of the name whether new or in use, so one assignment
// serves both; a replaced node is not deleted, as the map does not own it.
void CDUIPane::AddNode(CDUINode* pNode)
{
    if (pNode != nullptr)
    {
        const CQDString& strName = pNode->GetName();
        *m_NodeMap.Insert(std::string_view(strName.GetBuffer(), static_cast<size_t>(strName.GetLength()))).first = pNode;
    }
}

void CDUIPane::Generate(CDUIManager* pManager, IDUILayoutIF* pLayoutParent, CDUIEventThread* pThread)
{
    QD_WRAP_BEGIN
    ReleaseEventThread();
    if (pThread == nullptr)
    {
        CDUIEventThread* pOwn = new (std::nothrow) CDUIEventThread();
        if (pOwn == nullptr)
            throw new EQDMemoryAllocException(kModule, kFile, 92);
        // SetEventThread only stores the pointer, so the reference is taken here;
        // ReleaseEventThread gives it back, also when Start throws.
        SetEventThread(pOwn->AddRef());
        try
        {
            pOwn->Start(pManager);
        }
        catch (...)
        {
            ReleaseEventThread();
            throw;
        }
    }
    else
        SetEventThread(pThread->AddRef());
    m_pLayoutParent = pLayoutParent;
    IDUIControlIF* pControl = pManager->CreateControl(pLayoutParent, this, nullptr, nullptr);
    SetControl(pControl);
    // The pane may have no control; its children are generated all the same. The container starts
    // hidden, and nothing in this method shows it.
    if (pControl != nullptr)
        pControl->SetVisible(false);
    GenerateChildren(pManager, this);
    // Posted last, so the event is queued only once the children are generated; an exception
    // before this point means no "Initialize".
    m_pDUIEventThread->PostDUIEvent(this, "Initialize", nullptr, 0);
    QD_WRAP_END(kModule, kFile)
}

void CDUIPane::GetContentSize(int& nWidth, int& nHeight)
{
    nWidth = 0;
    nHeight = 0;
    for (CDUINodeIterator it = GetChildIterator(); !it.IsEnd(); it.Next())
    {
        IDUIControlIF* pControl = it.Get()->GetControl();
        if (pControl == nullptr)
            continue;
        // The width takes in every rectangle, the height only the one at index 2. Rectangles at x
        // 0, width 80 and x 90, width 60 give a width of 150.
        const DUI_LAYOUT_RECTS rects = pControl->GetLayoutRects();
        for (const _DUI_LAYOUT_INFO& rect : rects.rects)
            nWidth = std::max(nWidth, rect.nX + rect.nWidth);
        nHeight = std::max(nHeight, rects.rects[2].nY + rects.rects[2].nHeight);
    }
}

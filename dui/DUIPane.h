// dui - dialog definitions and data model
// DUIPane: CDUIPane, a pane or dialog of a layout with the map of all nodes of its page.
#pragma once

#include "DUINode.h"
#include "TQDStringIndex.h"

class IDUILayoutIF;

// CDUIPane: a node that is its own pane. It knows every node of its subtree by name (not
// owned), its size, the layout parent it was last generated into, and its event thread.
class CDUIPane : public CDUINode
{
public:
    CDUIPane();
    CDUIPane(const CDUIPane&) = delete;
    CDUIPane& operator=(const CDUIPane&) = delete;
    ~CDUIPane() override;

    // The node part, then "width" and "height" (0 when missing).
    void Load(CDUIManager* pManager, CDUIPane* pPane, CQDXmlElement* pElement) override;
    // Builds the pane's container and its controls and posts "Initialize" for the pane. Without a
    // thread the pane starts one of its own with the manager.
    virtual void Generate(CDUIManager* pManager, IDUILayoutIF* pLayoutParent, CDUIEventThread* pThread);
    using CDUINode::Generate;
    virtual int GetWidth() const { return m_nWidth; }
    virtual int GetHeight() const { return m_nHeight; }
    virtual IDUILayoutIF* GetLayoutParent() const { return m_pLayoutParent; }
    virtual void SetLayoutParent(IDUILayoutIF* pLayoutParent) { m_pLayoutParent = pLayoutParent; }
    // The largest right and bottom edges of the direct children's controls; 0 and 0 without any.
    virtual void GetContentSize(int& nWidth, int& nHeight);

    // DestroyControlsAndChildren, with the map of the page's nodes emptied first.
    void DestroyControlsAndNodes();

    CDUINode* GetNode(const char* szName) const;
    // Replaces an earlier node of the same name.
    void AddNode(CDUINode* pNode);
    // Where no node of the name is known, the node make() gives (a node of that name, or null) is
    // stored under it and returned; else null and make is not called. make() must leave this map
    // alone; what it throws leaves the map as it was.
    template <class TMake>
    CDUINode* AddNewNode(std::string_view name, TMake make)
    {
        const auto [pSlot, bNew] = m_NodeMap.Insert(name);
        if (!bNew && *pSlot != nullptr)
            return nullptr;
        CDUINode* pNode = nullptr;
        try
        {
            pNode = make();
        }
        catch (...)
        {
            if (bNew)
                m_NodeMap.Erase(name);
            throw;
        }
        if (pNode == nullptr)
        {
            if (bNew)
                m_NodeMap.Erase(name);
            return nullptr;
        }
        *pSlot = pNode;
        return pNode;
    }

    static int GetLiveCount();

private:
    // By the bytes of the node name.
    TQDStringIndex<CDUINode*> m_NodeMap;
    int m_nWidth = 0;
    int m_nHeight = 0;
    IDUILayoutIF* m_pLayoutParent = nullptr;
};

// dui - dialog definitions and data model
// DUINode: CDUINode, one element of a dialog layout (pane, dialog, control group or control),
// and CDUINodeCollection, the owning name-keyed list of a node's children.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string_view>

#include "DUIPlatformIF.h"
#include "DUIReferenceMap.h"
#include "QDString.h"
#include "TQDObjectCellList.h"
#include "TQDObjectListIterator.h"
#include "TQDStringKeyCollection.h"

class CDUIEventThread;
class CDUIIOData;
class CDUIManager;
class CDUINodeCollection;
class CDUIPane;
class CDUITable;
class CQDXmlElement;
class IDUIControlIF;

// Node kinds.
enum : int
{
    DUI_NODE_KIND_PANE = 0,
    DUI_NODE_KIND_DIALOG = 1,
    DUI_NODE_KIND_CTRLGROUP = 2,
    DUI_NODE_KIND_CTRL = 3,
    DUI_NODE_KIND_NONE = 4
};

class CDUINodeIterator : public TQDObjectCellIterator<class CDUINode>
{
public:
    using TQDObjectCellIterator::TQDObjectCellIterator;
};

class CDUINodeConstIterator : public TQDObjectCellConstIterator<class CDUINode>
{
public:
    using TQDObjectCellConstIterator::TQDObjectCellConstIterator;
};

// CDUINode: the texts, alignments and images of its element, the IO data and table it shows
// (not owned), its children, its actions by event and, between Generate and DestroyControls, its
// control. It moves values between control and IO data with checks, tells whether a control was
// modified and refreshes controls from IO data. The node has no lock of its own.
class CDUINode : public CDUIReferenceMap
{
public:
    CDUINode();
    // A node of that name (null gives the empty name), as SetName gives it.
    explicit CDUINode(const char* szName);
    // A copy of the subtree (CopyFrom); the copy has no control.
    CDUINode(const CDUINode& other);
    CDUINode& operator=(const CDUINode& other);
    // Deletes the children; the control and the event thread are not touched.
    ~CDUINode() override;

    // Event 2 with IO data and a control posts the event to the control; then the listeners.
    void OnReferenceEvent(int nEvent, int nParam) override;

    virtual void Load(CDUIManager* pManager, CDUIPane* pPane, CQDXmlElement* pElement);
    virtual void GenerateChildren(CDUIManager* pManager, CDUIPane* pPane);
    virtual void Generate(CDUIManager* pManager, CDUIPane* pPane, CDUINode* pParent);
    virtual void SetVisible(bool bVisible, CDUIManager* pManager);
    // Destroys the subtree's controls and lets go of the event thread; the nodes stay.
    virtual void DestroyControls();
    // As DestroyControls, in the same order, and each child goes as soon as its subtree's
    // controls are gone, so a teardown visits every node once; the node stays, without children.
    void DestroyControlsAndChildren();

    virtual const CQDString& GetName() const { return m_strName; }
    virtual void SetName(const char* szName) { m_strName = szName == nullptr ? "" : szName; }
    virtual CDUIPane* GetPane() const { return m_pPane; }
    virtual void SetPane(CDUIPane* pPane) { m_pPane = pPane; }
    virtual const CQDString& GetType() const { return m_strType; }
    virtual int GetKind() const { return m_eKind; }
    virtual void SetKind(int eKind) { m_eKind = eKind; }
    virtual CQDXmlElement* GetUIInfo() const { return m_pUIInfo; }
    virtual CQDXmlElement* GetLayoutInfo() const { return m_pLayoutInfo; }
    virtual void SetLayoutInfo(CQDXmlElement* pElement) { m_pLayoutInfo = pElement; }
    virtual const CQDString& GetCaption() const { return m_strCaption; }
    virtual const CQDString& GetCaptionResolved() const { return m_strCaptionResolved; }
    virtual int GetCaptionAlign() const { return m_eCaptionAlign; }
    virtual const CQDString& GetCaptionShortcut() const { return m_strCaptionShortcut; }
    virtual const CQDString& GetPrefix() const { return RareText(&SRareTexts::strPrefix); }
    virtual const CQDString& GetPrefixResolved() const { return RareText(&SRareTexts::strPrefixResolved); }
    virtual int GetPrefixAlign() const { return m_ePrefixAlign; }
    virtual const CQDString& GetSuffix() const { return RareText(&SRareTexts::strSuffix); }
    virtual const CQDString& GetSuffixResolved() const { return RareText(&SRareTexts::strSuffixResolved); }
    virtual int GetSuffixAlign() const { return m_eSuffixAlign; }
    virtual const CQDString& GetText() const { return RareText(&SRareTexts::strText); }
    virtual const CQDString& GetTextResolved() const { return RareText(&SRareTexts::strTextResolved); }
    virtual int GetTextAlign() const { return m_eTextAlign; }
    virtual const CQDString& GetTextShortcut() const { return RareText(&SRareTexts::strTextShortcut); }
    virtual const CQDString& GetImage() const { return RareText(&SRareTexts::strImage); }
    const CQDString& GetSystemImage() const { return RareText(&SRareTexts::strSystemImage); }
    const CQDString& GetAnimation() const { return RareText(&SRareTexts::strAnimation); }
    bool IsForceCheck() const { return m_bForceCheck; }
    virtual CDUIIOData* GetIOData() const { return m_pIOData; }
    virtual CDUITable* GetTable() const { return m_pRareTexts != nullptr ? m_pRareTexts->pTable : nullptr; }
    // The action stored for the event, or an empty text.
    virtual CQDString GetActionName(const char* szEvent) const;
    virtual IDUIControlIF* GetControl() const { return m_pControl; }
    virtual void SetControl(IDUIControlIF* pControl) { m_pControl = pControl; }

    virtual CDUINode* FindChild(const char* szName) const;
    // A new child under the name (a name in use raises EQDInvalidParamException).
    virtual CDUINode* AddChild(const char* szName);
    virtual void RemoveChild(const char* szName);
    virtual void RemoveAllChildren();
    virtual CDUINodeIterator GetChildIterator();
    virtual CDUINodeConstIterator GetChildConstIterator() const;
    virtual int GetChildCount() const;
    virtual CDUINode* GetParent() const { return m_pParent; }
    // Copies the node's definition and its subtree; the control is not taken over.
    virtual CDUINode* CopyFrom(const CDUINode& other);

    // Stores every changed control value into its IO data, without checks or actions.
    virtual void GetControlValues(CDUIManager* pManager);
    // Refreshes every control of the subtree from its IO data.
    virtual void UpdateControls(int nParam);
    virtual bool CheckControlValues(CDUIManager* pManager, CQDString& strErrorName, CQDString& strErrorMessage,
                                    bool bShowError);
    // The first node, depth first, whose control reports itself active; null when none.
    virtual CDUINode* FindActiveNode();
    // The caller has already taken a reference on the thread.
    virtual void SetEventThread(CDUIEventThread* pThread) { m_pDUIEventThread = pThread; }
    virtual CDUIEventThread* GetEventThread() const { return m_pDUIEventThread; }
    virtual void CreateChildNode(CDUIManager* pManager, CDUIPane* pPane, int eKind, const char* szName,
                                 CQDXmlElement* pElement);
    virtual void LoadActions(CQDXmlElement* pElement);
    // Moves control values into IO data; with bCheckAndRun the data-type checks and the
    // "Checking" / "Checked" actions run. The first failing node stops the walk and fills the
    // name and message. True when the whole subtree is valid.
    virtual bool CheckValues(CDUIManager* pManager, bool bCheckAndRun, CQDString& strErrorName,
                             CQDString& strErrorMessage, bool bShowError);
    // "right" 2, "center" 1, anything else 0 (exact comparison).
    virtual int ParseAlign(CQDXmlElement* pElement, const char* szAttribute);

    // A control of the subtree shows a value that differs from its IO data (hidden and disabled
    // controls do not count).
    bool IsModify(CDUIManager* pManager);

    // Nodes alive in the process.
    static int GetLiveCount();


protected:
    friend class CDUINodeCollection;

    // The texts and actions most controls lack. A node holds them in one record made when the
    // first of them is set; without it they read as empty.
    struct SRareTexts
    {
        CQDString strPrefix;
        CQDString strPrefixResolved;
        CQDString strText;
        CQDString strTextResolved;
        CQDString strTextShortcut;
        CQDString strSuffix;
        CQDString strSuffixResolved;
        CQDString strImage;
        CQDString strSystemImage;
        CQDString strAnimation;
        // Event name to action name.
        std::map<CQDString, CQDString, std::less<>> actionMap;
        // The table the node shows (not owned).
        CDUITable* pTable = nullptr;
    };

    // Drops the event thread: terminated, its reference released.
    void ReleaseEventThread();
    // Destroys the node's own control, if it has one.
    void DestroyOwnControl();
    // The node's attributes of an element, read in one pass.
    struct SElementAttributes;
    // Load with the element's attributes read.
    void LoadElement(CDUIManager* pManager, CDUIPane* pPane, CQDXmlElement* pElement,
                     const SElementAttributes& attributes);
    // The collection of children, made empty on first use.
    CDUINodeCollection& Children();
    // The child, null included, with this node as its parent.
    CDUINode* Adopt(CDUINode* pChild);
    // AddChild for a name already measured, not empty, its bytes followed by a zero.
    CDUINode* AddNamedChild(std::string_view name);
    // CreateChildNode for a child element, named by its "name" attribute.
    void LoadChild(CDUIManager* pManager, CDUIPane* pPane, int eKind, CQDXmlElement* pElement);
    // The record's text, or an empty one shared by all nodes while there is no record.
    const CQDString& RareText(CQDString SRareTexts::*pText) const
    {
        return m_pRareTexts != nullptr ? (*m_pRareTexts).*pText : CQDString::GetEmpty();
    }
    // The record, made empty on first use.
    SRareTexts& RareTexts();
    // What every walk over the tree reads stands first, in one or two cache lines; the numbers
    // are packed together so no padding sits between the texts. An alignment (DUI_ALIGN_*) takes
    // a byte.
    int m_eKind = DUI_NODE_KIND_NONE;
    uint8_t m_eCaptionAlign = DUI_ALIGN_LEFT;
    uint8_t m_ePrefixAlign = DUI_ALIGN_LEFT;
    uint8_t m_eTextAlign = DUI_ALIGN_LEFT;
    uint8_t m_eSuffixAlign = DUI_ALIGN_LEFT;
    bool m_bForceCheck = false;
    CDUIPane* m_pPane = nullptr;
    CDUIIOData* m_pIOData = nullptr;
    CQDXmlElement* m_pUIInfo = nullptr;
    CQDXmlElement* m_pLayoutInfo = nullptr;
    CDUINodeCollection* m_pChildren = nullptr;
    CDUINode* m_pParent = nullptr;
    IDUIControlIF* m_pControl = nullptr;
    CQDString m_strName;
    CQDString m_strType;
    CQDString m_strCaption;
    CQDString m_strCaptionResolved;
    CQDString m_strCaptionShortcut;
    std::unique_ptr<SRareTexts> m_pRareTexts;
    CDUIEventThread* m_pDUIEventThread = nullptr;
    // What the resolved caption and its shortcut rest on (CDUIManager::GetTextWithOrigin): while
    // that holds, a new resolution would give the same.
    uint64_t m_nCaptionVersion = 0;
};

// CDUINodeCollection: creating an element makes a node named by the key; cloning copies the
// source's subtree into it (CopyFrom).
class CDUINodeCollection
    : public TQDStringKeyCollection<CDUINode, CDUINodeIterator, CDUINodeConstIterator, CQDString, const char*>
{
public:
    CDUINodeCollection() = default;
    CDUINodeCollection& operator=(const CDUINodeCollection& other);
    ~CDUINodeCollection() override;

    CDUINode* CreateObject(const char* szName) override;
    void DeleteObject(CDUINode* pNode) override;
    // Room for that many names in all, so adding up to them grows neither the name index nor the list.
    void ReserveNames(int nCount) { ReserveElements(nCount > 0 ? static_cast<size_t>(nCount) : 0); }
    // Destroys every node's controls and children (DestroyControlsAndChildren), then the node,
    // first to last; the names go first, as in RemoveAll. What a control's destruction throws
    // leaves the nodes not yet gone in the list.
    void DestroyNodes();
};

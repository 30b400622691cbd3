// dui - dialog definitions and data model
// DUINode: loading a layout element, generating and destroying its controls, value checks.
#include "DUINode.h"

#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <cstddef>
#include <utility>

#include "DUIControlIF.h"
#include "DUIDataType.h"
#include "DUIEventThread.h"
#include "DUIIOData.h"
#include "DUIManager.h"
#include "DUIPane.h"
#include "QDDateTime.h"
#include "QDException.h"
#include "QDScriptParams.h"
#include "QDVariant.h"
#include "DUIXmlTag.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUINode";

// Counted up in each of the three constructors and down in the destructor. It is atomic, so nodes
// made and deleted on different threads still add up.
std::atomic<int> g_nLiveNodes{0};

// The attributes a node reads from its element, by their place in kNodeAttributes; the last two
// are those its parent reads to make it.
enum : size_t
{
    // The order must match kNodeAttributes entry by entry, because a place here is the index
    // there. It also serves as a bit number in a 32-bit mask: kText is 3, so its bit is 8. A new
    // attribute therefore needs an entry at the same place in both lists, and a seldom-set text
    // also needs its bit in kRareTextAttributes.
    kType, kCaption, kCaptionAlign, kText, kTextAlign, kPrefix, kPrefixAlign, kSuffix, kSuffixAlign, kImage,
    kSystemImage, kAnimation, kForceCheck, kIOData, kTable, kName, kCondition, kNodeAttributeCount
};
constexpr std::string_view kNodeAttributes[kNodeAttributeCount] = {
    "type",        "caption", "captionAlign", "text",      "textAlign",  "prefix", "prefixAlign", "suffix",
    "suffixAlign", "image",   "systemImage",  "animation", "forceCheck", "iodata", "table",  "name",
    "condition"};
constexpr TDUIAttributeNames<kNodeAttributeCount> kNodeAttributeNames(kNodeAttributes);
// The texts a node keeps in its record of seldom-set ones, as bits of their places.
constexpr uint32_t kRareTextAttributes = (uint32_t{1} << kText) | (uint32_t{1} << kPrefix) | (uint32_t{1} << kSuffix) |
                                         (uint32_t{1} << kImage) | (uint32_t{1} << kSystemImage) |
                                         (uint32_t{1} << kAnimation);

// "right" 2, "center" 1, anything else 0 (exact comparison).
uint8_t AlignOf(const char* szValue)
{
    // The first letter is tested before strcmp so that the usual empty value costs one comparison.
    // The text must not be null. As case counts, "Right" ends up as left.
    if (*szValue == 'r' && std::strcmp(szValue, "right") == 0)
        return DUI_ALIGN_RIGHT;
    if (*szValue == 'c' && std::strcmp(szValue, "center") == 0)
        return DUI_ALIGN_CENTER;
    return DUI_ALIGN_LEFT;
}

// A node's collection of children; EQDMemoryAllocException (at nLine) without memory.
CDUINodeCollection* NewChildren(int nLine)
{
    // The nothrow form gives null instead of std::bad_alloc, so a lack of memory reaches callers
    // as the framework's own exception, thrown as a pointer.
    CDUINodeCollection* pChildren = new (std::nothrow) CDUINodeCollection();
    if (pChildren == nullptr)
        throw new EQDMemoryAllocException(kModule, kFile, nLine);
    return pChildren;
}

// The manager's resolution of the text into strResolved (and the shortcut); an empty text resolves
// to an empty one with no shortcut, without asking the manager.
void ResolveText(CDUIManager* pManager, const CQDString& strText, CQDString& strResolved, CQDString* pShortcut,
                 CDUIDataType* pDataType)
{
    if (strText.GetLength() != 0)
    {
        strResolved = pManager->GetText(strText.GetBuffer(), pShortcut, pDataType);
        return;
    }
    // The shortcut is emptied too, so that loading a node again with an empty text does not leave
    // the shortcut of the earlier text behind.
    if (pShortcut != nullptr)
        pShortcut->Empty();
    strResolved = CQDString();
}

// The child elements that can make child nodes.
int CountChildElements(CQDXmlElement* pElement)
{
    // The result is an upper bound, as elements without a name, with a name already used in the
    // pane or with a failed condition are counted but make no node. It serves only to reserve
    // room.
    int nCount = 0;
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pNode = it.Get();
        if (pNode->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        const CQDXmlChars& strTag = static_cast<CQDXmlElement*>(pNode)->GetTagChars();
        if (strTag.Equals("UICtrl") || strTag.Equals("CtrlGroup"))
            ++nCount;
    }
    return nCount;
}

// Panes and dialogs are not control kinds: the value methods below pass over such a node itself
// and go straight on to its children.
bool IsControlKind(int eKind) { return eKind == DUI_NODE_KIND_CTRLGROUP || eKind == DUI_NODE_KIND_CTRL; }

// The control's value, with the item's time zone and time-only mark on a date-time.
void ReadControlValue(IDUIControlIF* pControl, CDUIIOData* pIOData, CQDVariant& value)
{
    // The marks are set on the copy in value, not on the control. CheckValues reads through this
    // function both for its comparison and for the value it stores, so the two carry the same
    // marks.
    pControl->GetValue(&value, 0, 0);
    if (value.GetType() != QD_VT_DATETIME)
        return;
    if (pIOData->HasTimeZone())
        value.GetDateTime().SetTimeZone(pIOData->GetTimeZone());
    if (pIOData->IsTimeOnly())
        value.GetDateTime().SetTimeOnly(true);
}
} // namespace

CDUINode::CDUINode() { ++g_nLiveNodes; }

CDUINode::CDUINode(const char* szName)
    : m_strName(szName)
{
    ++g_nLiveNodes;
}

// The reference map starts out empty: references registered with the other node are not taken
// over. The members need their default values before CopyFrom runs, since it tests some of them.
CDUINode::CDUINode(const CDUINode& other)
    : CDUIReferenceMap()
{
    ++g_nLiveNodes;
    CopyFrom(other);
}

CDUINode& CDUINode::operator=(const CDUINode& other)
{
    CopyFrom(other);
    return *this;
}

// Deleting the collection removes the child nodes. The control is not destroyed here;
// DestroyControls or DestroyControlsAndChildren does that and has to be called before the node
// goes.
CDUINode::~CDUINode()
{
    delete m_pChildren;
    --g_nLiveNodes;
}

int CDUINode::GetLiveCount() { return g_nLiveNodes.load(); }

// Makes the record on first use. Callers that only read should test m_pRareTexts instead, so that
// a node without such texts stays without a record.
CDUINode::SRareTexts& CDUINode::RareTexts()
{
    if (m_pRareTexts == nullptr)
    {
        m_pRareTexts.reset(new (std::nothrow) SRareTexts);
        if (m_pRareTexts == nullptr)
            throw new EQDMemoryAllocException(kModule, kFile, __LINE__);
    }
    return *m_pRareTexts;
}

void CDUINode::OnReferenceEvent(int nEvent, int nParam)
{
    // The number travels in the pointer argument itself, so the receiver must turn it back into an
    // integer and never dereference it. Only a bound node with a control forwards the event, while
    // the base class gets every event.
    if (nEvent == DUI_REFERENCE_EVENT_VALUE_CHANGED && m_pControl != nullptr && m_pIOData != nullptr)
        m_pControl->PostPlatformEvent(nEvent, reinterpret_cast<void*>(static_cast<intptr_t>(nParam)));
    CDUIReferenceMap::OnReferenceEvent(nEvent, nParam);
}

int CDUINode::ParseAlign(CQDXmlElement* pElement, const char* szAttribute)
{
    // The returned text may lie in strHold, which therefore has to live until AlignOf has compared
    // it.
    CQDString strHold;
    return AlignOf(DUIAttributeText(pElement, szAttribute, strHold));
}

// The attributes of a node's element, read in one pass.
struct CDUINode::SElementAttributes : TDUIAttributeSet<kNodeAttributeCount>
{
    explicit SElementAttributes(CQDXmlElement* pElement) : TDUIAttributeSet(pElement, kNodeAttributeNames) {}
};

void CDUINode::Load(CDUIManager* pManager, CDUIPane* pPane, CQDXmlElement* pElement)
{
    // Without an element only the pane and the element pointer change; texts, data item and
    // children from an earlier load stay as they are.
    if (pElement == nullptr)
    {
        m_pPane = pPane;
        m_pUIInfo = nullptr;
        return;
    }
    LoadElement(pManager, pPane, pElement, SElementAttributes(pElement));
}

void CDUINode::LoadElement(CDUIManager* pManager, CDUIPane* pPane, CQDXmlElement* pElement,
                           const SElementAttributes& attributes)
{
    m_pPane = pPane;
    m_pUIInfo = pElement;
    // Taken before the iodata attribute is read, so on a first load it is null and the texts are
    // resolved without a data type. Generate makes up for this with the caption once the item is
    // known.
    CDUIDataType* pDataType = m_pIOData != nullptr ? m_pIOData->GetDataType() : nullptr;
    // Holds a value the element does not keep in place, until the next attribute is read.
    CQDString strHold;
    // A seldom-set attribute goes into the node's record, which is made for the first one set.
    const auto readRare = [&](size_t nAttribute, CQDString SRareTexts::*pText) -> SRareTexts* {
        if (m_pRareTexts == nullptr && *attributes.Text(nAttribute, strHold) == '\0')
            return nullptr;
        SRareTexts& rare = m_pRareTexts != nullptr ? *m_pRareTexts : RareTexts();
        attributes.Read(nAttribute, rare.*pText);
        return &rare;
    };
    attributes.Read(kType, m_strType);
    attributes.Read(kCaption, m_strCaption);
    // The version kept here lets Generate decide through IsTextUnchanged whether the caption has
    // to be resolved a second time.
    pManager->GetTextWithOrigin(m_strCaption.GetBuffer(), m_strCaptionResolved, &m_strCaptionShortcut, pDataType,
                                m_nCaptionVersion);
    m_eCaptionAlign = AlignOf(attributes.Text(kCaptionAlign, strHold));
    // Most elements hold none of the seldom-set texts: without a record they are then not read.
    const bool bRare = m_pRareTexts != nullptr || attributes.MayHoldAny(kRareTextAttributes);
    // readRare tests each text again, so a node for which MayHoldAny said yes still gets no record
    // if the texts turn out to be empty. Once a record exists, an empty attribute is read into it
    // as well and so replaces the text of an earlier load.
    if (SRareTexts* pRare = bRare ? readRare(kText, &SRareTexts::strText) : nullptr)
        ResolveText(pManager, pRare->strText, pRare->strTextResolved, &pRare->strTextShortcut, pDataType);
    m_eTextAlign = AlignOf(attributes.Text(kTextAlign, strHold));
    if (SRareTexts* pRare = bRare ? readRare(kPrefix, &SRareTexts::strPrefix) : nullptr)
        ResolveText(pManager, pRare->strPrefix, pRare->strPrefixResolved, nullptr, pDataType);
    m_ePrefixAlign = AlignOf(attributes.Text(kPrefixAlign, strHold));
    if (SRareTexts* pRare = bRare ? readRare(kSuffix, &SRareTexts::strSuffix) : nullptr)
        ResolveText(pManager, pRare->strSuffix, pRare->strSuffixResolved, nullptr, pDataType);
    m_eSuffixAlign = AlignOf(attributes.Text(kSuffixAlign, strHold));
    SRareTexts* pRare = nullptr;
    if (bRare)
    {
        // The first two results can be ignored because the last call returns the record whenever
        // one exists, even with an empty animation. With only image set, the first call makes the
        // record and the third returns it, leaving strAnimation empty.
        readRare(kImage, &SRareTexts::strImage);
        readRare(kSystemImage, &SRareTexts::strSystemImage);
        pRare = readRare(kAnimation, &SRareTexts::strAnimation);
    }
    if (m_strType == "Animation")
    {
        // An animation is shown as an image (without a record both are empty already).
        if (pRare != nullptr)
        {
            // For type "Animation" with animation "wait", the node ends up with type "Image",
            // image "wait" and no animation, so Generate fetches an image stream for it. An image
            // attribute given beside it is overwritten.
            pRare->strImage = pRare->strAnimation;
            pRare->strAnimation = "";
        }
        m_strType = "Image";
    }
    m_bForceCheck = attributes.Bool(kForceCheck, false);
    // The text may lie in strHold and is valid only until the table attribute is read into the
    // same string below.
    const char* szIOData = attributes.Text(kIOData, strHold);
    if (*szIOData != '\0')
    {
        m_pIOData = pManager->GetIOData(szIOData, this);
        // What a password field shows is never written to a dump or a trace.
        if (m_pIOData != nullptr && m_strType == "Password")
            m_pIOData->SetLogging(false);
    }
    if (const char* szTable = attributes.Text(kTable, strHold); *szTable != '\0')
    {
        // The record first, so that a table found is never left without a place to go.
        SRareTexts& rare = RareTexts();
        rare.pTable = pManager->GetTable(szTable, this);
    }
    // Most elements are controls without child nodes: nothing more to read then.
    if (pElement->GetChildNodes()->GetLength() == 0)
        return;
    // Room for the children at once (at most one per child element): a pane holds many.
    if (const int nChildren = CountChildElements(pElement); nChildren > 1)
    {
        // Children already present are added in, so a node with 3 children and 4 new child
        // elements reserves 7 names. For a single child the collection is left to be made when
        // that child is added.
        CDUINodeCollection& children = Children();
        children.ReserveNames(children.GetCount() + nChildren);
    }
    // Children are made in document order, which decides which of two equal names wins. Layout and
    // action elements describe this node itself and make no child; other tags are ignored.
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pNode = it.Get();
        if (pNode->GetNodeType() != QD_XML_ELEMENT_NODE)
            continue;
        CQDXmlElement* pChild = static_cast<CQDXmlElement*>(pNode);
        const CQDXmlChars& strTag = pChild->GetTagChars();
        if (strTag.Equals("CtrlGroup"))
            LoadChild(pManager, pPane, DUI_NODE_KIND_CTRLGROUP, pChild);
        else if (strTag.Equals("UICtrl"))
            LoadChild(pManager, pPane, DUI_NODE_KIND_CTRL, pChild);
        else if (strTag.Equals("UILayoutInfo"))
            SetLayoutInfo(pChild);
        else if (strTag.Equals("UIActionInfo"))
            LoadActions(pChild);
    }
}

void CDUINode::LoadChild(CDUIManager* pManager, CDUIPane* pPane, int eKind, CQDXmlElement* pElement)
{
    // The child's attributes, its name among them, are read once for both the parent and the child.
    const SElementAttributes attributes(pElement);
    CQDString strHold;
    const char* szName = attributes.Text(kName, strHold);
    CQDString strConditionHold;
    // Only a named, unconditional child in a pane takes the short way below. An empty name also
    // goes to CreateChildNode, which then returns at once, and a child without a pane has no pane
    // map to be entered in.
    if (*szName == '\0' || pPane == nullptr || *attributes.Text(kCondition, strConditionHold) != '\0')
    {
        // A condition's script may change the element: the child reads it again afterwards.
        CreateChildNode(pManager, pPane, eKind, szName, pElement);
        return;
    }
    // The first element of a name in a pane wins. The name is measured once for the pane's map
    // and the children's.
    const std::string_view name(szName);
    // The node is entered in the pane before its own children are loaded, so a control "A" inside
    // a group "A" is the duplicate and is dropped. When no node comes back, the element is skipped
    // with everything below it.
    CDUINode* pChild = pPane->AddNewNode(name, [&] { return AddNamedChild(name); });
    if (pChild == nullptr)
        return;
    pChild->SetKind(eKind);
    pChild->LoadElement(pManager, pPane, pElement, attributes);
}

void CDUINode::CreateChildNode(CDUIManager* pManager, CDUIPane* pPane, int eKind, const char* szName,
                               CQDXmlElement* pElement)
{
    // The name and duplicate tests come before the condition, so the script is not run for an
    // element that could not become a node anyway.
    if (szName == nullptr || *szName == '\0')
        return;
    // The first element of a name in a pane wins.
    if (pPane != nullptr && pPane->GetNode(szName) != nullptr)
        return;
    CQDString strHold;
    // Declared outside the block below because szName points into it until AddChild has used the
    // name.
    CQDString strName;
    if (const char* szCondition = DUIAttributeText(pElement, "condition", strHold); *szCondition != '\0')
    {
        // Copies, as the condition's script may change the elements the texts lie in.
        const CQDString strCondition(szCondition);
        strName = szName;
        szName = strName.GetBuffer();
        // A condition is run like an action, and a false result drops the element together with
        // its whole subtree.
        if (!pManager->ExecuteUIAction(strCondition.GetBuffer()))
            return;
    }
    // The order matters: the node has its parent and its place in the pane before Load goes down
    // into its children, which look for their own names in that same pane.
    CDUINode* pChild = AddChild(szName);
    if (pPane != nullptr)
        pPane->AddNode(pChild);
    pChild->SetKind(eKind);
    pChild->Load(pManager, pPane, pElement);
}

void CDUINode::LoadActions(CQDXmlElement* pElement)
{
    for (CQDXmlNodeIterator it = pElement->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        IQDXmlNode* pNode = it.Get();
        if (!DUIIsElementTag(pNode, "UIAction"))
            continue;
        CQDXmlElement* pAction = static_cast<CQDXmlElement*>(pNode);
        // Of two UIAction elements for the same event the later one wins, unlike child names,
        // where the first does. The record is asked for inside the loop, so an element without any
        // UIAction does not create one.
        RareTexts().actionMap[pAction->GetAttribute("event")] = pAction->GetAttribute("name");
    }
}

CQDString CDUINode::GetActionName(const char* szEvent) const
{
    if (m_pRareTexts == nullptr)
        return CQDString("");
    const auto& actions = m_pRareTexts->actionMap;
    // A null event is looked up as the empty one. An empty result means that no action name is
    // known for the event.
    auto it = actions.find(szEvent == nullptr ? "" : szEvent);
    return it == actions.end() ? CQDString("") : it->second;
}

CDUINode* CDUINode::FindChild(const char* szName) const
{
    return m_pChildren == nullptr ? nullptr : m_pChildren->Find(szName);
}

// Creates the collection on first use, so it is meant for adding. The reading methods test
// m_pChildren themselves and leave a childless node without a collection.
CDUINodeCollection& CDUINode::Children()
{
    if (m_pChildren == nullptr)
        m_pChildren = NewChildren(475);
    return *m_pChildren;
}

// A null child is passed through, so the Add methods can hand on whatever the collection returned.
CDUINode* CDUINode::Adopt(CDUINode* pChild)
{
    if (pChild != nullptr)
        pChild->m_pParent = this;
    return pChild;
}

CDUINode* CDUINode::AddChild(const char* szName) { return Adopt(Children().AddNew(szName)); }

CDUINode* CDUINode::AddNamedChild(std::string_view name) { return Adopt(Children().AddNewName(name)); }

void CDUINode::RemoveChild(const char* szName)
{
    if (m_pChildren != nullptr)
        m_pChildren->Remove(szName);
}

void CDUINode::RemoveAllChildren()
{
    if (m_pChildren != nullptr)
        m_pChildren->RemoveAll();
}

// A childless node gives a default iterator. The loops in this class call IsEnd on it before
// anything else and depend on it being at its end already.
CDUINodeIterator CDUINode::GetChildIterator()
{
    return m_pChildren == nullptr ? CDUINodeIterator() : m_pChildren->Begin();
}

CDUINodeConstIterator CDUINode::GetChildConstIterator() const
{
    return m_pChildren == nullptr ? CDUINodeConstIterator() : m_pChildren->BeginConst();
}

int CDUINode::GetChildCount() const { return m_pChildren == nullptr ? 0 : m_pChildren->GetCount(); }

CDUINode* CDUINode::CopyFrom(const CDUINode& other)
{
    if (&other == this)
        return this;
    // The kind comes first because the pane test below reads it. In the copy constructor this
    // object is not yet a CDUIPane, so the cast there gives null; assigning to a finished pane
    // gives that pane itself.
    m_eKind = other.m_eKind;
    m_strName = other.m_strName;
    // The control stays with the other node: a control has exactly one owner.
    if (m_eKind == DUI_NODE_KIND_PANE || m_eKind == DUI_NODE_KIND_DIALOG)
        m_pPane = dynamic_cast<CDUIPane*>(this);
    m_strType = other.m_strType;
    m_strCaption = other.m_strCaption;
    m_strCaptionResolved = other.m_strCaptionResolved;
    m_strCaptionShortcut = other.m_strCaptionShortcut;
    m_nCaptionVersion = other.m_nCaptionVersion;
    // The prefix and the text's shortcut keep their values; without a record on either side the
    // copied texts and actions are all empty already.
    if (other.m_pRareTexts != nullptr || m_pRareTexts != nullptr)
    {
        SRareTexts& rare = RareTexts();
        rare.strText = other.RareText(&SRareTexts::strText);
        rare.strTextResolved = other.RareText(&SRareTexts::strTextResolved);
        rare.strSuffix = other.RareText(&SRareTexts::strSuffix);
        rare.strSuffixResolved = other.RareText(&SRareTexts::strSuffixResolved);
        rare.strImage = other.RareText(&SRareTexts::strImage);
        rare.strSystemImage = other.RareText(&SRareTexts::strSystemImage);
        rare.strAnimation = other.RareText(&SRareTexts::strAnimation);
        if (other.m_pRareTexts != nullptr)
            rare.actionMap = other.m_pRareTexts->actionMap;
        else
            rare.actionMap.clear();
        rare.pTable = other.GetTable();
    }
    // Only the pointers are copied, so afterwards both nodes refer to the same data item and the
    // same element.
    m_pIOData = other.m_pIOData;
    m_pUIInfo = other.m_pUIInfo;
    m_pLayoutInfo = other.m_pLayoutInfo;
    if (other.m_pChildren != nullptr)
    {
        if (m_pChildren == nullptr)
            m_pChildren = NewChildren(780);
        m_pChildren->Assign(*other.m_pChildren);
        for (CDUINodeIterator it = m_pChildren->Begin(); !it.IsEnd(); it.Next())
        {
            // The copied children have to point to this node and its pane, not to those of the
            // node they were copied from.
            it.Get()->m_pPane = m_pPane;
            it.Get()->m_pParent = this;
        }
    }
    return this;
}

// Works from the top down: the control is made, put into the parent's layout and filled, then the
// children follow. A parent's control must exist before its children are generated, as they look
// up its layout to join it.
void CDUINode::Generate(CDUIManager* pManager, CDUIPane* pPane, CDUINode* pParent)
{
    QD_WRAP_BEGIN
    IDUIControlIF* pControl = pManager->CreateControl(nullptr, pPane, pParent, this);
    SetControl(pControl);
    // The control joins a layout only if the parent has a control that offers one; otherwise it is
    // generated without this step.
    if (pControl != nullptr && pParent != nullptr && pParent->GetControl() != nullptr)
    {
        if (IDUILayoutIF* pLayout = pParent->GetControl()->GetLayoutIF())
            pLayout->AddChild(pControl);
    }
    if (pControl != nullptr)
    {
        if (m_pIOData != nullptr)
        {
            // The list goes in before the value, so the control already has its choices when
            // UpdateFromIOData fills it.
            if (CDUIEnumList* pEnum = m_pIOData->GetEnumList())
                pControl->SetEnumList(pEnum);
            pControl->UpdateFromIOData(m_pIOData);
            // The caption is resolved again with the item's data type unless it cannot change by that.
            if (!pManager->IsTextUnchanged(m_nCaptionVersion))
                m_strCaptionResolved =
                    pManager->GetText(m_strCaption.GetBuffer(), &m_strCaptionShortcut, m_pIOData->GetDataType());
            pControl->SetCaption(m_strCaptionResolved.GetBuffer(), m_strCaptionShortcut.GetBuffer(), 0, 0);
        }
        if (const CQDString& strImage = GetImage(); strImage.GetLength() != 0)
        {
            // The attribute is resolved as a text first, so the name of the image can itself come
            // from the manager's texts. If no stream is found, the control simply gets no image.
            const CQDString strPath = pManager->GetText(strImage.GetBuffer(), nullptr, nullptr);
            if (IQDStream* pStream = pManager->GetImageStream(strPath.GetBuffer()))
                pControl->SetImage(pStream, 0, 0);
        }
        // Both texts are empty while the node has no record of its seldom-set texts.
        if (m_pRareTexts != nullptr)
        {
            if (const CQDString& strSystemImage = GetSystemImage(); strSystemImage.GetLength() != 0)
                pControl->SetSystemImage(pManager->GetMessageBoxType(strSystemImage.GetBuffer()));
            // Nodes of type "Animation" do not come this way after a load, since LoadElement moved
            // their animation to the image; this serves other types that carry an animation.
            if (const CQDString& strAnimation = GetAnimation(); strAnimation.GetLength() != 0)
            {
                const CQDString strPath = pManager->GetText(strAnimation.GetBuffer(), nullptr, nullptr);
                if (IQDStream* pStream = pManager->GetAnimationStream(strPath.GetBuffer()))
                    pControl->SetAnimation(pStream, 0, 0);
            }
        }
    }
    // Runs even if no control was made, in which case the children find no parent control to join.
    // The node's own control is shown only after its children have been generated.
    GenerateChildren(pManager, pPane);
    if (pControl != nullptr)
    {
        pControl->SetVisible(true);
        pControl->SelectGroup(nullptr);
    }
    QD_WRAP_END(kModule, kFile)
}

void CDUINode::GenerateChildren(CDUIManager* pManager, CDUIPane* pPane)
{
    QD_WRAP_BEGIN
    for (CDUINodeIterator it = GetChildIterator(); !it.IsEnd(); it.Next())
        it.Get()->Generate(pManager, pPane, this);
    QD_WRAP_END(kModule, kFile)
}

void CDUINode::SetVisible(bool bVisible, CDUIManager* pManager)
{
    if (m_pControl != nullptr)
        m_pControl->SetVisible(bVisible);
    // The action runs only for a pane being shown, not for one being hidden, and callers can
    // suppress it by passing no manager. Children are not touched.
    if (bVisible && pManager != nullptr && m_eKind == DUI_NODE_KIND_PANE)
        pManager->ExecuteNodeAction(this, "PaneVisible", nullptr);
}

void CDUINode::ReleaseEventThread()
{
    // Panes hold a thread; the many nodes without one make no call.
    if (m_pDUIEventThread != nullptr)
        CDUIEventThread::TerminateAndRelease(m_pDUIEventThread);
}

// The event thread ends first, then the children's controls go, then the node's own, so no control
// outlives the one it sits in. The nodes themselves stay with their loaded data.
void CDUINode::DestroyControls()
{
    ReleaseEventThread();
    for (CDUINodeIterator it = GetChildIterator(); !it.IsEnd(); it.Next())
        it.Get()->DestroyControls();
    DestroyOwnControl();
}

// Goes further than DestroyControls: the child nodes are deleted too, and only this node remains,
// without children. Pointers to any node below it are invalid afterwards.
void CDUINode::DestroyControlsAndChildren()
{
    ReleaseEventThread();
    if (m_pChildren != nullptr)
    {
        m_pChildren->DestroyNodes();
        delete m_pChildren;
        m_pChildren = nullptr;
    }
    DestroyOwnControl();
}

void CDUINode::DestroyOwnControl()
{
    if (m_pControl != nullptr)
    {
        IDUIControlIF* pControl = m_pControl;
        // Cleared before Destroy, so that a call coming back to this node during the destruction
        // finds no control and cannot destroy it twice.
        m_pControl = nullptr;
        pControl->Destroy();
    }
}

void CDUINode::UpdateControls(int nParam)
{
    // Carries values from the data items to the controls, the opposite way to CheckValues. A node
    // that is not bound is passed over, but its children are still updated.
    if (IsControlKind(m_eKind) && m_pIOData != nullptr && m_pControl != nullptr)
        m_pControl->UpdateFromIOData(m_pIOData);
    for (CDUINodeIterator it = GetChildIterator(); !it.IsEnd(); it.Next())
        it.Get()->UpdateControls(nParam);
}

CDUINode* CDUINode::FindActiveNode()
{
    // The node is asked before its children, so if a group and a control inside it both report
    // active, the group is returned.
    if (m_pControl != nullptr && m_pControl->IsActive())
        return this;
    for (CDUINodeIterator it = GetChildIterator(); !it.IsEnd(); it.Next())
        if (CDUINode* pFound = it.Get()->FindActiveNode())
            return pFound;
    return nullptr;
}

void CDUINode::GetControlValues(CDUIManager* pManager)
{
    CQDString strName;
    CQDString strMessage;
    // Without checking, nothing in CheckValues can fail, so the result is always true and the two
    // strings remain unused.
    CheckValues(pManager, false, strName, strMessage, true);
}

// Stops at the first failure, and values accepted before it stay stored. With controls A, B and C
// where B fails, A is already in its item, B and C are not, and strErrorName is "B".
bool CDUINode::CheckControlValues(CDUIManager* pManager, CQDString& strErrorName, CQDString& strErrorMessage,
                                  bool bShowError)
{
    return CheckValues(pManager, true, strErrorName, strErrorMessage, bShowError);
}

bool CDUINode::CheckValues(CDUIManager* pManager, bool bCheckAndRun, CQDString& strErrorName,
                           CQDString& strErrorMessage, bool bShowError)
{
    if (IsControlKind(m_eKind))
    {
        // Counts as passed and also leaves out the children, so a disabled group keeps its whole
        // subtree from being checked or stored.
        if (m_pControl != nullptr && !m_pControl->IsEnabled())
            return true;
        const bool bBound = m_pIOData != nullptr && m_pControl != nullptr;
        CDUIDataType* pDataType = bBound ? m_pIOData->GetDataType() : nullptr;
        bool bSkip = false;
        if (bBound && !m_pIOData->IsCheckForced() && !m_bForceCheck)
        {
            CQDVariant value;
            ReadControlValue(m_pControl, m_pIOData, value);
            CQDVariant converted;
            m_pIOData->ConvertValue(value, converted);
            CQDVariant current;
            m_pIOData->GetValue(current);
            // Skips a control whose value has not changed. If the item converts text to a number
            // and holds 5, then "5" is skipped, while "05" converts to 5 but reads differently and
            // is therefore checked and stored. The skip also leaves out both actions, but not the
            // children. A forced check on the item or the node avoids it.
            bSkip = converted.ToString("") == value.ToString("") && converted.IsEqual(current);
        }
        if (!bSkip)
        {
            bool bVerdict = true;
            if (bCheckAndRun)
            {
                CQDScriptParams params;
                // The script's parameter 0 tells whether messages may be shown.
                params.InsertNewAt(0)->SetBool(bShowError);
                bVerdict = pManager->ExecuteNodeAction(this, "Checking", &params);
            }
            bool bFailed = !bVerdict;
            CQDString strError;
            if (bBound && !bFailed)
            {
                CQDVariant value;
                // Read anew instead of reusing the value from above, because the "Checking" script
                // may have changed the control in the meantime.
                ReadControlValue(m_pControl, m_pIOData, value);
                if (bCheckAndRun && pDataType != nullptr)
                    bFailed = !pDataType->Check(value, strError, -1);
                // Reached only after both the script and the data type have accepted the value, so
                // a rejected value never gets into the item.
                if (!bFailed)
                    m_pIOData->SetValue(value);
            }
            if (bFailed)
            {
                strErrorName = m_strName;
                // When the script refused, strError is empty and strErrorMessage keeps what the
                // caller passed in. Only a failed type check replaces it.
                if (strError.GetLength() != 0)
                    strErrorMessage = pManager->GetText(strError.GetBuffer(), nullptr, pDataType);
                if (m_pControl != nullptr)
                {
                    if (bShowError && strErrorMessage.GetLength() != 0)
                        m_pControl->ShowWarningMessageBox(strErrorMessage.GetBuffer(),
                                                          pManager->GetTitle("").GetBuffer());
                    m_pControl->SetFocus();
                }
                return false;
            }
            // Runs after the value is stored, so the script finds the new value in the item, but
            // before the children are checked.
            if (bCheckAndRun)
                pManager->ExecuteNodeAction(this, "Checked", nullptr);
        }
    }
    for (CDUINodeIterator it = GetChildIterator(); !it.IsEnd(); it.Next())
        if (!it.Get()->CheckValues(pManager, bCheckAndRun, strErrorName, strErrorMessage, bShowError))
            return false;
    return true;
}

bool CDUINode::IsModify(CDUIManager* pManager)
{
    // A hidden or disabled control does not count as modified, yet its children are still asked,
    // unlike in CheckValues.
    if (IsControlKind(m_eKind) && m_pIOData != nullptr && m_pControl != nullptr && m_pControl->IsEnabled() &&
        m_pControl->IsVisible())
    {
        CQDVariant value;
        m_pControl->GetValue(&value, 0, 0);
        CQDVariant current;
        m_pIOData->GetValue(current);
        if (value.GetType() == QD_VT_STRING && current.GetType() == QD_VT_STRING)
        {
            // Both texts are brought to the same character set first. An "é" is one byte in
            // Latin-1 and two in UTF-8, and would otherwise look like a change.
            if (value.GetString().Convert(current.GetString().GetCharset()) != current.GetString())
                return true;
        }
        else if (!value.IsEqual(current))
            return true;
    }
    for (CDUINodeIterator it = GetChildIterator(); !it.IsEnd(); it.Next())
        if (it.Get()->IsModify(pManager))
            return true;
    return false;
}

CDUINodeCollection& CDUINodeCollection::operator=(const CDUINodeCollection& other)
{
    TQDStringKeyCollection::operator=(other);
    return *this;
}

// Removed here and not left to the base class: once a base destructor runs, a virtual call no
// longer reaches this class's DeleteObject.
CDUINodeCollection::~CDUINodeCollection() { RemoveAll(); }

void CDUINodeCollection::DestroyNodes()
{
    CQDThreadLock lock(&m_ThreadSync);
    if (!lock.Lock())
        return;
    // Emptied first, so that no name leads to a node that is being deleted.
    m_Index.Clear();
    // The cells are dropped together at the end; should a destruction throw, the nodes already
    // gone are unlinked first.
    size_t nGone = 0;
    try
    {
        for (CDUINode* pNode : m_List)
        {
            pNode->DestroyControlsAndChildren();
            delete pNode;
            // Counted only once the node is deleted, so the one whose destruction throws stays in
            // the list. If the third of five throws, nGone is 2, two cells are dropped and three
            // nodes remain owned by the list, though no longer in the index.
            ++nGone;
        }
    }
    catch (...)
    {
        for (; nGone > 0; --nGone)
            m_List.pop_front();
        throw;
    }
    m_List.clear();
}

// Gives null without memory instead of throwing. Nodes made by the collection are plain CDUINode
// objects, matched by the delete in DeleteObject.
CDUINode* CDUINodeCollection::CreateObject(const char* szName) { return new (std::nothrow) CDUINode(szName); }

void CDUINodeCollection::DeleteObject(CDUINode* pNode) { delete pNode; }

// QDDUI - dialog framework
// DUIXmlGenerator: CDUIXmlGenerator, composes a device's definition set from the template set,
// the device's peculiar information and its current values.
#include "DUIXmlGenerator.h"

#include <map>
#include <mutex>
#include <vector>

#include "DUIBaseType.h"
#include "DUIDeviceValue.h"
#include "DUIInfoSet.h"
#include "DUIXmlGeneratorIF.h"
#include "QDByteArray.h"
#include "QDException.h"
#include "QDHexDigit.h"
#include "QDIconvWrapper.h"
#include "QDScriptCollection.h"
#include "QDTrace.h"
#include "QDVariant.h"
#include "QDXmlElement.h"
#include "QDXmlText.h"

namespace
{
// Passed with every trace and wrapped exception here, together with kFile, so a report names the
// module and the source.
constexpr const char* kModule = "QDDUIFW";
constexpr const char* kFile = "DUIXmlGenerator";

constexpr const char* kPeculiarList = "PeculiarList";
constexpr const char* kCondition = "Condition";
constexpr const char* kPeculiarFile = "PeculiarFile";
constexpr const char* kTemplateSet = "TemplateSet";
constexpr const char* kTemplate = "Template";
constexpr const char* kDeviceInfo = "DeviceInfo";
constexpr const char* kDeviceInformation = "DeviceInformation";
constexpr const char* kData = "Data";

// Peculiar item kinds.
constexpr int kKindDeviceInfo = 0;
// Kind 1 items are keyed by their "name" attribute alone but matched in the target by node name
// and "name" together; a kind 0 item is matched by node name only.
constexpr int kKindNamed = 1;
// Kind 2 items nest, so their key and their place in the target come from the whole chain of
// ancestors below the section root.
constexpr int kKindLayout = 2;

// Directive attributes.
constexpr const char* kSource = "qdduigen:source";
// "out" items are not read from the device, "in" items are not written back, and "fix" items do
// neither: their source attribute is itself the value.
constexpr const char* kIoType = "qdduigen:ioType";
constexpr const char* kMask = "qdduigen:mask";
// "bit" or "byte" selects a part of the device value through divStart and divSize, counted in bits
// or bytes accordingly; with other text the whole value is used.
constexpr const char* kDivide = "qdduigen:divide";
constexpr const char* kDivStart = "qdduigen:divStart";
constexpr const char* kDivSize = "qdduigen:divSize";
// Takes effect for the exact text "true"; the item then removes its counterpart from the target
// instead of adding or changing one.
constexpr const char* kDeleteElement = "qdduigen:deleteElement";
// Names the sibling at which a new element goes: by node name for device information, by the
// "name" attribute of a same-named node for the other kinds.
constexpr const char* kInsertPosition = "qdduigen:insertPosition";

// The identifying attribute of a document type when templates of one type merge.
const char* IdentifyingAttribute(const CQDString& type)
{
    if (type == "StringInfo")
        return "id";
    if (type == "SettingItems" || type == "DataTypes" || type == "UILayout")
        return "name";
    return "";
}

CQDXmlElement* AsElement(IQDXmlNode* node)
{
    // Text and other non-element nodes give null as well, so the cast is made for real elements
    // only and callers need a single null test.
    return node != nullptr && node->GetNodeType() == QD_XML_ELEMENT_NODE ? static_cast<CQDXmlElement*>(node) : nullptr;
}

// The child elements of an element, taken before the caller changes the list.
std::vector<CQDXmlElement*> ChildElements(CQDXmlElement* element)
{
    std::vector<CQDXmlElement*> children;
    // A null element gives an empty vector, which lets callers pass the result of DataElement or a
    // missing root straight in and simply loop zero times.
    if (element == nullptr)
        return children;
    for (CQDXmlNodeIterator it = element->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        if (CQDXmlElement* child = AsElement(it.Get()))
            children.push_back(child);
    }
    return children;
}

// The first "Data" child of a device-information document's root.
CQDXmlElement* DataElement(CQDXmlDocument* document)
{
    CQDXmlElement* root = document != nullptr ? document->GetDocumentElement() : nullptr;
    return root != nullptr ? root->GetChildElement(kData) : nullptr;
}

// The text of the item's first text child; empty without one.
CQDString FirstText(CQDXmlElement* item)
{
    CQDXmlText* text = item->GetFirstTextNode();
    return text != nullptr ? text->GetNodeValue() : CQDString();
}

// A bit part: divStart modulo 32, divSize clamped to the bits there are.
struct SBitPart
{
    uint32_t shift;
    uint32_t width;
    // Width 32 needs its own case because shifting a 32-bit value by 32 is undefined in C++. Width
    // 4 gives 0xF, and width 0 gives 0, which selects no bits.
    uint32_t Mask() const { return width >= 32 ? 0xffffffffu : ((1u << width) - 1u); }
};

// Brings both numbers into a range that can be shifted by: divStart 35 becomes 3 and -1 becomes
// 31, while divSize 40 becomes 32 and a missing or negative one 0.
SBitPart BitPart(CQDXmlElement* item)
{
    const int32_t start = item->GetAttribute(kDivStart).ToLong(0);
    const int32_t size = item->GetAttribute(kDivSize).ToLong(0);
    SBitPart part;
    // The remainder of a negative number is negative in C++, hence the added 32 and the second
    // modulo: -1 % 32 is -1, then 31.
    part.shift = static_cast<uint32_t>(((start % 32) + 32) % 32);
    part.width = size <= 0 ? 0u : static_cast<uint32_t>(size > 32 ? 32 : size);
    return part;
}

// A byte part: first byte and count, negative ones as 0.
void BytePart(CQDXmlElement* item, int& start, int& size)
{
    // The upper end is not checked here, since the length of the value is unknown at this point;
    // both callers cut the range to the bytes they have.
    start = item->GetAttribute(kDivStart).ToLong(0);
    size = item->GetAttribute(kDivSize).ToLong(0);
    if (start < 0)
        start = 0;
    if (size < 0)
        size = 0;
}

// The base type and charset of an item: UTF-8 unless a HexString names a known charset.
void ItemType(CQDXmlElement* item, int& baseType, int& charset)
{
    baseType = DUIGetBaseType(item->GetAttribute("type").GetBuffer());
    charset = QD_CHARSET_UTF8;
    if (baseType == DUI_BASETYPE_HEXSTRING)
    {
        // Only a HexString item looks at its charset attribute. A name that is not recognised
        // keeps UTF-8 instead of failing the item.
        const int named = CQDIconvWrapper::GetCharsetFromName(item->GetAttribute("charset").GetBuffer());
        if (named != QD_CHARSET_NONE)
            charset = named;
    }
}

// The item's mask, when it has one; a mask that does not parse is refused.
bool ItemMask(CQDXmlElement* item, uint32_t& mask)
{
    const CQDString text = item->GetAttribute(kMask);
    // No mask is different from a mask of zero: without one the value passes unchanged, while "0"
    // clears all its bits on reading and keeps all the device's bits on writing.
    if (text.GetLength() == 0)
        return false;
    // A bad mask throws rather than being ignored, because going on without it would read or
    // overwrite bits the definition meant to leave out.
    if (!CDUIXmlGenerator::ParseMask(text, mask))
    {
        TraceError(kModule, kFile, __LINE__, kMask, "item %s: \"%s\" is not a hexadecimal mask",
                   item->GetNodeName().GetBuffer(), text.GetBuffer());
        QD_THROW(EQDInvalidParamException, kModule, kFile);
    }
    return true;
}

// Whether the item takes part in writing back.
bool IsWritable(CQDXmlElement* item)
{
    const CQDString ioType = item->GetAttribute(kIoType);
    // An item must be marked modified to be written; "modify" defaults to false and "enable" to
    // true, so values that were just read and never edited are not sent back.
    return item->GetAttributeBool("enable", true) && item->GetAttributeBool("modify", false) &&
           item->GetAttribute(kSource).GetLength() != 0 && ioType != "in" && ioType != "fix";
}

void CopyScripts(CQDScriptCollection* source, CQDScriptCollection* target)
{
    // Either side may be null, as when there is no action script for a name; the target then keeps
    // what it has. Copying a collection onto itself is skipped too.
    if (source != nullptr && target != nullptr && source != target)
        target->CopyFrom(*source);
}
} // namespace

CDUIXmlGenerator::CDUIXmlGenerator() : m_TemplateSets(false), m_TemplateList(false) {}

CDUIXmlGenerator::~CDUIXmlGenerator() = default;

bool CDUIXmlGenerator::ParseMask(const CQDString& text, uint32_t& mask)
{
    const char* p = text.GetBuffer();
    int n = text.GetLength();
    // The prefix is optional and does not count towards the digits: "0x0000FF00" leaves eight
    // digits and is accepted, while a bare "0x" leaves none and is refused below.
    if (n > 1 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
    {
        p += 2;
        n -= 2;
    }
    // Eight hexadecimal digits are exactly 32 bits, so the shifts below cannot push a digit out of
    // the value.
    if (n < 1 || n > 8)
        return false;
    uint32_t value = 0;
    for (int i = 0; i < n; ++i)
    {
        const int digit = QDHexDigitValue(static_cast<unsigned char>(p[i]));
        if (digit < 0)
            return false;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    // The output is set only after every digit has parsed; on failure the caller's mask stays as
    // it was.
    mask = value;
    return true;
}

// ---- template sets ------------------------------------------------------------------------------

void CDUIXmlGenerator::LoadTemplateSet(CQDXmlDocument* document)
{
    QD_WRAP_BEGIN
        if (document == nullptr)
            return;
        // Takes the lock exclusively, while FindTemplateSet and Generate share it, so the template
        // document is not replaced during a search or a generation. A null document returns
        // earlier and keeps the loaded set.
        std::unique_lock<std::shared_mutex> hold(m_Lock);
        // Both lookups are filled from nodes of the template document, so they are emptied before
        // CopyFrom replaces its content; otherwise they could still refer to the old nodes.
        m_TemplateSets.Clear();
        m_TemplateList.Clear();
        m_TemplateDocument.CopyFrom(document);
        CQDXmlElement* root = m_TemplateDocument.GetDocumentElement();
        // With another root the lookups stay empty: FindTemplateSet tests the same root name and
        // answers false, and Generate finds no set by name.
        if (root == nullptr || root->GetNodeName() != kPeculiarList)
            return;
        CQDXmlNodeList sets(false);
        root->GetElementsByTagName(kTemplateSet, &sets);
        for (CQDXmlNodeIterator it = sets.Begin(); !it.IsEnd(); it.Next())
        {
            const CQDString name = static_cast<CQDXmlElement*>(it.Get())->GetAttribute("name");
            // When two template sets share a name the first in the list wins; later ones cannot be
            // reached by name.
            if (m_TemplateSets.GetNamedItem(name.GetBuffer()) == nullptr)
                m_TemplateSets.SetNamedItemAs(name.GetBuffer(), it.Get());
        }
        root->GetElementsByTagName(kTemplate, &m_TemplateList);
    QD_WRAP_END(kModule, kFile)
}

CQDXmlNodeList& CDUIXmlGenerator::GetTemplateList() { return m_TemplateList; }

// Evaluates the conditions of the loaded list against the device and returns the set and file
// names of the first entry that fits. All outputs are cleared first, so after a false answer none
// holds a value from an earlier call, except that templateSet may name a set that is not loaded.
bool CDUIXmlGenerator::FindTemplateSet(IDUIXmlGeneratorIF* pIF, CQDString& templateSet, CQDString& peculiarFile,
                                       CQDString& uiActionFile, CQDString& settingItemActionFile,
                                       IQDXmlNode** ppPeculiarFile)
{
    QD_WRAP_BEGIN
        templateSet.Empty();
        peculiarFile.Empty();
        uiActionFile.Empty();
        settingItemActionFile.Empty();
        if (ppPeculiarFile != nullptr)
            *ppPeculiarFile = nullptr;
        std::shared_lock<std::shared_mutex> hold(m_Lock);
        CQDXmlElement* root = m_TemplateDocument.GetDocumentElement();
        if (pIF == nullptr || root == nullptr || root->GetNodeName() != kPeculiarList)
            return false;
        CQDXmlElement* selected = AsElement(FindPeculiarFile(pIF, root));
        // The node is handed out before the checks below, so a caller can see which entry was
        // chosen even when it is disabled or names an unknown template set. It belongs to the
        // template document and must not be used after the next LoadTemplateSet.
        if (ppPeculiarFile != nullptr)
            *ppPeculiarFile = selected;
        // A disabled entry ends the search with false; the entries after it are not tried.
        if (selected == nullptr || selected->GetAttributeBool("disable", false))
            return false;
        templateSet = selected->GetAttribute("templateSet");
        if (m_TemplateSets.GetNamedItem(templateSet.GetBuffer()) == nullptr)
            return false;
        peculiarFile = selected->GetAttribute("name");
        uiActionFile = selected->GetAttribute("uiActionFile");
        settingItemActionFile = selected->GetAttribute("settingItemActionFile");
        return true;
    QD_WRAP_END(kModule, kFile)
}

// Searches depth first in list order, and the first file element reached wins, so specific
// conditions must stand before general ones. A file element directly in the list, outside any
// condition, acts as the default for what follows it and hides later entries.
IQDXmlNode* CDUIXmlGenerator::FindPeculiarFile(IDUIXmlGeneratorIF* pIF, CQDXmlElement* element)
{
    for (CQDXmlElement* child : ChildElements(element))
    {
        const CQDString name = child->GetNodeName();
        if (name == kPeculiarFile)
            return child;
        if (name == kCondition && EvaluateCondition(pIF, child))
        {
            // A condition that holds but has no file inside does not stop the search; it goes on
            // with the next sibling.
            if (IQDXmlNode* found = FindPeculiarFile(pIF, child))
                return found;
        }
    }
    return nullptr;
}

bool CDUIXmlGenerator::EvaluateCondition(IDUIXmlGeneratorIF* pIF, CQDXmlElement* condition)
{
    const CQDString source = condition->GetAttribute("source");
    // A condition without a source holds for every device, so it can serve as a plain group or as
    // the fallback at the end of the list.
    if (source.GetLength() == 0)
        return true;
    const CQDVariant left = pIF->GetData(source.GetBuffer());
    CQDVariant right;
    // The right side is set as a string whatever the device value's type is; the comparison itself
    // is left to the operators of CQDVariant.
    right.SetString(condition->GetAttribute("value"));
    const CQDString ope = condition->GetAttribute("ope");
    if (ope.GetLength() == 0 || ope == "==")
        return left == right;
    if (ope == "!=")
        return left != right;
    if (ope == "<=")
        return left <= right;
    if (ope == ">=")
        return left >= right;
    if (ope == "<")
        return left < right;
    if (ope == ">")
        return left > right;
    // A bit test: device value 6 with "value" 2 gives 2 and holds, with "value" 1 it gives 0 and
    // fails.
    if (ope == "&")
        return (left & right).ToInt(0) != 0;
    // An operator that is not listed makes the condition fail, so the branch below it is skipped.
    return false;
}

// ---- generation ---------------------------------------------------------------------------------

void CDUIXmlGenerator::Generate(IDUIXmlGeneratorIF* pIF, const char* szTemplateSet, CDUIInfoSet* pInfoSet,
                                const char* szPeculiarFile, const char* szUIActionFile,
                                const char* szSettingItemActionFile, const char* szDataSet, int nReserved,
                                bool bProgress)
{
    QD_WRAP_BEGIN
        if (pIF == nullptr || pInfoSet == nullptr)
            QD_THROW(EQDNullObjectException, kModule, kFile);
        // The shared lock is held for the whole run, including each call back into pIF. Such a
        // callback must not call LoadTemplateSet on this object, which would wait for this lock to
        // be released.
        std::shared_lock<std::shared_mutex> hold(m_Lock);
        GenerateLocked(pIF, szTemplateSet, pInfoSet, szPeculiarFile, szUIActionFile, szSettingItemActionFile,
                       szDataSet, bProgress);
    QD_WRAP_END(kModule, kFile)
}

// Expects m_Lock to be held by the caller. It copies the set's templates into pInfoSet, merges
// those of one type, applies the peculiar information, and only then expands arrays and reads
// device values, since peculiar items can add or change the sources that are read.
void CDUIXmlGenerator::GenerateLocked(IDUIXmlGeneratorIF* pIF, const char* szTemplateSet, CDUIInfoSet* pInfoSet,
                                      const char* szPeculiarFile, const char* szUIActionFile,
                                      const char* szSettingItemActionFile, const char* szDataSet, bool bProgress)
{
    const CQDString setName(szTemplateSet == nullptr ? "" : szTemplateSet);
    const CQDString dataSet(szDataSet == nullptr ? "" : szDataSet);
    // A data set name asks for a partial run: pInfoSet is not cleared, only device information of
    // that data set is copied and read again, and layouts, types, settings and scripts are left
    // alone.
    const bool partial = dataSet.GetLength() != 0;
    if (!partial)
        pInfoSet->Clear();
    CQDXmlElement* templateSet =
        setName.GetLength() != 0 ? AsElement(m_TemplateSets.GetNamedItem(setName.GetBuffer())) : nullptr;
    // Returns before the start event, so a caller gets no progress for an unknown or empty set. In
    // a full run pInfoSet has been cleared by then.
    if (templateSet == nullptr || pIF->IsCancel() || templateSet->GetChildNodes()->GetLength() == 0)
        return;

    // One more than the entries, the last step standing for peculiar information and device
    // values. The first nine entries are reported singly, then about each tenth: 45 entries give
    // count 46 and step 4, so 1 to 9, then 12, 16 and so on to 44, and finally 46.
    const int count = templateSet->GetChildNodes()->GetLength() + 1;
    const int step = count > 9 ? count / 10 : 1;
    if (bProgress)
        pIF->OnProgress(DUI_EVENT_START_PACKETLIST, count);

    std::vector<CQDXmlDocument*> deviceInfos;
    // One merged document per type, used for everything but device information, whose documents
    // stay separate and are gathered in deviceInfos for the later steps.
    std::map<CQDString, CQDXmlDocument*> runDocuments;
    int i = 0;
    for (CQDXmlNodeIterator it = templateSet->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
    {
        ++i;
        // Cancelling leaves pInfoSet with the documents copied so far, without peculiar
        // information or device values, and without a final progress event.
        if (pIF->IsCancel())
            return;
        CQDXmlElement* entry = AsElement(it.Get());
        if (entry != nullptr && entry->GetNodeName() == kTemplate)
        {
            const CQDString name = entry->GetAttribute("name");
            const CQDString type = entry->GetAttribute("type");
            const int kind = CDUIInfoSet::GetFileKind(type.GetBuffer());
            if (kind == DUI_FILE_KIND_XML)
            {
                CQDXmlDocument* source = pIF->GetDefineDocument(name.GetBuffer(), type.GetBuffer());
                if (source != nullptr && type == kDeviceInfo)
                {
                    const CQDString entrySet = entry->GetAttribute("dataSet");
                    if (!partial || entrySet == dataSet)
                    {
                        CQDXmlDocument* document = pInfoSet->Add(kDeviceInfo, name.GetBuffer());
                        document->CopyFrom(source);
                        document->SetFileType(kDeviceInfo);
                        document->SetFileName(name.GetBuffer());
                        // Keeps the entry's data set name with the document, so it can still be
                        // told which set it came from after generation.
                        document->SetUserString(entrySet.GetBuffer());
                        deviceInfos.push_back(document);
                    }
                }
                else if (source != nullptr && !partial)
                {
                    // The reference points into the map, so the assignment below also records the
                    // document; the first template of a type takes the null branch, later ones
                    // merge into it.
                    CQDXmlDocument*& runDocument = runDocuments[type];
                    if (runDocument == nullptr)
                    {
                        // The merged document is named after set and type: set "A" and type
                        // "UILayout" give "A_UILayout.xml".
                        CQDString fileName = setName;
                        fileName += "_";
                        fileName += type.GetBuffer();
                        fileName += ".xml";
                        runDocument = pInfoSet->Add(type.GetBuffer(), fileName.GetBuffer());
                        runDocument->CopyFrom(source);
                        runDocument->SetFileType(type.GetBuffer());
                        runDocument->SetFileName(fileName.GetBuffer());
                    }
                    else if (runDocument->GetDocumentElement() != nullptr && source->GetDocumentElement() != nullptr)
                    {
                        runDocument->GetDocumentElement()->MergeElement(source->GetDocumentElement(),
                                                                        IdentifyingAttribute(type));
                    }
                }
            }
            else if (kind == DUI_FILE_KIND_SCRIPT && !partial)
            {
                CQDScriptCollection* scripts = pIF->GetActionScript(name.GetBuffer(), type.GetBuffer());
                CopyScripts(scripts, type == "SettingItemAction" ? pInfoSet->GetSettingItemActions()
                                                                 : pInfoSet->GetUIActions());
            }
        }
        if (pIF->IsCancel())
            return;
        if (bProgress && (i < 10 || i % step == 0))
            pIF->OnProgress(DUI_EVENT_DONE_ONE_PACKET, i);
    }

    CQDXmlNamedNodeMap deviceInfoItems(false);
    CQDXmlNamedNodeMap dataTypeItems(false);
    CQDXmlNamedNodeMap settingItems(false);
    CQDXmlNamedNodeMap layoutItems(false);
    LoadPeculiarInfo(pIF, szPeculiarFile, partial, deviceInfoItems, dataTypeItems, settingItems, layoutItems);
    for (CQDXmlDocument* document : deviceInfos)
    {
        // The order matters: an array item that comes from peculiar information must be present
        // before expansion, and the elements made by expansion need their source before values are
        // read.
        ApplyPeculiarInfo(pInfoSet, document, kDeviceInfo, setName.GetBuffer(), kKindDeviceInfo, kDeviceInformation,
                          DUI_DEVICE_INFO_NAMESPACE, deviceInfoItems);
        ExpandArrays(pIF, document);
        ReadDeviceValues(pIF, document);
    }
    if (!partial)
    {
        const struct
        {
            const char* type;
            int kind;
            const char* root;
            CQDXmlNamedNodeMap* items;
        } sections[] = {{"DataTypes", kKindNamed, "DataTypes", &dataTypeItems},
                        {"SettingItems", kKindNamed, "SettingItems", &settingItems},
                        {"UILayout", kKindLayout, "UILayoutTree", &layoutItems}};
        for (const auto& section : sections)
        {
            // Without a template of this type null is passed, and ApplyPeculiarInfo makes a
            // document only if there are items to put into it.
            auto run = runDocuments.find(CQDString(section.type));
            ApplyPeculiarInfo(pInfoSet, run == runDocuments.end() ? nullptr : run->second, section.type,
                              setName.GetBuffer(), section.kind, section.root, DUI_DYNAMIC_UI_NAMESPACE,
                              *section.items);
        }
        // The scripts named by the peculiar entry are copied after those of the template set, into
        // the same two collections.
        CopyScripts(pIF->GetActionScript(szSettingItemActionFile, "SettingItemAction"),
                    pInfoSet->GetSettingItemActions());
        CopyScripts(pIF->GetActionScript(szUIActionFile, "UIAction"), pInfoSet->GetUIActions());
    }
    if (bProgress)
        pIF->OnProgress(DUI_EVENT_DONE_ONE_PACKET, count);
}

// ---- peculiar information -----------------------------------------------------------------------

void CDUIXmlGenerator::LoadPeculiarInfo(IDUIXmlGeneratorIF* pIF, const char* szPeculiarFile, bool bPartial,
                                        CQDXmlNamedNodeMap& deviceInfo, CQDXmlNamedNodeMap& dataTypes,
                                        CQDXmlNamedNodeMap& settingItems, CQDXmlNamedNodeMap& layout)
{
    // Without a peculiar file the four maps stay empty, and ApplyPeculiarInfo then returns at once
    // for each section.
    if (szPeculiarFile == nullptr || *szPeculiarFile == '\0')
        return;
    CQDXmlDocument* document = pIF->GetDefineDocument(szPeculiarFile, DUI_PECULIAR_INFO_TYPE);
    CQDXmlElement* root = document != nullptr ? document->GetDocumentElement() : nullptr;
    for (CQDXmlElement* section : ChildElements(root))
    {
        const CQDString name = section->GetNodeName();
        // The "Data" section is collected in a partial run too, because the device-information
        // documents are copied afresh from the templates there and would otherwise lose their
        // peculiar items.
        if (name == kData)
            CollectPeculiarItems(kKindDeviceInfo, kDeviceInformation, section, deviceInfo);
        else if (bPartial)
            continue;
        else if (name == "DataTypes")
            CollectPeculiarItems(kKindNamed, "DataTypes", section, dataTypes);
        else if (name == "SettingItems")
            CollectPeculiarItems(kKindNamed, "SettingItems", section, settingItems);
        else if (name == "UILayoutTree")
            CollectPeculiarItems(kKindLayout, "UILayoutTree", section, layout);
    }
}

void CDUIXmlGenerator::CollectPeculiarItems(int nKind, const char* szRootName, CQDXmlElement* element,
                                            CQDXmlNamedNodeMap& map)
{
    for (CQDXmlElement* child : ChildElements(element))
    {
        const CQDString key = MakePeculiarKey(nKind, szRootName, child);
        // Of two items with the same key the first is kept. The continue also skips the recursion,
        // so the children of a dropped layout item are not collected on their own.
        if (key.GetLength() == 0 || map.GetNamedItem(key.GetBuffer()) != nullptr)
            continue;
        // The map refers to the element inside the peculiar document, and ApplyPeculiarItem later
        // climbs its parents; it must therefore stay in place there until the items are applied.
        map.SetNamedItemAs(key.GetBuffer(), child);
        if (nKind == kKindLayout)
            CollectPeculiarItems(nKind, szRootName, child, map);
    }
}

CQDString CDUIXmlGenerator::MakePeculiarKey(int nKind, const char* szRootName, CQDXmlElement* element)
{
    if (element == nullptr)
        return CQDString();
    if (nKind == kKindDeviceInfo)
        return element->GetNodeName();
    if (nKind == kKindNamed)
        return element->GetAttribute("name");
    if (nKind != kKindLayout)
        return CQDString();
    CQDString key;
    // Builds the key from the element outwards, stopping at the section root. An "Item" named "b"
    // inside a "Group" named "a" gives "b.Item.a.Group", so equal names under different parents do
    // not collide.
    for (CQDXmlElement* e = element; e != nullptr && e->GetNodeName() != szRootName; e = AsElement(e->GetParentNode()))
    {
        if (key.GetLength() != 0)
            key += ".";
        key += e->GetAttribute("name").GetBuffer();
        key += ".";
        key += e->GetNodeName().GetBuffer();
    }
    return key;
}

void CDUIXmlGenerator::ApplyPeculiarInfo(CDUIInfoSet* pInfoSet, CQDXmlDocument* document, const char* szTypeName,
                                         const char* szFileName, int nKind, const char* szRootName,
                                         const char* szNamespace, CQDXmlNamedNodeMap& map)
{
    // Returning here also avoids adding an empty document for a type that has neither templates
    // nor peculiar items.
    if (map.GetLength() == 0)
        return;
    if (document == nullptr)
        document = pInfoSet->Add(szTypeName, szFileName);
    CQDXmlElement* root = document->GetDocumentElement();
    if (root == nullptr)
    {
        root = document->CreateElement(szRootName);
        if (szNamespace != nullptr && *szNamespace != '\0')
            root->SetAttribute("xmlns", szNamespace);
        document->AppendChild(root);
    }
    CQDXmlElement* target = root;
    // Device values sit one level below the root, so the items go into the first "Data" element,
    // made here when missing; the other types take them directly under the root.
    if (CQDString(szTypeName) == kDeviceInfo)
    {
        CQDXmlNodeList found(false);
        root->GetElementsByTagName(kData, &found);
        target = found.GetLength() > 0 ? AsElement(found.Item(0)) : nullptr;
        if (target == nullptr)
        {
            target = document->CreateElement(kData);
            root->AppendChild(target);
        }
    }
    for (CQDXmlNodeIterator it = map.Begin(); !it.IsEnd(); it.Next())
        ApplyPeculiarItem(nKind, szRootName, document, target, static_cast<CQDXmlElement*>(it.Get()));
}

// Walks from the target down the item's path. Where the whole path exists the element is changed
// or deleted; at the first missing level the peculiar element of that level is copied in.
void CDUIXmlGenerator::ApplyPeculiarItem(int nKind, const char* szRootName, CQDXmlDocument* document,
                                         CQDXmlElement* target, CQDXmlElement* item)
{
    const bool erase = item->GetAttribute(kDeleteElement) == "true";
    // The item and its ancestors below the section, outermost first; a device-information item
    // stands alone (it is matched among the children of the target "Data").
    std::vector<CQDXmlElement*> path;
    for (CQDXmlElement* e = item; e != nullptr && e->GetNodeName() != szRootName; e = AsElement(e->GetParentNode()))
    {
        path.insert(path.begin(), e);
        if (nKind == kKindDeviceInfo)
            break;
    }
    // A kind-1 or kind-2 item sits in a section named as its root; anything above it is not part
    // of the path.
    const bool named = nKind != kKindDeviceInfo;
    CQDXmlElement* current = target;
    bool inserted = false;
    for (size_t step = 0; step < path.size(); ++step)
    {
        CQDXmlElement* e = path[step];
        const CQDString name = e->GetNodeName();
        const CQDString key = e->GetAttribute("name");
        CQDXmlElement* match = nullptr;
        for (CQDXmlElement* child : ChildElements(current))
        {
            // The loop does not stop at a hit, so among several matching children the last one is
            // used.
            if (child->GetNodeName() == name && (!named || child->GetAttribute("name") == key))
                match = child;
        }
        if (match != nullptr)
        {
            current = match;
            continue;
        }
        // With a level missing there is nothing to delete, and a deletion must not create the
        // ancestors it looks for.
        if (erase)
            return;
        // The element belongs to the peculiar document, so a copy made by the target document is
        // inserted instead of the original.
        auto* copy = static_cast<CQDXmlElement*>(document->ImportNode(e));
        const CQDString position = e->GetAttribute(kInsertPosition);
        if (position.GetLength() == 0)
        {
            current->AppendChild(copy);
        }
        else
        {
            CQDXmlNodeList* children = current->GetChildNodes();
            CQDXmlNodeIterator at = children->Begin();
            for (; !at.IsEnd(); at.Next())
            {
                CQDXmlElement* child = AsElement(at.Get());
                if (child != nullptr &&
                    (named ? child->GetNodeName() == name && child->GetAttribute("name") == position
                           : child->GetNodeName() == position))
                    break;
            }
            // A position that matches no sibling puts the copy first, whereas an item without the
            // attribute goes last.
            if (at.IsEnd())
            {
                current->InsertFirstChild(copy);
            }
            else
            {
                at.Insert(copy);
                copy->SetParentNode(current);
            }
        }
        inserted = true;
        current = copy;
        // The rest of the path is inside the copy already.
        break;
    }
    if (erase)
    {
        // Reaching this point means every level matched, so current is the element to remove. The
        // comparison keeps the section itself from being deleted when the path is empty.
        if (current != target && current->GetParentNode() != nullptr)
            current->GetParentNode()->RemoveChild(current);
        return;
    }
    // Only an element that existed already takes over the item here; a fresh copy holds its
    // content from the import.
    if (!inserted && current != target)
        current->CopyElement(item);
}

// ---- device values ------------------------------------------------------------------------------

void CDUIXmlGenerator::ExpandArrays(IDUIXmlGeneratorIF* pIF, CQDXmlDocument* document)
{
    // Turns each array item into numbered elements the other steps treat like ordinary items. The
    // list of children is taken beforehand, so the elements appended here are not visited; the
    // array item itself stays in place.
    CQDXmlElement* data = DataElement(document);
    for (CQDXmlElement* item : ChildElements(data))
    {
        if (!item->GetAttributeBool("array", false))
            continue;
        int32_t count = 0;
        const CQDString sizeSource = item->GetAttribute("arraySizeSource");
        if (sizeSource.GetLength() != 0)
        {
            CQDString text;
            DUIFormatDeviceValue(DUI_BASETYPE_DECIMAL, QD_CHARSET_UTF8, pIF->GetData(sizeSource.GetBuffer()), text);
            count = text.ToLong(0);
        }
        // The device's count comes first; the fixed "arraySize" is used when there is no size
        // source or it gives zero, a negative number or no number.
        if (count <= 0)
            count = item->GetAttribute("arraySize").ToLong(0);
        // A device value decides the count: it never makes more than the cap.
        if (count > MAX_ARRAY_ITEMS)
            count = MAX_ARRAY_ITEMS;
        const CQDString name = item->GetNodeName();
        const CQDString type = item->GetAttribute("type");
        const CQDString source = item->GetAttribute(kSource);
        const CQDString childPath = item->GetAttribute("childpath");
        // Numbering starts at 1: name "Tray", source "a.b", child path "c" and count 2 give
        // "Tray_1" reading "a.b.1.c" and "Tray_2" reading "a.b.2.c". CDUITableRow binds its array
        // cells by this same name form.
        for (int32_t i = 1; i <= count; ++i)
        {
            const std::string index = std::to_string(i);
            CQDString itemName = name;
            itemName += "_";
            itemName += index.c_str();
            CQDString itemSource = source;
            itemSource += ".";
            itemSource += index.c_str();
            itemSource += ".";
            itemSource += childPath.GetBuffer();
            CQDXmlElement* element = document->CreateElement(itemName.GetBuffer());
            element->SetAttribute("type", type.GetBuffer());
            element->SetAttribute(kSource, itemSource.GetBuffer());
            data->AppendChild(element);
        }
    }
}

void CDUIXmlGenerator::ReadDeviceValues(IDUIXmlGeneratorIF* pIF, CQDXmlDocument* document)
{
    for (CQDXmlElement* item : ChildElements(DataElement(document)))
    {
        bool empty = false;
        const CQDString text = ReadItemValue(pIF, item, empty);
        // A device value that is present but formats to nothing adds no text node and is not
        // marked; the "empty" attribute is kept for a value the device does not have.
        if (text.GetLength() != 0)
            item->AppendChild(document->CreateTextNode(text.Convert(QD_CHARSET_UTF8).GetBuffer()));
        if (empty)
            item->SetAttribute("empty", "1");
    }
}

CQDString CDUIXmlGenerator::ReadItemValue(IDUIXmlGeneratorIF* pIF, CQDXmlElement* item, bool& bEmpty)
{
    bEmpty = false;
    const CQDString source = item->GetAttribute(kSource);
    if (source.GetLength() == 0)
        return CQDString();
    const CQDString ioType = item->GetAttribute(kIoType);
    if (ioType == "out")
        return CQDString();
    if (ioType == "fix")
        return source;
    CQDVariant value = pIF->GetData(source.GetBuffer());
    if (value.IsEmpty())
    {
        bEmpty = true;
        return CQDString();
    }
    uint32_t mask = 0;
    // The mask comes before the split, so it is given in the positions of the whole value: 0xA6
    // with mask F0 is 0xA0, and bits 4 to 7 of that give 0xA.
    if (ItemMask(item, mask))
        value.SetULong(value.ToULong(0) & mask);
    const CQDString divide = item->GetAttribute(kDivide);
    if (divide == "bit")
    {
        const SBitPart part = BitPart(item);
        value.SetULong((value.ToULong(0) >> part.shift) & part.Mask());
    }
    else if (divide == "byte")
    {
        int start = 0;
        int size = 0;
        BytePart(item, start, size);
        const CQDByteArray bytes = value.ToBinary(nullptr, 0);
        // Cuts the range to what the value holds: five bytes with start 2 and size 4 yield three,
        // and a start past the end yields none.
        const int available = bytes.GetSize() > start ? bytes.GetSize() - start : 0;
        const int taken = size < available ? size : available;
        value.SetBinary(taken > 0 ? bytes.GetData() + start : nullptr, taken);
    }
    int baseType = DUI_BASETYPE_STRING;
    int charset = QD_CHARSET_UTF8;
    ItemType(item, baseType, charset);
    CQDString text;
    DUIFormatDeviceValue(baseType, charset, value, text);
    return text;
}

// Parses the item's text and merges it with the device's present value, so a bit, byte or masked
// item changes its own part and leaves the neighbours, which other items may share, as they are.
void CDUIXmlGenerator::WriteItemValue(IDUIXmlGeneratorIF* pIF, CQDXmlElement* item)
{
    if (!IsWritable(item))
        return;
    int baseType = DUI_BASETYPE_STRING;
    int charset = QD_CHARSET_UTF8;
    ItemType(item, baseType, charset);
    uint32_t mask = 0;
    const bool masked = ItemMask(item, mask);
    const CQDString source = item->GetAttribute(kSource);
    CQDVariant value;
    DUIParseDeviceValue(baseType, charset, FirstText(item).GetBuffer(), true, value);
    // Read at the moment of writing, not taken from generation time, so parts written just before
    // by other items of the same source are kept if the device reports them.
    const CQDVariant current = pIF->GetData(source.GetBuffer());
    const CQDString divide = item->GetAttribute(kDivide);
    if (divide == "bit")
    {
        const SBitPart part = BitPart(item);
        // Bits shifted past position 31 are cut off, so start 28 with size 8 covers just the top
        // four bits.
        const uint32_t m = static_cast<uint32_t>((static_cast<uint64_t>(part.Mask()) << part.shift) & 0xffffffffu);
        const uint32_t shifted = static_cast<uint32_t>((static_cast<uint64_t>(value.ToULong(0)) << part.shift) & 0xffffffffu);
        // Current 0xA6, start 4, size 4 and new value 3 give m 0xF0 and shifted 0x30, hence 0x36.
        // A new value too large for the part is cut by m and cannot spill into neighbouring bits.
        value.SetULong((shifted & m) | (current.ToULong(0) & ~m));
    }
    else if (divide == "byte")
    {
        int start = 0;
        int size = 0;
        BytePart(item, start, size);
        CQDByteArray bytes = current.ToBinary(nullptr, 0);
        const CQDByteArray fresh = value.ToBinary(nullptr, 0);
        std::vector<unsigned char> result(bytes.GetData(), bytes.GetData() + bytes.GetSize());
        // The length of the device value never changes. A start past its end leaves the bytes as
        // they are, and they are written back unaltered.
        if (start < static_cast<int>(result.size()))
        {
            const int room = static_cast<int>(result.size()) - start;
            const int zeroed = size < room ? size : room;
            // The whole part is cleared first so a shorter new value leaves no old bytes behind:
            // 11 22 33 44 with start 1, size 2 and new value AA becomes 11 AA 00 44.
            for (int i = 0; i < zeroed; ++i)
                result[static_cast<size_t>(start + i)] = 0;
            const int copied = zeroed < fresh.GetSize() ? zeroed : fresh.GetSize();
            for (int i = 0; i < copied; ++i)
                result[static_cast<size_t>(start + i)] = fresh.GetData()[i];
        }
        value.SetBinary(result.empty() ? nullptr : result.data(), static_cast<int>(result.size()));
    }
    // Applied after the split, in positions of the whole value as in ReadItemValue: bits outside
    // the mask are taken from the device, even where the part above set them.
    if (masked)
        value.SetULong((value.ToULong(0) & mask) | (current.ToULong(0) & ~mask));
    pIF->SetData(source.GetBuffer(), value, true);
}

void CDUIXmlGenerator::WriteBackDocument(IDUIXmlGeneratorIF* pIF, CQDXmlDocument* document)
{
    const std::vector<CQDXmlElement*> items = ChildElements(DataElement(document));
    // Every mask is checked before the first value goes to the device: an edit is never dropped.
    for (CQDXmlElement* item : items)
    {
        uint32_t mask = 0;
        // Called here for its exception alone; the parsed mask is dropped and WriteItemValue reads
        // it again. Items that are not written are skipped, so a bad mask on one of them does not
        // stop the others.
        if (IsWritable(item))
            ItemMask(item, mask);
    }
    for (CQDXmlElement* item : items)
        WriteItemValue(pIF, item);
}

void CDUIXmlGenerator::WriteBackDeviceInfo(IDUIXmlGeneratorIF* pIF, CDUIInfoSet* pInfoSet)
{
    QD_WRAP_BEGIN
        if (pIF == nullptr || pInfoSet == nullptr)
            return;
        for (CQDXmlNodeIterator it = pInfoSet->Begin(); !it.IsEnd(); it.Next())
        {
            auto* document = static_cast<CQDXmlDocument*>(it.Get());
            // Only device information carries values from the device; layouts, types and settings
            // in the same set are passed over. The templates are not used here, so m_Lock is not
            // taken.
            if (document->GetFileType() == kDeviceInfo)
                WriteBackDocument(pIF, document);
        }
    QD_WRAP_END(kModule, kFile)
}

// dui - dialog framework
// DUIBasicFactory: the table from node kinds and control type names to control classes.
#include "DUIBasicFactory.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <new>

#include "DUIBasicContainer.h"
#include "DUIBasicControlWithStatic.h"
#include "DUIBasicDialog.h"
#include "DUIBasicListBase.h"
#include "DUIBasicRadioButtonSet.h"
#include "DUICommonNameSortableList.h"
#include "DUINode.h"
#include "DUIPlatformIF.h"
#include "QDException.h"

namespace
{
// Turns layout nodes into controls and runs dialogs. A node of a container kind gets a container
// at once; for other nodes the type name is looked up in a constant table through an index by name
// length, and the row found picks the class and the focus flag. CreateControl then attaches the
// new object to the shared platform pointer by calling Create, and gives it up through Destroy
// when that fails. SetPlatform has to come first, since the pointer is read at each creation.
constexpr const char* kModule = "QDDUICtrl";
constexpr const char* kFile = "DUIBasicFactory";

// Read anew for each control, dialog and event. A running CDUIBasicDialog holds its own copy, so a
// later change does not reach it.
std::atomic<IDUIPlatformIF*> g_pPlatform{nullptr};

// NewControl switches over these values without a default, so a new value needs a case there;
// otherwise its control pointer stays null and is used by SetActive.
enum class EClass
{
    Static,
    Basic,
    RadioButtonSet,
    List,
    CommonNameList
};

// One row per control type name: its class, whether the node's text is its caption, and whether
// it may take the first focus of its dialog.
struct SControlRow
{
    const char* szType;
    EClass eClass;
    bool bTextAsCaption;
    bool bActive;
};

// The order of the rows does not matter for the lookup as long as the names stay unique. A new
// type name of an existing class needs only a row: the row count and the longest name are worked
// out from the table.
constexpr SControlRow kControlRows[] = {
    {"Static", EClass::Static, false, false},
    {"MultiLineStatic", EClass::Static, false, false},
    {"Progress", EClass::Static, false, false},
    {"Edit", EClass::Static, false, true},
    {"ReadOnlyEdit", EClass::Static, false, true},
    {"EditNoTextDisable", EClass::Static, false, true},
    {"ReadOnlyEditNoTextDisable", EClass::Static, false, true},
    {"MultiLineReadOnlyEdit", EClass::Static, false, true},
    {"Password", EClass::Static, false, true},
    {"Spin", EClass::Static, false, true},
    {"IPv4Address", EClass::Static, false, true},
    {"IPv4AddressNoTextDisable", EClass::Static, false, true},
    {"Date", EClass::Static, false, true},
    {"Time", EClass::Static, false, true},
    {"DateTime", EClass::Static, false, true},
    {"TimeWithoutSec", EClass::Static, false, true},
    {"DropDown", EClass::Static, false, true},
    {"DropDownList", EClass::Static, false, true},
    {"CheckBox", EClass::Static, true, true},
    {"3State", EClass::Static, true, true},
    {"Button", EClass::Static, true, true},
    {"DefaultButton", EClass::Static, true, true},
    {"CancelButton", EClass::Static, true, true},
    {"RadioButton", EClass::Static, true, true},
    {"RadioButtonSet", EClass::RadioButtonSet, false, true},
    {"ListBox", EClass::List, false, true},
    {"MultiSelectListBox", EClass::List, false, true},
    {"ListView", EClass::List, false, true},
    {"MultiSelectListView", EClass::List, false, true},
    {"SortableListView", EClass::List, false, true},
    {"MultiSelectSortableListView", EClass::List, false, true},
    {"CommonNameSortableListView", EClass::CommonNameList, false, true},
    {"Image", EClass::Basic, false, false},
    {"Animation", EClass::Basic, false, false},
    {"Empty", EClass::Basic, false, false},
};

constexpr size_t kRowCount = sizeof(kControlRows) / sizeof(kControlRows[0]);

// Worked out at compile time because it sizes an array; char_traits is used since its length is
// constexpr, which standard strlen is not. The longest name is "MultiSelectSortableListView" with
// 27 characters.
constexpr size_t LongestTypeName()
{
    size_t nLongest = 0;
    for (const SControlRow& row : kControlRows)
        nLongest = std::max(nLongest, std::char_traits<char>::length(row.szType));
    return nLongest;
}

// The rows ordered by the length of their type name, with where each length starts: a name is
// compared only with the few of its own length.
struct SRowsByLength
{
    static constexpr size_t kMaxLength = LongestTypeName();
    const SControlRow* rows[kRowCount];
    // The names of length n stand in rows from starts[n] up to, not including, starts[n + 1].
    // Lengths 0 to kMaxLength plus one closing entry make kMaxLength + 2.
    size_t starts[kMaxLength + 2];
};

// Goes over the table once per length and notes where each length begins. No name is shorter than
// 4, and "Edit", "Spin", "Date" and "Time" have exactly 4, so starts[4] is 0 and starts[5] is 4.
SRowsByLength MakeRowsByLength()
{
    SRowsByLength index{};
    size_t nNext = 0;
    for (size_t nLength = 0; nLength <= SRowsByLength::kMaxLength; ++nLength)
    {
        index.starts[nLength] = nNext;
        for (const SControlRow& row : kControlRows)
            if (std::strlen(row.szType) == nLength)
                index.rows[nNext++] = &row;
    }
    // Closes the range of the longest names, so the lookup needs no special case for them.
    index.starts[SRowsByLength::kMaxLength + 1] = nNext;
    return index;
}

// The table's row for a type name, null for one it does not hold.
const SControlRow* FindControlRow(const CQDString& strType)
{
    // Built on the first call; the language makes this initialization safe when several threads
    // arrive together.
    static const SRowsByLength s_Index = MakeRowsByLength();
    // Only a text with one byte per character can be compared byte by byte with the table's names;
    // others take the slower comparison below.
    if (strType.GetCharSize() == 1)
    {
        const size_t nLength = static_cast<size_t>(strType.GetLength());
        // Keeps starts[nLength + 1] inside the array.
        if (nLength > SRowsByLength::kMaxLength)
            return nullptr;
        // The first byte tells most names of one length apart without a call.
        const char* szType = strType.GetBuffer();
        // "Date" is compared with rows 0 to 3 only. For an empty name the range is empty, so its
        // first byte is not read.
        for (size_t i = s_Index.starts[nLength]; i < s_Index.starts[nLength + 1]; ++i)
            if (s_Index.rows[i]->szType[0] == szType[0] && std::memcmp(s_Index.rows[i]->szType, szType, nLength) == 0)
                return s_Index.rows[i];
        return nullptr;
    }
    for (const SControlRow& row : kControlRows)
    {
        if (strType == row.szType)
            return &row;
    }
    return nullptr;
}

// The new control for the node, null for a type name the table does not hold.
CDUIBasicControl* NewControl(CDUINode* pNode)
{
    // The kind is decided before the type name, so a container node needs no row in the table.
    const int eKind = pNode->GetKind();
    if (eKind == DUI_NODE_KIND_PANE || eKind == DUI_NODE_KIND_DIALOG || eKind == DUI_NODE_KIND_CTRLGROUP)
    {
        auto* pContainer = new CDUIBasicContainer();
        pContainer->SetActive(false);
        return pContainer;
    }
    const SControlRow* pRow = FindControlRow(pNode->GetType());
    if (pRow == nullptr)
        return nullptr;
    CDUIBasicControl* pControl = nullptr;
    switch (pRow->eClass)
    {
    case EClass::Static:
        pControl = new CDUIBasicControlWithStatic(pRow->bTextAsCaption);
        break;
    case EClass::Basic:
        pControl = new CDUIBasicControl(pRow->bTextAsCaption);
        break;
    case EClass::RadioButtonSet:
        pControl = new CDUIBasicRadioButtonSet();
        break;
    case EClass::List:
        pControl = new CDUIBasicListBase();
        break;
    case EClass::CommonNameList:
        pControl = new CDUICommonNameSortableList();
        break;
    }
    // Set here because the constructors are not told the row's focus flag.
    pControl->SetActive(pRow->bActive);
    return pControl;
}
} // namespace

CDUIBasicFactory* CDUIBasicFactory::GetInstance()
{
    static CDUIBasicFactory s_Factory;
    return &s_Factory;
}

void CDUIBasicFactory::SetPlatform(IDUIPlatformIF* pPlatform) { g_pPlatform.store(pPlatform); }

IDUIPlatformIF* CDUIBasicFactory::GetPlatform() { return g_pPlatform.load(); }

IDUIControlIF* CDUIBasicFactory::CreateControlForNode(CDUIManager* pManager, IDUILayoutIF* pParentIF, CDUINode* pNode)
{
    // A null node is passed on with a null pane; CreateControl answers it with null.
    return CreateControl(pManager, pNode != nullptr ? pNode->GetPane() : nullptr, pParentIF, pNode);
}

IDUIControlIF* CDUIBasicFactory::CreateControl(CDUIManager* pManager, CDUIPane* pPane, IDUILayoutIF* pParentIF,
                                               CDUINode* pNode)
{
    if (pNode == nullptr)
        return nullptr;
    CDUIBasicControl* pControl = nullptr;
    try
    {
        pControl = NewControl(pNode);
    }
    catch (const std::bad_alloc&)
    {
        // Only running out of memory while the object is made becomes null; other exceptions reach
        // the caller.
        return nullptr;
    }
    if (pControl == nullptr)
        return nullptr;
    bool bCreated = false;
    try
    {
        bCreated = pControl->Create(pManager, GetPlatform(), pPane, pParentIF, pNode);
    }
    catch (...)
    {
        // The control may be half built, so it is given up before the same exception goes on to
        // the caller.
        pControl->Destroy();
        throw;
    }
    if (!bCreated)
    {
        pControl->Destroy();
        return nullptr;
    }
    return pControl;
}

bool CDUIBasicFactory::CreateDialog(CDUIManager* pManager, IDUILayoutIF* pOwnerIF, CDUIPane* pDialog, int& nResult)
{
    // The dialog object lives on this stack frame, so the platform may use the pointer it got from
    // Modal only until Modal returns.
    QD_WRAP_BEGIN
    CDUIBasicDialog dialog(pManager, GetPlatform(), pOwnerIF, pDialog);
    nResult = dialog.Modal();
    return true;
    QD_WRAP_END(kModule, kFile)
}

void CDUIBasicFactory::ProcessEvents(DUI_PLATFORM_CONTROL hControl, const char* szEventName, CQDScriptParams* pParams)
{
    // The pointer is loaded once, so the test and the call see the same platform.
    if (IDUIPlatformIF* pPlatform = GetPlatform())
        pPlatform->DUIEventCallback(hControl, szEventName, pParams);
}

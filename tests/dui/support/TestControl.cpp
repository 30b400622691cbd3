// dui tests - support
// TestControl: the recording control double.
#include "TestControl.h"

#include "DUIIOData.h"

namespace
{
// Stands in for a platform control by writing the operations it receives as text lines and
// answering from fields that the test sets. Most operations go through Log, which puts the
// control's name in front and appends to a log that may be shared, so the order of calls across
// several controls can be compared. Value transfers keep m_Value up to date instead, so what one
// call stores a later one reads back. Text makes null strings printable, since building a
// std::string from null is undefined.
std::string Text(const char* sz) { return sz == nullptr ? "(null)" : sz; }
} // namespace

CTestControl::CTestControl(std::string strName, bool bContainer, std::shared_ptr<std::vector<std::string>> pLog)
    : m_strName(std::move(strName))
    , m_bContainer(bContainer)
    , m_pLog(std::move(pLog))
{
}

void CTestControl::Log(const std::string& strLine)
{
    // A control built without a log stays usable and just records nothing. For a control named
    // "edit1" the line "Focus" is stored as "edit1.Focus".
    if (m_pLog)
        m_pLog->push_back(m_strName + "." + strLine);
}

void CTestControl::UpdateFromIOData(CDUIIOData* pIOData)
{
    // Without a data item neither the shown value nor the log changes.
    if (pIOData == nullptr)
        return;
    CQDVariant value;
    pIOData->GetValue(value);
    // The value is kept before the line is written, so a later ReadToIOData or GetValue gives back
    // what was logged here.
    m_Value = value;
    Log("Update " + std::string(value.ToString("").GetBuffer()));
}

void CTestControl::ReadToIOData(CDUIIOData* pIOData)
{
    // Writes back the value last stored by UpdateFromIOData, SetValue or the test itself; the
    // transfer leaves no log line.
    if (pIOData != nullptr)
        pIOData->SetValue(m_Value);
}

void CTestControl::PostPlatformEvent(int nEventId, void* /*pParam*/) { Log("Post " + std::to_string(nEventId)); }
void CTestControl::FireEvent(const CQDString& strEventName, CQDScriptParams*, DUI_PLATFORM_CONTROL)
{
    // Just the event name is recorded; the parameters and the platform control are ignored.
    Log("Fire " + Text(strEventName.GetBuffer()));
}
void CTestControl::SetListItems(CDUITable*) { Log("SetListItems"); }
void CTestControl::SetEnumList(CDUIEnumList*) { Log("SetEnumList"); }
void CTestControl::SetDropDownHeight(int nItemCount) { Log("DropDown " + std::to_string(nItemCount)); }
void CTestControl::SetImage(IQDStream*, int, int) { Log("SetImage"); }
void CTestControl::SetSystemImage(int eType) { Log("SetSystemImage " + std::to_string(eType)); }
void CTestControl::SetAnimation(IQDStream*, int, int) { Log("SetAnimation"); }
void CTestControl::SetCaption(const char* szCaption, const char* szShortcut, int, int)
{
    Log("SetCaption " + Text(szCaption) + " " + Text(szShortcut));
}
void CTestControl::SetValue(CQDVariant* pValue, int, int)
{
    // Stores without logging, so a test checks m_Value rather than the log. A null pointer keeps
    // the former value, and row and column play no part.
    if (pValue != nullptr)
        m_Value = *pValue;
}
void CTestControl::LoadTextFile(CQDVariant* pFileName, int nRow, int nColumn)
{
    // The file is not opened; a name "a.txt" with row 2 and column 0 gives "LoadText a.txt 2 0",
    // and a null name prints as "(null)".
    Log("LoadText " + std::string(pFileName != nullptr ? pFileName->ToString("").GetBuffer() : "(null)") + " " +
        std::to_string(nRow) + " " + std::to_string(nColumn));
}
void CTestControl::GetValue(CQDVariant* pValue, int, int)
{
    if (pValue != nullptr)
        *pValue = m_Value;
}
void CTestControl::SetVisible(bool bVisible)
{
    // The flag is stored as well as logged, so IsVisible agrees with the last Show or Hide line.
    m_bVisible = bVisible;
    Log(bVisible ? "Show" : "Hide");
}
bool CTestControl::SetFocus()
{
    Log("Focus");
    return true;
}
void CTestControl::Destroy()
{
    // The line must be written before the delete, because Log reads the name and the log pointer
    // from this object. The object has to come from new, and no pointer to it may be used
    // afterwards.
    Log("Destroy");
    delete this;
}
void CTestControl::ShowErrorMessageBox(const char* szMessage, const char* szTitle)
{
    Log("Error " + Text(szMessage) + " / " + Text(szTitle));
}
bool CTestControl::ShowConfirmMessageBox(const char* szMessage, const char* szTitle)
{
    Log("Confirm " + Text(szMessage) + " / " + Text(szTitle));
    // The answer is fixed by the test beforehand; the same m_bAnswer serves all the confirming
    // boxes, so a test that needs different answers has to change it between calls.
    return m_bAnswer;
}
void CTestControl::ShowInformationMessageBox(const char* szMessage, const char* szTitle)
{
    Log("Information " + Text(szMessage) + " / " + Text(szTitle));
}
bool CTestControl::ShowInformationConfirmMessageBox(const char* szMessage, const char* szTitle)
{
    Log("InformationConfirm " + Text(szMessage) + " / " + Text(szTitle));
    return m_bAnswer;
}
bool CTestControl::ShowWarningConfirmMessageBox(const char* szMessage, const char* szTitle)
{
    Log("WarningConfirm " + Text(szMessage) + " / " + Text(szTitle));
    return m_bAnswer;
}
void CTestControl::ShowWarningMessageBox(const char* szMessage, const char* szTitle)
{
    Log("Warning " + Text(szMessage) + " / " + Text(szTitle));
}
CQDString CTestControl::ShowOpenFolderDialog(const char* szTitle, const char* szDefPath)
{
    Log("OpenFolder " + Text(szTitle) + " / " + Text(szDefPath));
    return CQDString(m_strChosenPath.c_str());
}
CQDString CTestControl::ShowSaveOpenFileDialog(const char* szTitle, const char* szDefPath,
                                               const DUI_FILE_TYPE_LIST& types, bool bOpen)
{
    std::string strTypes;
    // Each pair is flattened to "first=second;", so the pairs ("Text", "*.txt") and ("All", "*.*")
    // give "Text=*.txt;All=*.*;". An empty list leaves the part after the last slash empty.
    for (const DUI_FILE_TYPE& type : types)
        strTypes += std::string(type.first.GetBuffer()) + "=" + type.second.GetBuffer() + ";";
    Log(std::string(bOpen ? "OpenFile " : "SaveFile ") + Text(szTitle) + " / " + Text(szDefPath) + " / " + strTypes);
    return CQDString(m_strChosenPath.c_str());
}
void CTestControl::EndDialog(int nResult) { Log("EndDialog " + std::to_string(nResult)); }
void CTestControl::SetDialogCaption(const char* szCaption) { Log("DialogCaption " + Text(szCaption)); }
void CTestControl::SelectGroup(const char* szName) { Log("SelectGroup " + Text(szName)); }
void CTestControl::SetRange(long lMin, long lMax) { Log("Range " + std::to_string(lMin) + " " + std::to_string(lMax)); }
int CTestControl::FindItem(const char* szText, int nColumn)
{
    Log("Find " + Text(szText) + " " + std::to_string(nColumn));
    // The search itself is not carried out: the preset index is returned whatever the text and
    // column are.
    return m_nFoundItem;
}
void CTestControl::Sort(int nColumn, int eOrder) { Log("Sort " + std::to_string(nColumn) + " " + std::to_string(eOrder)); }
void CTestControl::InsertItem(int nIndex, CQDVariant* pValue)
{
    // A null value is logged as an empty string here and in AddItem, not as "(null)", so the line
    // ends with a space after the index.
    Log("Insert " + std::to_string(nIndex) + " " + std::string(pValue != nullptr ? pValue->ToString("").GetBuffer() : ""));
}
void CTestControl::RemoveAt(int nIndex) { Log("RemoveAt " + std::to_string(nIndex)); }
void CTestControl::AddItem(CQDVariant* pValue)
{
    Log("Add " + std::string(pValue != nullptr ? pValue->ToString("").GetBuffer() : ""));
}
void CTestControl::RemoveAll() { Log("RemoveAll"); }
void CTestControl::SelectItem(int nIndex) { Log("Select " + std::to_string(nIndex)); }
void CTestControl::UpSelected() { Log("Up"); }
void CTestControl::DownSelected() { Log("Down"); }
void CTestControl::ClearSelected() { Log("Clear"); }
void CTestControl::CalcChildLayout(CQDXmlElement*, CQDXmlElement*, bool, bool, bool, DUI_LAYOUT_RECTS&) {}
void CTestControl::AddChild(IDUIControlIF* pChild)
{
    // The child is known just by its interface; one that is not a CTestControl has no test name
    // and is logged as "?". The child is not stored.
    auto* pTest = dynamic_cast<CTestControl*>(pChild);
    Log("AddChild " + (pTest != nullptr ? pTest->GetTestName() : std::string("?")));
}
void CTestControl::GetClientRect(int& nX, int& nY, int& nWidth, int& nHeight)
{
    // Gives a fixed square of 600 by 600 at the origin, so layout results do not depend on a
    // screen or window.
    nX = nY = 0;
    nWidth = nHeight = 600;
}
void CTestControl::GetControlLayoutInfo(CQDXmlElement*, CQDXmlElement*, DUI_CTRL_BASIC_LAYOUT_INFO& info)
{
    // Reports the initialised defaults whatever the layout elements say, so no size of its own
    // enters the calculation.
    InitDUICtrlBasicLayoutInfo(info);
}
void CTestControl::GetLayoutInfo(DUI_CTRL_BASIC_LAYOUT_INFO& info) { InitDUICtrlBasicLayoutInfo(info); }

// resources tests - support
#include "DialogResourceChecks.h"

#include <functional>

#include "DUIDataType.h"
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "DUIInfoSet.h"
#include "DUIManager.h"
#include "QDFileUtility.h"
#include "QDLocalizeUtility.h"
#include "QDTextReference.h"
#include "QDXmlWalk.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNamedNodeMap.h"
#include "QDXmlNodeList.h"

// Holds a value provider without values, two checks of a loaded definition set, and fixed lists of
// the names to look up. The checks add a line to the caller's vector for a failure and do not
// clear it, so results of several sets can be gathered in one vector, and an unchanged size means
// nothing was found. CheckTextReferences goes from documents to elements to attributes and lets
// the kind of reference choose where to look; CheckSettingItemTypes goes through the items of the
// manager.
void CTestValueProviderForResources::GetData(const char* /*szName*/, CQDVariant& value, int* pStatus)
{
    // Clears what the caller had in the variant, so that an old value is not taken for the item's.
    // The status is optional and may be null.
    value.SetEmpty();
    if (pStatus != nullptr)
        *pStatus = DUI_IODATA_STATUS_NOT_AVAILABLE;
}

// Writes are dropped, so a GetData after a SetData still reports the item as not available.
void CTestValueProviderForResources::SetData(const char*, const CQDVariant&, int, bool) {}

// Answers yes for whatever pair is asked, although GetData has no value for it: being in a data
// set and having a value are separate questions here.
bool CTestValueProviderForResources::IsInDataSet(const char*, const char*) { return true; }

// The manager and the set must belong together, because items are looked up in the manager and
// strings in the table of the set. The language chooses the folders for file references; the
// string table is used as the set already holds it.
void CheckTextReferences(CDUIManager& manager, CDUIInfoSet& set, const std::string& resourcesFolder,
                         const char* language, std::vector<std::string>& problems)
{
    // Needed for the file references alone. It is set up once, since root and language stay the
    // same for the whole call.
    CQDLocalizeUtility paths;
    paths.SetRootPath(resourcesFolder.c_str());
    paths.SetDefaultFolder("Default");
    paths.SetLanguageList(language, false);
    for (int i = 0; i < set.GetLength(); ++i)
    {
        // The cast is not checked at run time and relies on the set holding CQDXmlDocument
        // objects.
        auto* document = static_cast<CQDXmlDocument*>(set.Item(i));
        const CQDString type = document->GetFileType();
        // Documents of other types are passed over. A new type that carries text references has to
        // be added here, or its references go unchecked.
        if (type != "UILayout" && type != "DataTypes" && type != "SettingItems")
            continue;
        CQDXmlElement* root = document->GetDocumentElement();
        if (root == nullptr)
            continue;
        QDForEachElement(root, [&](CQDXmlElement* element, CQDXmlElement*) {
            CQDXmlNamedNodeMap* attributes = element->GetAttributes();
            // An element without an attribute map counts as having no attributes, so the loop
            // below does not touch the null pointer.
            const int count = attributes != nullptr ? attributes->GetLength() : 0;
            for (int a = 0; a < count; ++a)
            {
                IQDXmlNode* attribute = attributes->Item(a);
                // Element and attribute name decide together, so the same attribute name may be a
                // reference on one element and plain data on another.
                if (!QDIsTextReferenceAttribute(element->GetNodeName().GetBuffer(), attribute->GetNodeName().GetBuffer()))
                    continue;
                CQDString text = attribute->GetNodeValue();
                // An empty attribute refers to nothing and would otherwise be looked up as an id.
                if (text.GetLength() == 0)
                    continue;
                // Put together before ParseTextReference gets the text, so the message shows the
                // attribute as written in the file. An element Item named lst in a.xml with the
                // caption OPT_VIEW gives: a.xml: Item lst caption="OPT_VIEW".
                const std::string where = std::string(document->GetFileName().GetBuffer()) + ": " +
                                          element->GetNodeName().GetBuffer() + " " +
                                          element->GetAttribute("name").GetBuffer() + " " +
                                          attribute->GetNodeName().GetBuffer() + "=\"" + text.GetBuffer() + "\"";
                // The lookups below use text as this call leaves it, so the call has to come
                // before them.
                const int kind = manager.ParseTextReference(text);
                // Fixed text is shown as it stands, so there is nothing to resolve.
                if (kind == DUI_TEXT_FIXED)
                    continue;
                if (kind == DUI_TEXT_IODATA)
                {
                    if (manager.GetIOData(text.GetBuffer(), nullptr) == nullptr)
                        problems.push_back(where + ": no such item");
                }
                else if (kind == DUI_TEXT_RESOURCE)
                {
                    // The path is the one found for the given language, so a file may resolve for
                    // one language and be reported for another.
                    if (!IsFileExists(paths.GetLocalizedPath(text.GetBuffer()).GetBuffer(), QD_FILE_KIND_FILE))
                        problems.push_back(where + ": no such file");
                }
                else if (set.GetStringTable().GetString(text.GetBuffer(), nullptr) == text)
                {
                    // Reached when the table gives the id itself back, which is taken as not
                    // found. A string must therefore not have its own id as its text, or it is
                    // reported too. Kinds other than the three tested above are also looked up as
                    // string ids.
                    problems.push_back(where + ": no such string id");
                }
            }
        });
    }
}

// An item adds at most one line. A type used by several items is checked again for each of them,
// so one bad default shows up under the name of every item that uses it.
void CheckSettingItemTypes(CDUIManager& manager, std::vector<std::string>& problems)
{
    for (CDUIIODataIterator it = manager.GetIODatas()->Begin(); !it.IsEnd(); it.Next())
    {
        CDUIIOData* item = it.Get();
        CDUIDataType* type = item->GetDataType();
        // Without a type there is no default to test, and the code below would use the null
        // pointer.
        if (type == nullptr)
        {
            problems.push_back(std::string(item->GetName().GetBuffer()) + ": no data type");
            continue;
        }
        // A new variant and error text per item, so nothing is carried over from the item before.
        // The default goes in as a string, whatever the type's base is.
        CQDVariant value;
        value.SetString(type->GetDefaultValue());
        CQDString error;
        if (!type->Check(value, error, -1))
            problems.push_back(std::string(item->GetName().GetBuffer()) + ": the default of " +
                               type->GetName().GetBuffer() + " fails its check (" + error.GetBuffer() + ")");
    }
}

const std::vector<const char*>& DialogTextIds()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and callers need no copy. The strings are lookup keys: a spelling here may change only
    // together with the resource that defines the id. The list is kept by hand, so an id the
    // application starts to read must be added to be covered.
    static const std::vector<const char*> ids = {
        // The configuration manager and the start-up check
        "APP_CAPTION", "APP_CAPTION_PORTABLE", "WARNING_COULDNOT_WRITE_LOG", "ID_176", "ERROR_ACCESS_OPTIONFILE",
        "OSVER_ERROR", "DOUBLE_ERROR", "ERROR_DEFAULT_FILE_LOAD", "WARNING_DEFAULT_FILE_LOAD",
        // Dialogs, their buttons and their logic's texts
        "DLG_DEVICE_SETTING", "DLG_DEVICE_STATUSLIST", "DLG_INPUT_PASSWORD", "DLG_MODIFY_PASSWORD", "DLG_OPTION_SETTING",
        "DLG_SEND_PROGRESS", "DLG_SHOW_STATE", "DLG_SHOW_VERSION", "BUTTON_OK", "BUTTON_CANCEL", "BUTTON_HELP",
        "BUTTON_SEND", "BUTTON_EDIT_DIALOG", "BUTTON_LEGALNOTICE_DIALOG", "BUTTON_LICENSE_DIALOG",
        "DLG_SEND_PROGRESS.Caption.End", "DLG_SEND_PROGRESS.Caption.Error", "DLG_SEND_PROGRESS.lbl_Message.Text.End",
        "DLG_SEND_PROGRESS.lbl_Message.Text.Error", "DLG_SHOW_STATE.Message", "DLG_SHOW_STATE.RecoveryPowerSavingMessage",
        "DLG_SHOW_STATE.ExecCommandMessage", "DLG_SHOW_STATE.RecvProgressMessage", "DLG_SHOW_STATE.MakeStatusListMessage",
        "DLG_SHOW_STATE.MakePropertyMessage", "DLG_SHOW_STATE.CancelMessage", "DLG_RECV_PROGRESS.Message",
        "DLG_OPEN_PROPERTY_SNMPV1_DISABLE.Message", "DLG_SEND_PROGRESS_CLEAR_FAX_ADDRESS.lbl_Message.Text",
        "DLG_SEND_PROGRESS_CLEAR_FAX_ADDRESS.lbl_Message.Text.Error",
        "DLG_SEND_PROGRESS_EXTEND_ERROR_CHANNELLANG.lbl_Message.Text",
        "DLG_SEND_PROGRESS_EXTEND_ERROR_FONTNUMBER.lbl_Message.Text",
        "DLG_SEND_PROGRESS_EXTEND_ERROR_FONTSOURE.lbl_Message.Text",
        "DLG_SEND_PROGRESS_EXTEND_ERROR_INPUTPAPERSIZE.lbl_Message.Text",
        "DLG_SEND_PROGRESS_EXTEND_ERROR_LOCALDATE.lbl_Message.Text",
        "DLG_SEND_PROGRESS_EXTEND_ERROR_SHUTDOWNTIMEOUT.lbl_Message.Text",
        "DLG_SEND_PROGRESS_EXTEND_ERROR_STANDBYTIMEOUT.lbl_Message.Text",
        "DLG_SEND_PROGRESS_EXTEND_ERROR_TEXTLINES_ESCP2.lbl_Message.Text",
        "DLG_SEND_PROGRESS_EXTEND_ERROR_TEXTLINES_FX.lbl_Message.Text",
        "DLG_SEND_PROGRESS_EXTEND_ERROR_TEXTLINES_I239X.lbl_Message.Text",
        // Messages and questions of the operations
        "ERROR_NO_RESPONSE", "ERROR_TEMPORARY", "ERROR_INCORRECT_PASSWORD", "ERROR_FAILD_CHANGE_PASSWORD",
        "ERROR_FAILED_SETDETAIL", "ERROR_FAILED_SHOW_HELP", "ERROR_FAILED_SHOW_HOMEPAGE", "ERROR_FAILED_START_BROWSER",
        "ERROR_GOURPNAME_LENGTH", "OPT_MYDEVICE.Error", "OPT_PROBE_COM.val_NONE.Text", "QUESTION_DEVICE_SETTING_CANCEL",
        "QUESTION_DEVICE_SETTING_MODIFY", "QUESTION_START_BROWSER", "QUESTION_START_SETDETAIL", "QUESTION_VIEW_REFRESH",
        "CONFIRM_LOGFILESIZE_CHANGED", "KAVRO_URL", "OPT_PROBE_NETWORKADDRESS", "OPT_VIEW"};
    return ids;
}

const std::vector<const char*>& WindowTextIds()
{
    // An id with a dot is a key of its own: MENU_DEVICE_MYDEVICE_REMOVEALL and
    // MENU_DEVICE_MYDEVICE_REMOVEALL.ConfirmMessage are two entries, and finding one says nothing
    // about the other.
    static const std::vector<const char*> ids = {
        "MENU_DEVICE", "MENU_DEVICE_OPEN", "MENU_DEVICE_STATUSLIST", "MENU_DEVICE_WEB_CFG", "MENU_DEVICE_MYDEVICE_ADD",
        "MENU_DEVICE_MYDEVICE_REMOVE", "MENU_DEVICE_MYDEVICE_REMOVEALL", "MENU_DEVICE_MYDEVICE_REMOVEALL.ConfirmMessage",
        "MENU_DEVICE_MYDEVICE_CREATEGROUP", "MENU_VIEW", "MENU_VIEW_REFRESH", "MENU_VIEW_FILTER", "MENU_TOOL",
        "MENU_OPTION_SETTING", "MENU_SHOW_HELP", "MENU_SHOW_KAVRO_HOME_PAGE", "MENU_SHOW_VERSION", "MENU_END_APP",
        "TOOLBAR_REFRESH", "TOOLBAR_DEVICE_SETTING", "TOOLBAR_WEBBROWSER_SETTING", "TOOLBAR_FILTER", "HELP_DEFAULT_MAC",
        "HELP_DEVICE_SETTING", "HELP_DEVICE_STATUSLIST", "HELP_DEVICE_WEBBROWSER_SETTING", "HELP_DEVICE_MYDEVICE_ADD",
        "HELP_DEVICE_MYDEVICE_REMOVE", "HELP_VIEW_REFRESH", "HELP_VIEW_FILTER", "HELP_OPTION_SETTING", "HELP_SHOW_HELP",
        "HELP_SHOW_KAVRO_HOME_PAGE", "HELP_SHOW_VERSION", "HELP_END_APP", "FILTER_ALL", "FILTER_NETWORK", "FILTER_USB",
        "FILTER_COM", "NIFLIST_ITEM_NONE", "NIFLIST_ITEM_COM", "NIFLIST_ITEM_USB", "NIFLIST_ITEM_NETWORK",
        "NIFLIST_ITEM_NETWORK_DEVICE", "NIFLIST_ITEM_WIREDLAN", "NIFLIST_ITEM_WIRELESSLAN", "NIFLIST_ITEM_RQ_PRINTER",
        "NIFLIST_ITEM_UNGET_VERSION", "APPSTATE_PROBE", "APPSTATE_ALREADY"};
    return ids;
}

const std::vector<SOptionValue>& OptionValues()
{
    // The pairs are written out because the path cannot be derived from the item name:
    // optRebootTimeout belongs to Configs/Timeout/RebootMax and optProbeMulticast to
    // Configs/Probe/SLP. A path names the elements from Configs downwards, separated by slashes.
    static const std::vector<SOptionValue> values = {
        {"optAcceptLanguage", "Configs/AcceptLanguage"},
        {"optGetDataTimeout", "Configs/Timeout/GetData"},
        {"optGetPeculiarPacket", "Configs/Timeout/GePeculiar"},
        {"optGetlistinfoPacket", "Configs/Timeout/GetListInfo"},
        {"optGetDetailPacket", "Configs/Timeout/GetDetailPacket"},
        {"optSetDataTimeout", "Configs/Timeout/SetData"},
        {"optSetDetailPacket", "Configs/Timeout/SetDetailPacket"},
        {"optUnlockBase", "Configs/Timeout/UnlockBase"},
        {"optOperationTimeout", "Configs/Timeout/Operation"},
        {"optOperationPacket", "Configs/Timeout/OperationPacket"},
        {"optUnlockPacket", "Configs/Timeout/UnlockPacket"},
        {"optLockPacket", "Configs/Timeout/LockPacket"},
        {"optFactResetUnlock", "Configs/Timeout/FactResetUnlock"},
        {"optFactResetPacket", "Configs/Timeout/FactResetPacket"},
        {"optRebootTimeout", "Configs/Timeout/RebootMax"},
        {"optExtendSearch", "Configs/Probe/ExtendSearch"},
        {"optProbeMulticast", "Configs/Probe/SLP"},
        {"optMulticastTTL", "Configs/Probe/TTL"},
        {"optUnicastSearch", "Configs/Probe/UnicastSearch"},
        {"optIPRangeSearch", "Configs/Probe/IPRangeSearch"},
        {"optProbeCom", "Configs/COM/Use"},
        {"optComPortNum", "Configs/COM/No"},
        {"optComBaudRate", "Configs/COM/Rate"},
        {"optComParity", "Configs/COM/Parity"},
        {"optComFlowControl", "Configs/COM/Flow"},
        {"optLogEnable", "Configs/Log/Enable"},
        {"optLogFilePath", "Configs/Log/FilePath"},
        {"optLogFileSize", "Configs/Log/FileSize"}};
    return values;
}

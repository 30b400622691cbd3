// QDConfig - configuration
// QDCfgNIFInfoDetail: the record's settings dialog manager over its detail definitions and the
// snapshot of the values read from the device.
#include "DUIIOData.h"
#include "DUIIODataCollection.h"
#include "QDCfgNIFInfo.h"
#include "QDException.h"
#include "QDTrace.h"

namespace
{
// Feeds a record's detail definitions to its dialog manager and keeps a map, by common name, of
// the flags and value text of the named items. RebuildDetail fills the map from the items of
// m_DUIManager, and FindGetDetailInfo serves lookups from it. Both RebuildDetail and
// RefreshDetailInfoSet clear the map, so a pointer obtained from a lookup must not be kept across
// either call.
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgNIFInfoDetail";
} // namespace

CQDString CQDCfgNIFInfo::ValueTextUTF8(const CQDVariant& value, int* pCharset)
{
    const CQDString text = value.ToString("");
    const int charset = text.GetCharset();
    // Reports the charset the value had before conversion, not that of the returned text; a text
    // without a charset counts as UTF-8.
    if (pCharset != nullptr)
        *pCharset = charset == QD_CHARSET_NONE ? QD_CHARSET_UTF8 : charset;
    if (charset == QD_CHARSET_UTF8 || charset == QD_CHARSET_NONE)
        return text;
    const CQDString converted = text.Convert(QD_CHARSET_UTF8);
    // A text that does not convert is kept out rather than written in no charset.
    return converted.GetCharset() == QD_CHARSET_NONE ? CQDString() : converted;
}

void CQDCfgNIFInfo::ResetDUIManager()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgNIFInfo::ResetDUIManager()");
    QD_WRAP_BEGIN
        m_DUIManager.Analyzes(&GetDetailInfoSet(), nullptr);
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgNIFInfo::RebuildDetail()
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgNIFInfo::RebuildDetail()");
    QD_WRAP_BEGIN
        m_GetDetailNIFInfoMap.clear();
        CDUIIODataCollection* pIODatas = m_DUIManager.GetIODatas();
        for (CDUIIODataIterator it = pIODatas->Begin(); !it.IsEnd(); it.Next())
        {
            CDUIIOData* pIOData = it.Get();
            // The common name is the map key, so unnamed items are not stored; of two items with
            // one name the later one wins.
            if (pIOData == nullptr || pIOData->GetCommonName().GetLength() == 0)
                continue;
            QDCFG_GET_DETAIL_NIF_INFO entry;
            entry.bEnable = pIOData->IsEnable();
            entry.bModify = pIOData->IsModify();
            CQDVariant value;
            pIOData->GetValue(value);
            int charset = QD_CHARSET_UTF8;
            entry.strValue = ValueTextUTF8(value, &charset);
            entry.eCharset = charset;
            m_GetDetailNIFInfoMap[pIOData->GetCommonName()] = entry;
        }
    QD_WRAP_END(kModule, kFile)
}

QDCFG_GET_DETAIL_NIF_INFO* CQDCfgNIFInfo::FindGetDetailInfo(const char* path)
{
    if (path == nullptr)
        return nullptr;
    auto it = m_GetDetailNIFInfoMap.find(CQDString(path));
    return it != m_GetDetailNIFInfoMap.end() ? &it->second : nullptr;
}

bool CQDCfgNIFInfo::RefreshDetailInfoSet()
{
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDCfgNIFInfo::RefreshDetailInfoSet()");
    QD_WRAP_BEGIN
        m_GetDetailNIFInfoMap.clear();
        // The snapshot is already empty here, so lookups give null until it is filled again, even
        // if the base refresh fails.
        return CQDCMNIFInfo::RefreshDetailInfoSet();
    QD_WRAP_END(kModule, kFile)
}

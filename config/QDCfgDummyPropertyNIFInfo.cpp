// QDConfig - configuration
// QDCfgDummyPropertyNIFInfo: CQDCfgDummyPropertyNIFInfo, the record without a device that the
// template check opens the settings dialog for.
#include "QDCfgDummyPropertyNIFInfo.h"

#include "DUIXmlGenerator.h"
#include "QDCMWrapper.h"
#include "QDCfgDummyPropertyXMLFileLoader.h"
#include "QDException.h"
#include "QDProperty.h"
#include "QDTargetLock.h"
#include "QDTrace.h"

namespace
{
// Maintains a property tree that belongs to no searched device and prepares the definition sets
// that a settings dialog reads. MergeByHardwareType puts file values into the root property, and
// SetDummyProperty generates from the record afterwards, so merging comes first. ReleaseProperties
// drops the tree under the target lock.
const char* const kModule = "QDConfig";
const char* const kFile = "QDCfgDummyPropertyNIFInfo";
} // namespace

CQDCfgDummyPropertyNIFInfo::CQDCfgDummyPropertyNIFInfo() : CQDCfgNIFInfo(0), m_nMyDeviceNumber(0)
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDCfgDummyPropertyNIFInfo::CQDCfgDummyPropertyNIFInfo()");
}

CQDCfgDummyPropertyNIFInfo::~CQDCfgDummyPropertyNIFInfo()
{
    QD_TRACE_SCOPE(kModule, kFile, "CQDCfgDummyPropertyNIFInfo::~CQDCfgDummyPropertyNIFInfo()");
    if (GetApi() != nullptr)
        m_pRootProperty = nullptr;
}

void CQDCfgDummyPropertyNIFInfo::ReleaseProperties()
{
    QD_WRAP_BEGIN
        CQDTargetLock lock(this);
        // The member is cleared before Release, so it never points at a released tree, even if
        // Release throws.
        CQDProperty* pRoot = m_pRootProperty;
        m_pRootProperty = nullptr;
        if (pRoot != nullptr)
            pRoot->Release();
    QD_WRAP_END(kModule, kFile)
}

void CQDCfgDummyPropertyNIFInfo::SetDummyProperty(const char* templateSetName)
{
    QD_TRACE_SCOPE(kModule, kFile, "void CQDCfgDummyPropertyNIFInfo::SetDummyProperty(const char* szTemplateSetName)");
    QD_WRAP_BEGIN
        if (m_pQDCMWrapper == nullptr)
            QD_THROW(EQDNullObjectException, kModule, kFile);
        // Generate receives this record, so its version information has to be current first.
        BuildVersionInfo();
        for (CDUIInfoSet* pInfoSet : {&m_DUIInfoSetForListInfo, &m_DUIInfoSetForDetail})
        {
            // The generator is fetched and given back once for each of the two sets.
            CDUIXmlGenerator* pGenerator = m_pQDCMWrapper->GetXmlGenerator();
            pGenerator->Generate(this, templateSetName, pInfoSet, m_strPeculiarFile.GetBuffer(),
                                 m_strUIActionFile.GetBuffer(), m_strSettingItemActionFile.GetBuffer(), "", 0, false);
            m_pQDCMWrapper->ReleaseXmlGenerator();
            // The tables are derived from the set's content and would otherwise still describe the
            // earlier template set.
            pInfoSet->RebuildTables();
        }
    QD_WRAP_END(kModule, kFile)
}

bool CQDCfgDummyPropertyNIFInfo::MergeByHardwareType(CQDCfgDummyPropertyXMLFileLoader& loader,
                                                     const char* hardwareType)
{
    QD_TRACE_SCOPE(kModule, kFile, "bool CQDCfgDummyPropertyNIFInfo::MergeByHardwareType(...)");
    QD_WRAP_BEGIN
        if (!loader.IsLoaded())
            return false;
        // GetRootProperty is used instead of the member, which is null after ReleaseProperties.
        return loader.MergeDummyProperty(GetRootProperty(), hardwareType);
    QD_WRAP_END(kModule, kFile)
}

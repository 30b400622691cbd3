// cmapi - module engine
// QDModule: CQDModule.
#include "QDModule.h"

#include "QDException.h"
#include "QDModInstanceIF.h"

// Brackets the life of a driver, and of the objects it makes, around hooks that derived drivers
// supply. Initialize and Terminate keep m_bInit in step with OnInitialize and OnTerminate.
// CreateInstance and ReleaseInstance pair NewInstance with DeleteInstance, so an object is deleted
// by the driver that made it.
#define QD_MODULE_WRAP_END QD_WRAP_END("QDCMApi", "QDModule")

CQDModule::CQDModule() : m_bInit(false) {}

CQDModule::~CQDModule() = default;

void CQDModule::SetName(const char* name)
{
    QD_WRAP_BEGIN
        m_strName = name != nullptr ? name : "";
    QD_MODULE_WRAP_END
}

CQDString CQDModule::GetName() const { return m_strName; }

void CQDModule::Initialize(CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
        if (m_bInit)
            return;
        OnInitialize(pParams);
        // Set only after the hook has returned, so that after a failed OnInitialize the next
        // Initialize runs it again.
        m_bInit = true;
    QD_MODULE_WRAP_END
}

void CQDModule::Terminate(CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
        OnTerminate(pParams);
        m_bInit = false;
    QD_MODULE_WRAP_END
}

// Neither argument is used here; an override can choose the object by the definition or the
// parameters.
IQDModInstanceIF* CQDModule::CreateInstance(CQDModInstanceInfo* pDefinition, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
        IQDModInstanceIF* instance = NewInstance();
        if (instance == nullptr)
            QD_THROW(EQDMemoryAllocException, "QDCMApi", "QDModule");
        return instance;
    QD_MODULE_WRAP_END
}

void CQDModule::ReleaseInstance(IQDModInstanceIF* pInstance, CQDModuleInstance* pOwner, CQDModuleParamCollection* pParams)
{
    QD_WRAP_BEGIN
        if (pInstance == nullptr || pOwner == nullptr)
            QD_THROW(EQDNullObjectException, "QDCMApi", "QDModule");
        // The object goes even when its Terminate fails: nothing else could delete it.
        try
        {
            pInstance->Terminate(pOwner, pParams);
        }
        catch (...)
        {
            DeleteInstance(pInstance);
            // The failure of Terminate still reaches the caller, but only after the object is
            // gone.
            throw;
        }
        DeleteInstance(pInstance);
    QD_MODULE_WRAP_END
}

int CQDModule::GetPacketCount(const char* packetListName) { return 0; }

bool CQDModule::IsInitialized() const { return m_bInit; }

void CQDModule::OnInitialize(CQDModuleParamCollection* pParams) {}

void CQDModule::OnTerminate(CQDModuleParamCollection* pParams) {}

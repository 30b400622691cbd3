// modules - module drivers
// QDMDSock: CQDMDSock.
#include "QDMDSock.h"

#include "QDException.h"
#include "QDSock.h"
#include "QDSocket.h"

// Starts the network layer in OnInitialize, shuts it down in OnTerminate, and makes and deletes
// the CQDSock instances.
#define QD_MDSOCK_WRAP_END QD_WRAP_END("QDMDSock", "QDMDSock")

CQDMDSock::CQDMDSock() = default;

CQDMDSock::~CQDMDSock() = default;

void CQDMDSock::OnInitialize(CQDModuleParamCollection* /*pParams*/)
{
    QD_WRAP_BEGIN
        CQDSocket::InitializeNetwork();
    QD_MDSOCK_WRAP_END
}

void CQDMDSock::OnTerminate(CQDModuleParamCollection* /*pParams*/)
{
    QD_WRAP_BEGIN
        CQDSocket::UninitializeNetwork();
    QD_MDSOCK_WRAP_END
}

// The instance gets no pointer to this driver, which has nothing to share.
IQDModInstanceIF* CQDMDSock::NewInstance()
{
    QD_WRAP_BEGIN
        return QD_NEW("QDMDSock", "QDMDSock", CQDSock);
    QD_MDSOCK_WRAP_END
}

// A null instance is accepted, since delete ignores it.
void CQDMDSock::DeleteInstance(IQDModInstanceIF* pInstance)
{
    QD_WRAP_BEGIN
        delete pInstance;
    QD_MDSOCK_WRAP_END
}

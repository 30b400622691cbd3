// modules - module drivers
// QDMDSock: CQDMDSock, the socket module's driver ("QDMDSock").
#pragma once

#include "QDModule.h"

// CQDMDSock: makes and deletes the socket module's instances (CQDSock); it has no state of its own.
class CQDMDSock : public CQDModule
{
public:
    CQDMDSock();
    ~CQDMDSock() override;

    // The base library's network start-up and shut-down hooks.
    void OnInitialize(CQDModuleParamCollection* pParams) override;
    void OnTerminate(CQDModuleParamCollection* pParams) override;
    IQDModInstanceIF* NewInstance() override;
    void DeleteInstance(IQDModInstanceIF* pInstance) override;
};

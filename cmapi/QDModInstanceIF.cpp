// cmapi - module engine
// QDModInstanceIF: the default bodies of IQDModInstanceIF.
#include "QDModInstanceIF.h"

#include "QDException.h"
#include "QDModInstanceInfo.h"
#include "QDModuleInstance.h"

// Fixes the module and file names, so the bodies below give only the exception class.
#define QD_MODINSTANCE_IF_THROW(Class) QD_THROW(Class, "QDCMApi", "QDModInstanceIF")

IQDModInstanceIF::~IQDModInstanceIF() = default;

// Calls CreateInstance on each definition below the instance's own, with the same parameters and
// this instance as the second argument. A null instance throws, while an instance without a
// definition does nothing.
void IQDModInstanceIF::ForwardToEach(CQDModuleInstance* pInstance, CQDModuleParamCollection* pParams)
{
    if (pInstance == nullptr)
        QD_MODINSTANCE_IF_THROW(EQDNullObjectException);
    CQDModInstanceInfo* definition = pInstance->GetModInstanceInfo();
    if (definition == nullptr)
        return;
    for (auto it = definition->Begin(); !it.IsEnd(); it.Next())
        it.Get()->CreateInstance(pParams, pInstance);
}

// The stream and status defaults throw, so an implementation that is asked for them must override
// them.
IQDStream* IQDModInstanceIF::GetSendStream() { QD_MODINSTANCE_IF_THROW(EQDUnsupportedException); }

IQDStream* IQDModInstanceIF::GetRecvStream() { QD_MODINSTANCE_IF_THROW(EQDUnsupportedException); }

void IQDModInstanceIF::SetLastPacketStatus(int status) { QD_MODINSTANCE_IF_THROW(EQDUnsupportedException); }

// Ready unless overridden.
bool IQDModInstanceIF::IsReady() { return true; }

// Reports false and does nothing unless overridden.
bool IQDModInstanceIF::Rewind() { return false; }

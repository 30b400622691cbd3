// modules - module drivers
// QDMDBSUSB: CQDMDBSUSB, the module driver of the USB module ("QDMDBSUSB").
#pragma once

#include "QDModule.h"

// CQDMDBSUSB: makes and deletes the USB module's instances (CQDBSUSB); no state of its own.
class CQDMDBSUSB : public CQDModule
{
public:
    // A new USB module instance; EQDMemoryAllocException when none can be had.
    IQDModInstanceIF* NewInstance() override;
    // Deletes the instance; null is ignored.
    void DeleteInstance(IQDModInstanceIF* pInstance) override;
};

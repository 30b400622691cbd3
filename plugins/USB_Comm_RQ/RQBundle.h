// USB_Comm_RQ - USB I/O plug-in
// RQBundle: the plug-in's process-wide registry, its start and its stop.
#pragma once

#include <mutex>

#include "QDUsbBackend.h"
#include "RQIOUSB.h"

// The registry; NULL before the start and after the stop. The functions of RQInterface.h fail while
// it is NULL.
extern CRQIOUSB* p_pCRQIOUSB;
// The registry's lock.
extern std::mutex g_mutex;

extern "C" {

// Makes the registry over the machine's USB devices unless it exists (it stays NULL when memory
// runs out). The plug-in's shared object calls it when it is loaded.
void initializeBundle(void);
// Deletes the registry, closing every port still open. The shared object calls it when it is
// unloaded or the process ends.
void terminateBundle(void);

}  // extern "C"

// initializeBundle over another backend, which must outlive the registry.
void InitializeBundleOver(qdplatform::IQDUsbBackend& backend);

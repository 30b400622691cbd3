// USB_Comm_RQ - USB I/O plug-in
// The shared object USB_Comm_RQ.so: the registry is made when it is loaded and deleted when it is
// unloaded or the process ends.
#include <cstdlib>

#include "RQBundle.h"

namespace
{
__attribute__((constructor)) void LoadBundle()
{
    initializeBundle();
    // Registered after the USB backend was made (inside initializeBundle), so that the registry
    // closes its ports before the backend ends: at the unloading as at the process's exit, where a
    // destructor function of the shared object would run only after the backend had ended.
    std::atexit(terminateBundle);
}
}  // namespace

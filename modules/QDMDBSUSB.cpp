// modules - module drivers
// QDMDBSUSB: CQDMDBSUSB, the module driver of the USB module ("QDMDBSUSB").
#include "QDMDBSUSB.h"

#include "QDBSUSB.h"
#include "QDException.h"

namespace
{
constexpr const char* kFile = "QDMDBSUSB";
}

IQDModInstanceIF* CQDMDBSUSB::NewInstance()
{
    QD_WRAP_BEGIN
    return QD_NEW(QDBSUSB_MODULE, kFile, CQDBSUSB);
    QD_WRAP_END(QDBSUSB_MODULE, kFile)
}

void CQDMDBSUSB::DeleteInstance(IQDModInstanceIF* pInstance)
{
    QD_WRAP_BEGIN
    delete pInstance;
    QD_WRAP_END(QDBSUSB_MODULE, kFile)
}

// QDStdShare - base library
// QDVariantDocumentIF: the registry of the XML document operations used by variants of kind 18.
#include "QDVariantDocumentIF.h"

#include <atomic>

namespace
{
// Constant-initialised, so registration from any static initialiser is safe.
std::atomic<IQDVariantDocumentIF*> g_pDocumentIF{nullptr};
}

void IQDVariantDocumentIF::Register(IQDVariantDocumentIF* implementation)
{
    g_pDocumentIF.store(implementation, std::memory_order_release);
}

IQDVariantDocumentIF* IQDVariantDocumentIF::GetRegistered()
{
    return g_pDocumentIF.load(std::memory_order_acquire);
}

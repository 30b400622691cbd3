// QDStdShare - base library
// QDVariantDocumentIF: the registry of the XML document operations used by variants of kind 18.
#include "QDVariantDocumentIF.h"

#include <atomic>

// A weak reference: the base library never needs the XML library, and a program that holds the
// XML library's documents resolves it, statically or dynamically linked.
extern "C" IQDVariantDocumentIF* QDXmlVariantDocuments() __attribute__((weak));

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
    if (IQDVariantDocumentIF* registered = g_pDocumentIF.load(std::memory_order_acquire))
        return registered;
    return QDXmlVariantDocuments != nullptr ? QDXmlVariantDocuments() : nullptr;
}

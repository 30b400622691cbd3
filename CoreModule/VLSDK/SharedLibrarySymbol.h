// CoreModule - core communication library
// SharedLibrarySymbol: looks up one typed entry point of a library loaded at run time.
#pragma once

#include <Poco/SharedLibrary.h>

namespace vlq
{
// pfn receives the entry named szName, or null; true when the library has it.
template <typename TFunction>
bool LookUpSymbol(Poco::SharedLibrary& library, const char* szName, TFunction& pfn)
{
    pfn = library.hasSymbol(szName) ? reinterpret_cast<TFunction>(library.getSymbol(szName)) : nullptr;
    return pfn != nullptr;
}
}  // namespace vlq

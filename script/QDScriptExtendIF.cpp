// QDScript - script engine
// QDScriptExtendIF: IQDScriptExtendIF, the provider through which scripts reach the rest of the system.
#include "QDScriptExtendIF.h"

#include "QDScriptParams.h"

namespace
{
// Splits name at the dot found by position: the text before it and the text after it. Without a
// dot the object part is empty and the member part is the whole name.
void SplitName(const CQDString& name, int dot, CQDString& objectName, CQDString& memberName)
{
    if (dot < 0)
    {
        objectName.Empty();
        memberName = name;
        return;
    }
    objectName = name.Mid(0, dot);
    memberName = name.Mid(dot + 1);
}
}  // namespace

IQDScriptExtendIF::IQDScriptExtendIF(TQDScriptObjectFactory fallback, IQDScriptExtendIF* chained)
    : m_pFallback(fallback), m_pChained(chained)
{
}

IQDScriptExtendIF::~IQDScriptExtendIF() = default;

IQDVariantObjectIF* IQDScriptExtendIF::GetObject(const char* name)
{
    if (m_pChained != nullptr)
        if (IQDVariantObjectIF* object = m_pChained->GetObject(name))
            return object;
    const CQDString text(name != nullptr ? name : "");
    CQDString objectName;
    CQDString memberName;
    SplitName(text, text.Find("."), objectName, memberName);
    const auto found = m_mapObjects.find(objectName);
    if (found != m_mapObjects.end())
        return found->second(this, objectName, memberName);
    return m_pFallback != nullptr ? m_pFallback(this, objectName, memberName) : nullptr;
}

bool IQDScriptExtendIF::CallFunction(const char* name, CQDScriptParams& args, int context, void* user)
{
    if (m_pChained != nullptr && m_pChained->CallFunction(name, args, ContextOf(this), user))
        return true;
    args.ClearReturnValue();
    const CQDString text(name != nullptr ? name : "");
    CQDString objectName;
    CQDString functionName;
    SplitName(text, text.ReverseFind("."), objectName, functionName);
    const auto found = m_mapFunctions.find(functionName);
    if (found == m_mapFunctions.end())
        return false;
    args.SetContext(context);
    found->second(this, objectName, args, user);
    return true;
}

int IQDScriptExtendIF::ContextOf(const IQDScriptExtendIF* provider)
{
    if (provider == nullptr)
        return 0;
    // Fold the address into 32 bits; the low bit set keeps the token apart from 0.
    const uintptr_t address = reinterpret_cast<uintptr_t>(provider);
    return static_cast<int>(static_cast<uint32_t>(address ^ (address >> 32)) | 1u);
}

void IQDScriptExtendIF::AddObject(const char* name, TQDScriptObjectFactory factory)
{
    m_mapObjects[CQDString(name != nullptr ? name : "")] = factory;
}

void IQDScriptExtendIF::AddFunction(const char* name, TQDScriptFunctionHandler handler)
{
    m_mapFunctions[CQDString(name != nullptr ? name : "")] = handler;
}

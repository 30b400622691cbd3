// cmapi - module engine
// QDCMScriptExtend: CQDCMScriptExtend and its function handlers.
#include "QDCMScriptExtend.h"

#include "QDException.h"
#include "QDModInstanceInfo.h"
#include "QDModuleController.h"
#include "QDModuleInstance.h"
#include "QDModuleParamCollection.h"
#include "QDProperty.h"
#include "QDScriptException.h"
#include "QDScriptParams.h"
#include "QDTarget.h"
#include "QDTargetLock.h"

// Makes constants, instance parameters, methods and target properties available to scripts. The
// constructor enters the handlers by name; a script function arrives in Handler, which runs its
// body inside the exception wrapper. The body checks the argument count, turns arguments into text
// and reaches the controller, instance or target through Provider, leaving any result in the
// argument object. The parameter and method functions use the object name to select an instance,
// while the others ignore it. The four pointers given to the constructor are only stored, so they
// must outlive the provider's use.
#define QD_EXTEND_WRAP_END QD_WRAP_END("QDCMApi", "QDCMScriptExtend")

namespace
{
// Throws a pointer, so a handler has to catch EQDScriptException by pointer. The recorded line is
// the one in this helper for every failure, which leaves the code to tell the cases apart. Being
// noreturn, it lets callers go on as if their check had held.
[[noreturn]] void ThrowScriptError(int code)
{
    throw new EQDScriptException("QDCMApi", "QDCMScriptExtend", __LINE__, code, nullptr, 0);
}

// The cast is unchecked; it holds because these handlers are entered by the CQDCMScriptExtend
// constructor. Registering them with another kind of provider would be undefined behaviour.
CQDCMScriptExtend& Provider(IQDScriptExtendIF* provider) { return *static_cast<CQDCMScriptExtend*>(provider); }

// The argument at the index as text; empty when there are fewer arguments.
CQDString TextArgument(CQDScriptParams& args, int index)
{
    return index < args.GetCount() ? args.GetAt(index)->ToString("") : CQDString();
}

// With least 2, a call with 2, 3 or more arguments passes, but with exact set only 2 does.
void RequireCount(CQDScriptParams& args, int least, bool exact)
{
    const int count = args.GetCount();
    if (count < least || (exact && count != least))
        ThrowScriptError(QD_SCRIPT_PARAMS_COUNT_ERROR);
}

// The first of exactly count arguments as text; QD_SCRIPT_PARAMS_COUNT_ERROR for another count.
CQDString FirstOfExactly(CQDScriptParams& args, int count)
{
    RequireCount(args, count, true);
    return TextArgument(args, 0);
}

// Lets the bodies use the instance without a null check: an unknown object name, or a provider
// without an instance, ends in QD_SCRIPT_NULL_OBJECT_ERROR.
CQDModuleInstance& NamedInstance(IQDScriptExtendIF* provider, const CQDString& objectName)
{
    CQDModuleInstance* instance = Provider(provider).FindModuleInstance(objectName);
    if (instance == nullptr)
        ThrowScriptError(QD_SCRIPT_NULL_OBJECT_ERROR);
    return *instance;
}

// The target lock covers the search and is released on return. A missing target gives null like a
// property that is not found, so scripts running without a target get no error here.
CQDProperty* FindTargetProperty(CQDTarget* target, const char* path)
{
    if (target == nullptr)
        return nullptr;
    CQDTargetLock lock(target);
    return target->GetRootProperty()->FindProperty(path, false);
}

IQDVariantObjectIF* PropertiesObject(IQDScriptExtendIF* provider, const CQDString& objectName,
                                     const CQDString& memberName)
{
    // The member name serves as the property path; the object name plays no part.
    return FindTargetProperty(Provider(provider).GetTarget(), memberName.GetBuffer());
}

void SetConst(IQDScriptExtendIF* provider, const CQDString& objectName, CQDScriptParams& args)
{
    // Instance path and module name are optional: SetConst("a", "1") passes both on as empty
    // texts, not as null.
    RequireCount(args, 2, false);
    const CQDString name = TextArgument(args, 0);
    const CQDString value = TextArgument(args, 1);
    const CQDString instancePath = TextArgument(args, 2);
    const CQDString moduleName = TextArgument(args, 3);
    // Scripts give the instance path before the module name, but the controller expects them the
    // other way round, so the two are swapped here and in GetConst.
    Provider(provider).GetController()->SetUserConst(name.GetBuffer(), value.GetBuffer(), moduleName.GetBuffer(),
                                                     instancePath.GetBuffer());
}

void GetConst(IQDScriptExtendIF* provider, const CQDString& objectName, CQDScriptParams& args)
{
    RequireCount(args, 1, false);
    const CQDString name = TextArgument(args, 0);
    const CQDString instancePath = TextArgument(args, 1);
    const CQDString moduleName = TextArgument(args, 2);
    CQDString value;
    // The controller's return value is not examined; the script receives whatever text is in
    // value, without an error for an unknown constant.
    Provider(provider).GetController()->ResolveConst(name.GetBuffer(), value, moduleName.GetBuffer(),
                                                     instancePath.GetBuffer());
    CQDVariant result;
    result.SetString(value);
    args.SetReturnValue(result);
}

void SetParameter(IQDScriptExtendIF* provider, const CQDString& objectName, CQDScriptParams& args)
{
    // The count is checked before the instance is looked up, so a call wrong in both ways reports
    // the count. It also guarantees that index 1 exists below.
    const CQDString name = FirstOfExactly(args, 2);
    CQDModuleInstance& instance = NamedInstance(provider, objectName);
    // The value goes to Assign as it came, without the conversion to text that the name undergoes.
    instance.GetParams()->FindOrCreate(name.GetBuffer(), true)->Assign(*args.GetAt(1), true);
}

void GetParameter(IQDScriptExtendIF* provider, const CQDString& objectName, CQDScriptParams& args)
{
    const CQDString name = FirstOfExactly(args, 1);
    CQDModuleInstance& instance = NamedInstance(provider, objectName);
    // Unlike SetParameter, reading does not create the parameter. When it is absent, no return
    // value is set and no error is raised.
    CQDModuleParam* param = instance.GetParams()->Find(name.GetBuffer());
    if (param != nullptr)
    {
        CQDVariant value;
        value.Assign(*param, true);
        args.SetReturnValue(value);
    }
}

void CallMethod(IQDScriptExtendIF* provider, const CQDString& objectName, CQDScriptParams& args)
{
    const CQDString method = FirstOfExactly(args, 1);
    CQDModuleInstance& instance = NamedInstance(provider, objectName);
    // The method name has to be in the parameters first, because CallMethod takes no argument that
    // could carry it.
    instance.GetParams()->SetMethod(method.GetBuffer());
    instance.CallMethod();
}

void IsPropertyExist(IQDScriptExtendIF* provider, const CQDString& objectName, CQDScriptParams& args)
{
    const CQDString path = FirstOfExactly(args, 1);
    CQDVariant result;
    // Without a target the answer is false rather than an error.
    result.SetBool(FindTargetProperty(Provider(provider).GetTarget(), path.GetBuffer()) != nullptr);
    args.SetReturnValue(result);
}

// A handler of the object's functions: the body inside the house wrapper.
template <void (*Body)(IQDScriptExtendIF*, const CQDString&, CQDScriptParams&)>
void Handler(IQDScriptExtendIF* provider, const CQDString& objectName, CQDScriptParams& args, void*)
{
    // The body is a template argument, so each instantiation is a plain function that can be
    // registered directly, and the wrapper is written once for all of them.
    QD_WRAP_BEGIN
        Body(provider, objectName, args);
    QD_EXTEND_WRAP_END
}
}  // namespace

CQDCMScriptExtend::CQDCMScriptExtend(CQDModuleController* pController, CQDModuleInstance* pInstance,
                                     CQDModuleParamCollection* pParameters, CQDTarget* pTarget)
    : IQDScriptExtendIF(nullptr, nullptr),
      m_pController(pController),
      m_pModuleInstance(pInstance),
      m_pParameters(pParameters),
      m_pTarget(pTarget)
{
    // This one is registered without Handler, whose signature returns nothing, so exceptions from
    // the property search do not pass through the wrapper here.
    AddObject("Properties", PropertiesObject);
    AddFunction("SetConst", Handler<SetConst>);
    AddFunction("GetConst", Handler<GetConst>);
    AddFunction("SetParameter", Handler<SetParameter>);
    AddFunction("GetParameter", Handler<GetParameter>);
    AddFunction("CallMethod", Handler<CallMethod>);
    AddFunction("IsPropertyExist", Handler<IsPropertyExist>);
}

CQDCMScriptExtend::~CQDCMScriptExtend() = default;

CQDString CQDCMScriptExtend::GetDebugText()
{
    QD_WRAP_BEGIN
        return m_pTarget != nullptr ? m_pTarget->BuildPropertiesTree(nullptr) : CQDString();
    QD_EXTEND_WRAP_END
}

CQDModuleInstance* CQDCMScriptExtend::FindModuleInstance(const CQDString& objectName)
{
    // An empty name means the provider's own instance, which may itself be null; the search below
    // can then rely on having one.
    QD_WRAP_BEGIN
        if (objectName.GetLength() == 0 || m_pModuleInstance == nullptr)
            return m_pModuleInstance;
        for (auto it = m_pModuleInstance->Begin(); !it.IsEnd(); it.Next())
        {
            CQDModInstanceInfo* definition = it.Get()->GetModInstanceInfo();
            // Instances without a definition have no local name to compare and are skipped. If
            // several share the name, the first one reached is returned.
            if (definition != nullptr && definition->GetLocalName().Compare(objectName) == 0)
                return it.Get();
        }
        return nullptr;
    QD_EXTEND_WRAP_END
}

CQDModuleController* CQDCMScriptExtend::GetController() const { return m_pController; }
CQDModuleInstance* CQDCMScriptExtend::GetModuleInstance() const { return m_pModuleInstance; }
CQDModuleParamCollection* CQDCMScriptExtend::GetParameters() const { return m_pParameters; }
CQDTarget* CQDCMScriptExtend::GetTarget() const { return m_pTarget; }

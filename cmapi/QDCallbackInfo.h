// cmapi - module engine
// QDCallbackInfo: CQDCallbackInfo, one queued report of a module instance or piece of follow-up work.
#pragma once

#include "QDString.h"

class CQDCMApi;
class CQDCallbackInfo;
class CQDModuleInstance;
class CQDModuleParamCollection;
class CQDTarget;
class EQDException;
class IQDFunctionListener;
class IQDProgressListener;

// The function of a kind 6 record: (first argument, parameter, the record).
using QD_CALLBACK_FUNC = void (*)(int argument, void* parameter, CQDCallbackInfo* pRecord);

// Kinds of callback records.
enum QD_CALLBACK_TYPE : int
{
    QD_CALLBACK_PROBE = 0,
    QD_CALLBACK_FUNCTION_EVENT1 = 1,
    QD_CALLBACK_FUNCTION_END = 2,
    QD_CALLBACK_FUNCTION_EVENT3 = 3,
    QD_CALLBACK_PROGRESS = 4,
    QD_CALLBACK_FUNCTION_EXCEPTION = 5,
    QD_CALLBACK_FUNCTION = 6
};

// CQDCallbackInfo: everything a receiver needs, names of the producing instance copied so the
// record stays meaningful after the instance is gone. Owns its exception (kind 5). A copy takes
// every field but the exception, which stays with the source.
class CQDCallbackInfo
{
public:
    CQDCallbackInfo();
    CQDCallbackInfo(const CQDCallbackInfo& other);
    virtual ~CQDCallbackInfo();

    virtual int GetType() const;
    virtual void SetType(int type);
    virtual IQDFunctionListener* GetFunctionListener() const;
    virtual void SetFunctionListener(IQDFunctionListener* pListener);
    virtual IQDProgressListener* GetProgressListener() const;
    virtual void SetProgressListener(IQDProgressListener* pListener);
    virtual CQDCMApi* GetApi() const;
    virtual void SetApi(CQDCMApi* pApi);
    virtual CQDTarget* GetTarget() const;
    virtual void SetTarget(CQDTarget* pTarget);
    virtual CQDModuleInstance* GetModuleInstance() const;
    // Also copies the instance definition's module name and name (null leaves them).
    virtual void SetModuleInstance(CQDModuleInstance* pInstance);
    // Instance path, packet list name, listeners, facade and instance of a running request.
    virtual void SetParameters(CQDModuleParamCollection* pParams);
    virtual CQDString& GetInstancePath();
    virtual void SetInstancePath(const char* path);
    virtual CQDString& GetPacketListName();
    virtual void SetPacketListName(const char* name);
    virtual CQDString& GetModuleName();
    virtual void SetModuleName(const char* name);
    virtual CQDString& GetInstanceName();
    virtual void SetInstanceName(const char* name);
    virtual CQDString& GetText();
    virtual void SetText(const char* text);
    virtual bool GetFlag() const;
    virtual void SetFlag(bool flag);
    virtual EQDException* GetException() const;
    // Takes ownership (an exception held before is released).
    virtual void SetException(EQDException* pException);
    virtual CQDString& GetEventName();
    virtual void SetEventName(const char* name);
    virtual int GetEventValue() const;
    virtual void SetEventValue(int value);
    virtual void SetFunction(QD_CALLBACK_FUNC pFunction, int argument, void* pParameter);
    virtual void* GetParameter() const;
    // Runs the record's receiver on this thread (nothing for a kind outside 0 to 6 or without a
    // receiver); the caller deletes the record afterwards.
    virtual void Execute();
    // Every field but the exception (this record's own is released).
    virtual CQDCallbackInfo& operator=(const CQDCallbackInfo& other);

    QD_CALLBACK_FUNC GetFunction() const;
    int GetArgument() const;

protected:
    int m_nType;
    IQDFunctionListener* m_pFunctionListener;
    IQDProgressListener* m_pProgressListener;
    CQDCMApi* m_pApi;
    CQDModuleInstance* m_pModuleInstance;
    CQDTarget* m_pTarget;
    CQDString m_strInstancePath;
    CQDString m_strPacketListName;
    CQDString m_strModuleName;
    CQDString m_strInstanceName;
    CQDString m_strText;
    bool m_bFlag;
    EQDException* m_pException;
    CQDString m_strEventName;
    int m_nEventValue;
    QD_CALLBACK_FUNC m_pFunction;
    int m_nArgument;
    void* m_pParameter;
};

// cmapi - module engine
// QDApiObject: CQDApiObject, the base of every object that belongs to one CM API facade.
#pragma once

class CQDCMApi;
class CQDModuleController;

// CQDApiObject: remembers the facade an object belongs to and leads back to its controller.
// Not synchronised: the facade is set when the object is created or adopted, before it is shared.
class CQDApiObject
{
public:
    explicit CQDApiObject(CQDCMApi* pApi = nullptr);
    virtual ~CQDApiObject();

    virtual void SetApi(CQDCMApi* pApi);
    virtual CQDCMApi* GetApi() const;
    // Takes over the other object's facade pointer, nothing else.
    virtual void CopyApi(const CQDApiObject& other);
    // The facade's controller; null while no facade is set.
    virtual CQDModuleController* GetController() const;

protected:
    CQDCMApi* m_pApi;
};

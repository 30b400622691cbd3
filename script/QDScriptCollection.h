// QDScript - script engine
// QDScriptCollection: CQDScriptCollection, compiled scripts by function name.
#pragma once

#include <atomic>
#include <cstdint>

#include "QDScript.h"
#include "QDString.h"
#include "TQDStringKeyCollection.h"

class CQDScriptIterator : public TQDObjectListIterator<CQDScript>
{
public:
    using TQDObjectListIterator::TQDObjectListIterator;
};

class CQDScriptConstIterator : public TQDObjectListConstIterator<CQDScript>
{
public:
    using TQDObjectListConstIterator::TQDObjectListConstIterator;
};

// CQDScriptCollection: owns its scripts. The compiler fills it, the interpreter finds called
// functions in it. Changes run under the collection's recursive lock; Find reads without it, so
// a caller that finds while another thread changes the collection holds Lock itself.
// A copy (operator=, Assign, CopyFrom) loads each script as CQDScript::Copy does: owned image
// bytes are copied, attached ones shared.
class CQDScriptCollection
    : public TQDStringKeyCollection<CQDScript, CQDScriptIterator, CQDScriptConstIterator, CQDString, const char*>
{
    using Base = TQDStringKeyCollection<CQDScript, CQDScriptIterator, CQDScriptConstIterator, CQDString, const char*>;

public:
    // Empty, with an empty name.
    CQDScriptCollection();
    CQDScriptCollection(const CQDScriptCollection&) = delete;
    // Deletes every script.
    ~CQDScriptCollection() override;

    // Deletes one script; null is ignored.
    void DeleteObject(CQDScript* script) override;
    // A new empty script (EQDMemoryAllocException, "QDScript", "QDScriptCollection").
    CQDScript* CreateObject(const char* name) override;

    // Find by a name held as text already (no key is built for the look-up).
    CQDScript* FindByName(const CQDString& name) const { return FindKey(name); }
    // Changes whenever a name comes to stand for another script or a script is destroyed, so that
    // a script found by name may be kept while the number stays the same.
    uint64_t GetGeneration() const { return m_nGeneration.load(std::memory_order_acquire); }
    // Base::Add, counted as a change.
    CQDScript* Add(const char* name, CQDScript* script) override;
    // operator= (a deep copy in the other's order), then the other's name.
    virtual void Copy(const CQDScriptCollection& other);
    virtual const CQDString& GetName() const;
    // A null name gives the empty text.
    virtual void SetName(const char* name);

    // The scripts only (the template's Assign); the name stays.
    CQDScriptCollection& operator=(const CQDScriptCollection& other);

private:
    CQDString m_strName;
    std::atomic<uint64_t> m_nGeneration{0};
};

// QDStdShare - base library
// QDGlobalInstance: the one process-wide instance of a run-time library wrapper, built before main.
#pragma once

// TQDGlobalInstance<T>: owner of the global T that T's static operations read.
//
// The instance is built on first use, which the owning source forces during static initialisation
// through a TQDGlobalInstance<T>::CBuilder object, and destroyed at exit. Get() gives null while the
// instance is being built (so code that its construction calls back into sees "not available") and
// after it was destroyed. Tests may put another instance in its place with SetOverride.
template <class T>
class TQDGlobalInstance
{
public:
    static T* Get()
    {
        if (s_pOverride != nullptr)
            return s_pOverride;
        if (!s_bStarted)
        {
            s_bStarted = true;
            s_pGlobal = new T();
        }
        return s_pGlobal;
    }

    // Makes Get() answer instance (null: the global one again); returns the previous override.
    static T* SetOverride(T* instance)
    {
        T* previous = s_pOverride;
        s_pOverride = instance;
        return previous;
    }

    // One static object of this type in the owning source builds the instance before main and
    // destroys it at exit.
    struct CBuilder
    {
        CBuilder() { Get(); }
        ~CBuilder()
        {
            T* p = s_pGlobal;
            s_pGlobal = nullptr;
            delete p;
        }
        CBuilder(const CBuilder&) = delete;
        CBuilder& operator=(const CBuilder&) = delete;
    };

private:
    // Constant-initialised, so they hold their values before any dynamic initialisation runs.
    static inline bool s_bStarted = false;
    static inline T* s_pGlobal = nullptr;
    static inline T* s_pOverride = nullptr;
};

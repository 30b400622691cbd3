// addressbook - address-book exchange
// QDSpreadSheetRelease: TQDReleasedPtr, an owner that gives an object up through its own Release.
#pragma once

#include <memory>

// The parts, records, readers and writers of a sheet are given up through their Release.
struct QDReleaseDeleter
{
    template <class T>
    void operator()(T* pObject) const
    {
        if (pObject != nullptr)
            pObject->Release();
    }
};

template <class T>
using TQDReleasedPtr = std::unique_ptr<T, QDReleaseDeleter>;

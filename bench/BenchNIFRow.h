// Benchmarks - support
// BenchNIFRow: CBenchNIFRow, a device-list row whose texts the benchmark sets.
#pragma once

#include <map>
#include <string>

#include "QDNIFInfoIF.h"
#include "QDString.h"

class CBenchNIFRow : public IQDNIFInfoIF
{
public:
    std::map<std::string, std::string> m_Values;
    bool GetValue(const char*, CQDVariant&) override { return false; }
    CQDString GetValueString(const char* name, bool) override
    {
        auto it = m_Values.find(name);
        return it != m_Values.end() ? CQDString(it->second.c_str()) : CQDString();
    }
    void Release() override {}
    int GetState() override { return 0; }
};

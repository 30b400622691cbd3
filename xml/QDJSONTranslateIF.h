// XML and JSON documents
// QDJSONTranslateIF: a translator between a JSON tree and a device's MIB property tree.
#pragma once

class IQDJSONTranslateIF
{
public:
    virtual ~IQDJSONTranslateIF() = default;
    virtual bool Prepare() = 0;
    virtual bool TranslateJSONtoMIB() = 0;
    virtual bool TranslateMIBtoJSON() = 0;
};

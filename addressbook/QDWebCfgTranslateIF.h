// QDAddressBook - address-book exchange
// QDWebCfgTranslateIF: IQDWebCfgTranslateIF, one translator between a web-configuration JSON
// document and the MIB values of a device's property tree.
#pragma once

namespace picojson
{
class value;
}

// IQDWebCfgTranslateIF: reads the device's capabilities from its tree once (Initialize), then
// moves one kind of data from a JSON document into the tree or from the tree into a document.
// Both translations answer false when they could not complete.
class IQDWebCfgTranslateIF
{
public:
    virtual ~IQDWebCfgTranslateIF() = default;
    virtual void Initialize() = 0;
    // document is the exchanged JSON value (read).
    virtual bool TranslateJSONtoMIB(picojson::value* document) = 0;
    // document becomes the JSON value to send (left as it was when there is nothing to send).
    virtual bool TranslateMIBtoJSON(picojson::value* document) = 0;
};

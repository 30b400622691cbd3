// QDConfig tests
// NIFRecordTestSupport: definition documents of a record's list and detail sets, built from text.
#pragma once

#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "DUIInfoSet.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

// Parses the text into a new document of the set, tagged with the type.
inline CQDXmlDocument* AddSetDocument(CDUIInfoSet& set, const char* type, const std::string& xml)
{
    const std::string file = std::string(type) + std::to_string(set.GetLength()) + ".xml";
    CQDXmlDocument* pDocument = set.Add(type, file.c_str());
    CQDStringStream stream;
    stream.GetString() = CQDString(xml.data(), static_cast<int>(xml.size()), QD_CHARSET_UTF8);
    pDocument->Parse(&stream);
    return pDocument;
}

// One device-information item: its name, base type and value text (an empty type leaves it out).
using TDeviceValue = std::tuple<std::string, std::string, std::string>;

// A "DeviceInfo" document of the items; extra attributes of an item go after its type.
inline std::string DeviceInfoXml(const std::vector<TDeviceValue>& values)
{
    std::string xml = "<DeviceInformation><Data>";
    for (const TDeviceValue& value : values)
        xml += "<" + std::get<0>(value) + " type=\"" + std::get<1>(value) + "\">" + std::get<2>(value) + "</" +
               std::get<0>(value) + ">";
    return xml + "</Data></DeviceInformation>";
}

// The record's list set holds the values (its tables rebuilt), and the texts of type "String" as
// bytes that a device sent (any bytes, which a document's text could not carry), by item name.
inline void SetListValues(CDUIInfoSet& set, const std::vector<TDeviceValue>& values,
                          const std::vector<std::pair<std::string, std::string>>& rawTexts = {})
{
    std::vector<TDeviceValue> all = values;
    for (const auto& text : rawTexts)
        all.emplace_back(text.first, "String", "");
    CQDXmlDocument* pDocument = AddSetDocument(set, "DeviceInfo", DeviceInfoXml(all));
    for (const auto& text : rawTexts)
        if (CQDXmlElement* pItem = pDocument->GetElementByPath(("DeviceInformation/Data/" + text.first).c_str(), false))
            pItem->SetText(text.second.c_str());
    set.RebuildTables();
}

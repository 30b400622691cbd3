// QDConfig tests
// NIFRecordTestSupport: definition documents of a record's list and detail sets, built from text.
#pragma once

#include <string>
#include <tuple>
#include <vector>

#include "DUIInfoSet.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"

// Parses the text into a new document of the set, tagged with the type.
inline void AddSetDocument(CDUIInfoSet& set, const char* type, const std::string& xml)
{
    const std::string file = std::string(type) + std::to_string(set.GetLength()) + ".xml";
    CQDXmlDocument* pDocument = set.Add(type, file.c_str());
    CQDStringStream stream;
    stream.GetString() = CQDString(xml.data(), static_cast<int>(xml.size()));
    pDocument->Parse(&stream);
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

// The record's list set holds the values (its tables rebuilt).
inline void SetListValues(CDUIInfoSet& set, const std::vector<TDeviceValue>& values)
{
    AddSetDocument(set, "DeviceInfo", DeviceInfoXml(values));
    set.RebuildTables();
}

// QDModules fuzz target
// fuzz_slp_values: any bytes as the text of an SLP reply attribute, converted by each of the six
// value types; the same bytes decoded as an Attribute Reply whose attributes are collected and
// stored into a target by the SLP module's reply definitions (one per type). Nothing crashes; a
// value that does not decode stores nothing; only the exception family is raised.
#include <cstddef>
#include <cstdint>
#include <string>

#include "BehaviorFuzzing.h"
#include "QDException.h"
#include "QDMDSLP.h"
#include "QDProperty.h"
#include "QDSLP.h"
#include "QDSLPAttr.h"
#include "QDSLPRplyData.h"
#include "QDStringStream.h"
#include "QDTarget.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"
#include "VLProtocol/KavroSLPBehavior.h"

namespace
{
const char* const kDefinitions = R"(<SLP>
  <AttrRply>
    <Attr name="x-b" propertyPath="A.Boolean" type="Boolean"/>
    <Attr name="x-n" propertyPath="A.Integer" type="Integer"/>
    <Attr name="x-s" propertyPath="A.String" type="String"/>
    <Attr name="x-o" propertyPath="A.Opaque" type="Opaque"/>
    <Attr name="x-l" propertyPath="A.Little" type="HexUInt32LE"/>
    <Attr name="x-g" propertyPath="A.Big" type="HexUInt32BE"/>
  </AttrRply>
</SLP>)";

CQDMDSLP& Driver()
{
    static CQDMDSLP* s_pDriver = [] {
        CQDXmlDocument document;
        CQDStringStream stream;
        stream.SetString(kDefinitions);
        document.Parse(&stream);
        auto* pDriver = new CQDMDSLP();
        pDriver->LoadDefinitions(nullptr, &document);
        return pDriver;
    }();
    return *s_pDriver;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto spBehavior = qdfuzz::MakeBehavior<vlq::CKavroSLPBehavior>(R"(<KavroSLP><AttrRply>
      <Attribute name="x-b" type="String"/><Attribute name="x-n" type="Integer"/><Attribute name="x-s" type="String"/>
      <Attribute name="x-o" type="String"/><Attribute name="x-l" type="String"/><Attribute name="x-g" type="Integer"/>
      </AttrRply></KavroSLP>)");
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try
    {
        const CQDString text(bytes.data(), static_cast<int>(bytes.size()), QD_CHARSET_UTF8);
        for (int type = QDSLP_TYPE_BOOLEAN; type <= QDSLP_TYPE_HEXUINT32BE; ++type)
        {
            CQDVariant value;
            CQDSLPAttr::Convert(type, text, value);
        }
        CQDSLPRplyData check;
        check.IsValidTag(text);

        vlq::CPacket reply(spBehavior);
        if (spBehavior->DecodePacket(bytes, reply, 0, nullptr) == 0)
        {
            CQDSLP slp(&Driver());
            CQDSLPRplyData data;
            CQDTarget target;
            if (data.Collect(&reply))
                data.Store(&slp, &target);
            target.ClearProperties();
        }
    }
    catch (EQDException* pEx)
    {
        pEx->Delete();
    }
    return 0;
}

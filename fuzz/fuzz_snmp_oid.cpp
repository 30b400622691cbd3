// fuzz - fuzz targets
// SNMP OID coding: the first byte picks the direction; the rest is BER content or dotted text. The
// "oidString" reader gets the same bytes as a reply value and must stay inside it.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "QDException.h"
#include "QDModuleParamCollection.h"
#include "QDSNMPOID.h"
#include "QDSNMPOIDFinder.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"
#include "QDXmlNodeList.h"
#include "TQDXmlNodeIterator.h"

namespace
{
// Owns a small fixed set of OID definitions and serves as the finder through which they look each
// other up by name.
class CFuzzOIDs : public IQDSNMPOIDFinder
{
public:
    CFuzzOIDs()
    {
        CQDStringStream stream;
        // "long" hangs below "short", and "text" lists both as prefixes. "none" matches no
        // definition, so looking it up gives null.
        stream.SetString(R"(<SNMP><OID name="short" oid="1.3.6"/><OID name="long" parentName="short" oid="1.4.1.32473.1.2"/>
            <OID name="text" oid="1.3.6.1" type="oidString" oidStringPrefix="long,short,none"/></SNMP>)");
        m_Document.Parse(&stream);
        for (CQDXmlNodeIterator it = m_Document.GetDocumentElement()->GetChildNodes()->Begin(); !it.IsEnd(); it.Next())
        {
            // The line break between the definitions can show up as a text node, which is not a
            // definition to load.
            if (it.Get()->GetNodeType() != QD_XML_ELEMENT_NODE)
                continue;
            auto pOID = std::make_unique<CQDSNMPOID>();
            pOID->Load(&m_Params, it.Get(), true);
            // std::move is only a cast here; the pointer is given up in the assignment itself,
            // after the name has been read for the key.
            m_OIDs[pOID->GetName()->GetBuffer()] = std::move(pOID);
        }
        // Runs only once all definitions are stored. The map is ordered by name, so "long" comes
        // before its parent "short", which must already be findable.
        for (auto& entry : m_OIDs)
            entry.second->ResolveFullOID(this);
        // A separate pass, so that the full OIDs of "long" and "short" are resolved before "text"
        // deals with its prefixes.
        for (auto& entry : m_OIDs)
            entry.second->ResolveStringPrefixes(this);
    }

    CQDSNMPOID* FindOID(const CQDString& name) override
    {
        // Uses find, not the index operator, so an unknown name adds no null entry. The map keeps
        // ownership of the result.
        const auto it = m_OIDs.find(name.GetBuffer());
        return it == m_OIDs.end() ? nullptr : it->second.get();
    }

private:
    // Declared before m_OIDs, so the document and the parameters are destroyed after the
    // definitions loaded from them.
    CQDXmlDocument m_Document;
    CQDModuleParamCollection m_Params;
    std::map<std::string, std::unique_ptr<CQDSNMPOID>> m_OIDs;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize)
{
    // Built at the first input and shared by the later ones.
    static CFuzzOIDs s_OIDs;
    if (nSize == 0)
        return 0;
    CQDByteArray value;
    if (nSize > 1)
        value.Append(pData + 1, static_cast<int>(nSize - 1));
    try
    {
        // Bit 0 decides: a first byte of 0x02 takes the bytes branch, 0x03 the text branch.
        if ((pData[0] & 1) == 0)
        {
            // Bytes to text and back: the text must code again without error.
            const CQDString text = CQDSNMPOID::OIDBytesToText(value);
            if (text.GetLength() != 0)
            {
                CQDByteArray again;
                CQDSNMPOID::OIDTextToBytes(text.GetBuffer(), again);
                if (CQDSNMPOID::OIDBytesToText(again).GetLength() == 0)
                    std::abort();
            }
            const CQDString carried = s_OIDs.FindOID(CQDString("text"))->GetStringFromOIDValue(value);
            // The carried string must be shorter than the value: 5 bytes may give at most 4
            // characters. An empty result passes, also for an empty value.
            if (carried.GetLength() >= value.GetSize() && carried.GetLength() != 0)
                std::abort();
        }
        else
        {
            // Text to bytes and back.
            const std::string text(reinterpret_cast<const char*>(pData + 1), nSize - 1);
            CQDByteArray bytes;
            // Passed without a length, so the text ends at its first zero byte.
            CQDSNMPOID::OIDTextToBytes(text.c_str(), bytes);
            // Refused text raises and skips this check; text that was accepted must give at least
            // one byte.
            if (bytes.GetSize() == 0)
                std::abort();
            CQDSNMPOID::OIDBytesToText(bytes);
        }
    }
    catch (EQDException* pEx)
    {
        TQDExceptionHolder holder(pEx);
    }
    return 0;
}

// fuzz - fuzz targets
// fuzz_webcfg_json: a device's web-configuration replies. The first nine bytes are the device: a
// byte whose value modulo 3 is the length of its capability word (an odd value with length 0: no
// word at all), the word's two bytes, then the limits of its fax, mail and folder tables as
// big-endian signed 16-bit numbers (-32768 leaves the limit out). The rest is an export reply,
// translated into the device's tree and from the tree back into JSON, which must read again; the
// same bytes then go through the rules of an import reply, which must give one of its four
// results. The translation never holds more than the device's slots (at most 2000).
#include <picojson.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "QDCommStatus.h"
#include "QDProperty.h"
#include "QDWebCfgApi.h"
#include "QDWebCfgTranslateContacts.h"
#include "QDWebCfgTranslator.h"

namespace
{
const size_t kDeviceBytes = 9;
const int kNoLimit = -32768;

int Limit(const uint8_t* bytes) { return static_cast<int16_t>(static_cast<uint16_t>((bytes[0] << 8) | bytes[1])); }

int CountSlots(const picojson::value& document)
{
    if (!document.is<picojson::object>())
        return 0;
    return static_cast<int>(document.get("Contacts").get("ContactInfo").get<picojson::array>().size());
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < kDeviceBytes)
        return 0;
    CQDProperty root(nullptr, nullptr);
    const int supportBytes = data[0] % 3;
    if (supportBytes > 0 || data[0] % 2 == 0)
        root.FindProperty("MIB.kvHrAddrBookMngIntegrateSupport", true)->SetBinary(data + 1, supportBytes);
    const char* const limits[] = {"MIB.kvFaxMaxSpeedAndGroupDialNum", "MIB.kvHrMailAddrMaxAddrsAndGroups",
                                  "MIB.kvHrFolderMaxAddresses"};
    for (int i = 0; i < 3; ++i)
    {
        const int limit = Limit(data + 3 + 2 * i);
        if (limit != kNoLimit)
            root.FindProperty(limits[i], true)->SetInt(limit);
    }
    const char* reply = reinterpret_cast<const char*>(data + kDeviceBytes);
    const size_t replySize = size - kDeviceBytes;

    picojson::value exported;
    if (CQDWebCfgApi::ParseReply(reply, replySize, exported))
    {
        CQDWebCfgTranslator translator;
        translator.Setup(&root);
        translator.Translate(&exported, true);
        // An export and the import that follows on a fresh exchange.
        CQDWebCfgTranslateContacts contacts(&root);
        contacts.Initialize();
        picojson::value document;
        CQDWebCfgTranslator again;
        again.Setup(&root);
        if (!again.Translate(&document, false))
            std::abort();
        if (CountSlots(document) > std::max(contacts.GetMaxEntries(), 0))
            std::abort();
        const std::string body = document.serialize(false);
        picojson::value reread;
        if (!CQDWebCfgApi::ParseReply(body.data(), body.size(), reread) || reread.serialize(false) != body)
            std::abort();
    }

    const int result = CQDWebCfgApi::ImportReplyResult(reply, replySize);
    if (result != QDCOMM_SUCCESS && result != QDCOMM_ERR_INVALID && result != QDCOMM_ERR_NOT_FOUND &&
        result != QDCOMM_ERR_FAILED)
        std::abort();
    return 0;
}

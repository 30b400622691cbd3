// fuzz - fuzz targets
// fuzz_dui_device_value: any text through DUIParseDeviceValue and DUIFormatDeviceValue for every
// base type and a set of charsets; a numeric value must come back from its own text unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "DUIBaseType.h"
#include "DUIDeviceValue.h"
#include "QDException.h"
#include "QDIconvWrapper.h"
#include "QDVariant.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    static const int charsets[] = {QD_CHARSET_UTF8, QD_CHARSET_UTF16BE, QD_CHARSET_SHIFT_JIS, QD_CHARSET_NONE, 12345};
    for (int baseType = -1; baseType <= DUI_BASETYPE_COUNT; ++baseType)
    {
        for (int charset : charsets)
        {
            try
            {
                CQDVariant value;
                DUIParseDeviceValue(baseType, charset, text.c_str(), true, value);
                CQDString formatted;
                DUIFormatDeviceValue(baseType, charset, value, formatted);
                if (baseType < DUI_BASETYPE_SINT8 || baseType > DUI_BASETYPE_DOUBLE || value.IsEmpty())
                    continue;
                // A numeric value is stable through its own text.
                CQDVariant again;
                DUIParseDeviceValue(baseType, charset, formatted.GetBuffer(), true, again);
                CQDString second;
                DUIFormatDeviceValue(baseType, charset, again, second);
                if (again.GetType() != value.GetType() || second != formatted.GetBuffer())
                    std::abort();
            }
            catch (EQDException* e)
            {
                // No text may make the text forms raise.
                e->Delete();
                std::abort();
            }
        }
    }
    return 0;
}

// fuzz - fuzz targets
// fuzz_dialog_layout: bytes as an XML element whose children are a dialog's layout constants, read
// by a dialog logic as a pane's and as a control's definition, then the buttons laid out. Nothing
// may crash, and the text height is never below 1 afterwards.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzGuard.h"
#include "QDCfgDUIDialogLogics.h"
#include "QDStringStream.h"
#include "QDXmlDocument.h"
#include "QDXmlElement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQDXmlDocument document;
    bool parsed = false;
    QDFuzzGuarded([&] {
        CQDStringStream text;
        text.GetString() = std::string(reinterpret_cast<const char*>(data), size).c_str();
        document.Parse(&text);
        parsed = true;
    });
    CQDXmlElement* root = parsed ? document.GetDocumentElement() : nullptr;
    if (root == nullptr)
        return 0;
    // A logic bound to no manager: its name decides the buttons, the element the metrics.
    CQDCfgDUIDialogLogics logics;
    logics.Setup(size > 0 && (data[0] & 1) != 0 ? "DLG_OPTION_SETTING" : "DLG_SHOW_VERSION", nullptr, nullptr,
                 nullptr);
    QDFuzzGuarded([&] {
        DUI_CTRL_BASIC_LAYOUT_INFO info;
        InitDUICtrlBasicLayoutInfo(info);
        logics.SetupInfos(0, info);
        logics.LoadDialogLayout(root, nullptr);
        if (logics.GetBasicLayoutInfo().nTextHeight < 1)
            __builtin_trap();
        logics.SetCreateButtonFlag(0x17);
        logics.LayoutButtons();
        DUI_CTRL_BASIC_LAYOUT_INFO control;
        logics.GetControlLayoutInfo(root, nullptr, control);
        int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
        logics.GetClientRect(nX, nY, nWidth, nHeight);
        logics.EndDialog(0);
    });
    return 0;
}

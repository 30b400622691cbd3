// fuzz - fuzz targets
// DevSimFuzzing: one simulated device of the generic NIF, with the coder, agent and responder
// read from the source definitions, for the simulator's fuzz targets.
#pragma once

#include <memory>
#include <string>

#include "DevSimDevice.h"
#include "DevSimModel.h"
#include "DevSimQDPCCoder.h"
#include "DevSimSLPResponder.h"
#include "DevSimSNMPAgent.h"
#include "DevSimXml.h"
#include "QDXmlDocument.h"

// Parses three XML definitions from the source tree, builds the coder, agent and responder on
// their root elements, then loads the model and creates the device from it. The members depend on
// their declaration order, as each document must exist before the object that takes its root
// element.
struct SDevSimFuzzDevice
{
    SDevSimFuzzDevice()
        : m_spQDPC(Definition("QDPC.xml")), m_spSNMP(Definition("SNMP.xml")), m_spSLP(Definition("SLP.xml")),
          m_Coder(m_spQDPC->GetDocumentElement()), m_Agent(m_spSNMP->GetDocumentElement()),
          m_Responder(m_spSLP->GetDocumentElement())
    {
        m_Model.LoadFile(std::string(QD_FUZZ_SOURCE_DIR) + "/resources/model/GenericNIF.xml");
        SDevSimDeviceConfig config;
        config.m_strAddress = "127.77.0.1";
        config.m_strMAC = "02:00:00:77:00:01";
        config.m_strAdminPassword = "fuzz";
        config.m_nRebootDelayMs = 0;
        m_spDevice.reset(new CDevSimDevice(m_Model, config, 0x7F4D0000u, 0xFFFFFF00u));
    }
    static std::unique_ptr<CQDXmlDocument> Definition(const char* szName)
    {
        return DevSimParseXml(DevSimReadFile(std::string(QD_FUZZ_SOURCE_DIR) + "/resources/engine/" + szName));
    }
    std::unique_ptr<CQDXmlDocument> m_spQDPC;
    std::unique_ptr<CQDXmlDocument> m_spSNMP;
    std::unique_ptr<CQDXmlDocument> m_spSLP;
    CDevSimQDPCCoder m_Coder;
    CDevSimSNMPAgent m_Agent;
    CDevSimSLPResponder m_Responder;
    // Declared before the device, so it is destroyed after it.
    CDevSimModel m_Model;
    std::unique_ptr<CDevSimDevice> m_spDevice;
};

// modules - module drivers
// QDSNMPDefine: the reading helpers that the SNMP definition classes share.
#include "QDSNMPDefine.h"

#include "QDDefineError.h"
#include "QDException.h"
#include "QDXmlElement.h"

CQDXmlElement* QDSNMPDefineElement(CQDModuleParamCollection* pParams, IQDXmlNode* pNode, const char* file)
{
    if (pParams == nullptr || pNode == nullptr || pNode->GetNodeType() != QD_XML_ELEMENT_NODE)
        QD_THROW(EQDInvalidParamException, QDSNMP_MODULE, file);
    return static_cast<CQDXmlElement*>(pNode);
}

void QDSNMPThrowDefineError(CQDXmlElement* pElement, const char* file, int line, const char* attribute)
{
    QDThrowDefineError(QDSNMP_MODULE, file, line, pElement, attribute);
}

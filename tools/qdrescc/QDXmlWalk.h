// qdrescc - resource checker
// QDXmlWalk: QDForEachElement, every element of a subtree in document order with its parent,
// shared by the checker and the resource tests.
#pragma once

#include <functional>

#include "QDXmlElement.h"
#include "QDXmlNodeList.h"

// Visits element itself (with a null parent) and then every element below it, each with its
// parent element, in document order.
inline void QDForEachElement(CQDXmlElement* element,
                             const std::function<void(CQDXmlElement* element, CQDXmlElement* parent)>& visit,
                             CQDXmlElement* parent = nullptr)
{
    visit(element, parent);
    CQDXmlNodeList* children = element->GetChildNodes();
    const int count = children != nullptr ? children->GetLength() : 0;
    for (int i = 0; i < count; ++i)
    {
        IQDXmlNode* child = children->Item(i);
        if (child->GetNodeType() == QD_XML_ELEMENT_NODE)
            QDForEachElement(static_cast<CQDXmlElement*>(child), visit, element);
    }
}

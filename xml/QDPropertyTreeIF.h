// XML and JSON documents
// QDPropertyTreeIF: the face of a device's property tree that the JSON translators reach.
#pragma once

// The module engine's property nodes implement this; the JSON layer only looks nodes up by path.
class IQDPropertyTreeIF
{
public:
    virtual ~IQDPropertyTreeIF() = default;
    // The node at the dotted path below this one; with create, missing nodes are added.
    // NULL when the path does not exist and create is false.
    virtual IQDPropertyTreeIF* FindPropertyNode(const char* path, bool create) = 0;
};

// XML and JSON documents
// QDJSONFile: a JSON document as a tree of CQDJSONProperty nodes addressed by dotted paths,
// with tracking of changed nodes and output of the whole tree or of its changed parts.
#pragma once

#include <string>

#include "QDJSONProperty.h"
#include "QDJSONPropertyAccessor.h"

class CQDJSONFile
{
public:
    CQDJSONFile();
    CQDJSONFile(const CQDJSONFile&) = delete;
    CQDJSONFile& operator=(const CQDJSONFile&) = delete;
    virtual ~CQDJSONFile();

    // Replaces the tree by the parsed document (below the root as "JSON"); no node is modified after.
    bool Parse(const CQDString& text, CQDString& error);
    bool Parse(const CQDString& text);
    bool Load(const CQDString& path, CQDString& error);
    bool Load(const CQDString& path);
    // The JSON text of the tree (UTF-8); with changedOnly, only modified nodes and the path above them.
    bool ToText(CQDString& out, bool changedOnly, bool pretty);
    bool Save(const CQDString& path, bool changedOnly, bool pretty);

    // The node of the dotted path; with create, missing nodes are made (objects on the way).
    // NULL when the path is unknown and create is false.
    CQDJSONProperty* GetProperty(const CQDString& path, bool create);
    void RemoveProperty(const CQDString& path);

    CQDJSONProperty* GetRoot() const { return m_pRoot; }

    // Whole-file read and write under the process-wide JSON file lock.
    static bool ReadTextFile(const CQDString& path, std::string& text);
    static bool WriteTextFile(const CQDString& path, const std::string& text);

private:
    void ResetTree();

    CQDJSONPropertyAccessor m_objMap;
    CQDJSONProperty* m_pRoot;
    bool m_bChangedOnly;
};

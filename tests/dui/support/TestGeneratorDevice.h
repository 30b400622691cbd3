// QDDUI tests
// TestGeneratorDevice: CTestGeneratorDevice, an in-memory device side of the XML generator.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DUIXmlGeneratorIF.h"
#include "QDScriptCollection.h"
#include "QDVariant.h"
#include "QDXmlDocument.h"

// CTestGeneratorDevice: documents by (name, type), script collections by file name, property
// values by path; records SetData ("path=value") and progress ("event count") lines; IsCancel
// answers true from its n-th call on when a cancel point is set.
class CTestGeneratorDevice : public IDUIXmlGeneratorIF
{
public:
    CTestGeneratorDevice() = default;
    ~CTestGeneratorDevice() override;

    // Parses the text as the document of that name and type.
    void PutDocument(const std::string& name, const std::string& type, const std::string& xml);
    // Compiles the source as the scripts of that file.
    void PutScripts(const std::string& fileName, const std::string& source);
    void Put(const std::string& path, const CQDVariant& value) { m_Values[path] = value; }
    void PutLong(const std::string& path, int32_t value);
    void PutText(const std::string& path, const char* text);
    // IsCancel is true from its n-th call on (0: never).
    void CancelAt(int n) { m_nCancelAt = n; }

    CQDXmlDocument* GetDefineDocument(const char* szName, const char* szType) override;
    CQDScriptCollection* GetActionScript(const char* szFileName, const char* szType) override;
    CQDVariant GetData(const char* szPropertyName) override;
    void SetData(const char* szPropertyName, const CQDVariant& value, bool bApply) override;
    void OnProgress(const char* szEventName, int nCount) override;
    void SetCancel(bool bCancel) override { m_bCancel = bCancel; }
    bool IsCancel() override;

    const std::vector<std::string>& Progress() const { return m_Progress; }
    const std::vector<std::string>& Writes() const { return m_Writes; }
    const CQDVariant* Value(const std::string& path) const;

private:
    struct Releaser
    {
        void operator()(CQDXmlDocument* d) const { d->Release(); }
    };
    std::map<std::string, std::unique_ptr<CQDXmlDocument, Releaser>> m_Documents;
    std::map<std::string, std::unique_ptr<CQDScriptCollection>> m_Scripts;
    std::map<std::string, CQDVariant> m_Values;
    std::vector<std::string> m_Progress;
    std::vector<std::string> m_Writes;
    int m_nCancelAt = 0;
    int m_nCancelCalls = 0;
    bool m_bCancel = false;
};

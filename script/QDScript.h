// QDScript - script engine
// QDScript: CQDScript, one compiled function held as a "QDSCRIPT" image, and its loader.
#pragma once

#include <cstdint>

#include "QDScriptCodeTable.h"
#include "QDString.h"

class CQDScriptCollection;
class CQDScriptParams;
class IQDScriptExtendIF;

// CQDScript: holds one image and points into its sections. Load checks the whole image (header,
// section bounds and order, every instruction's operand) so that nothing that reads a loaded
// image through these accessors reads beyond it. The image is read-only once loaded; several
// threads may read one script at once. Running a script (Run, CallBuiltin) is the interpreter's
// part and lives in sources of its own.
class CQDScript
{
public:
    // No image, all pointers null, size 0, empty names.
    CQDScript();
    // A copy as by Copy.
    CQDScript(const CQDScript& other);
    // Both destructors Unload first.
    virtual ~CQDScript();

    // Unloads, then takes the image. With attached false the script owns the bytes (allocated with
    // new[]) and frees them in Unload; with attached true they belong to the caller. The bytes are
    // kept even when a check fails (EQDScriptException, module "QDScript", file "QDScript", script
    // line 0): INVALID_SIZE for 57 bytes or less or a size field that differs from size,
    // NOT_SCRIPT_CODE without the magic, UNSUPPORTED_VERSION for version 2 or above,
    // INVALID_POINTER for a section or operand outside its place. After a failure the names are
    // empty and no section is set.
    virtual void Load(const unsigned char* image, unsigned size, bool attached);
    // The function's name (the pool's first string).
    virtual const CQDString& GetName() const;
    // The source name given to the compiler (the pool's second string).
    virtual const CQDString& GetSourceName() const;
    virtual int GetSize() const;
    virtual const unsigned char* GetData() const;
    // Runs the function (QDScriptInterpreter.cpp): binds args to the parameters, leaves the result
    // in args' return value; called functions are looked up in scripts, then in provider (either
    // may be null); user is handed unchanged to extension functions and nested runs. Errors are
    // EQDScriptException. Keeps no state in this object: several threads may run it at once.
    virtual void Run(CQDScriptParams* args, CQDScriptCollection* scripts, IQDScriptExtendIF* provider,
                     void* user) const;
    // Without an image in other: Unload. Attached bytes are shared (loaded attached), owned bytes
    // are copied (EQDMemoryAllocException when that fails).
    virtual void Copy(const CQDScript& other);
    // The source line of the instruction at that address; 0 without a line table or before the
    // first entry.
    virtual int GetLine(const unsigned char* instruction) const;
    virtual void SetAttached(bool attached);
    // Frees the bytes unless attached; clears the pointers, the size and both names.
    virtual void Unload();
    // Reads the 4-byte pool offset at cursor, advances the cursor by 4 and returns that pool
    // string (UTF-8). An offset outside the pool, or a cursor whose 4 bytes are not inside the
    // image, gives the empty string.
    virtual CQDString ReadString(const unsigned char*& cursor) const;
    // Carries out the built-in function of that name (QDScriptBuiltins.cpp); false when the name is
    // no built-in. instruction is the calling instruction, for the line of an error.
    virtual bool CallBuiltin(const CQDString& name, CQDScriptParams& args, const unsigned char* instruction) const;

    // Sections of a loaded image, for the interpreter; null (and 0) when nothing valid is loaded.
    const unsigned char* GetCode() const { return m_pCode; }
    int GetCodeSize() const;
    const unsigned char* GetParamTable() const { return m_pParams; }
    int GetParamCount() const;
    // The return kind: 0 for a void function, else the declared CQDVariant kind.
    uint8_t GetReturnKind() const { return m_byReturnKind; }
    // The pool string at a pool offset; empty outside the pool.
    CQDString GetPoolString(uint32_t offset) const;
    // The image's code decoded per offset, with its names and literals, built by Load (empty when nothing
    // valid is loaded).
    const CQDScriptCodeTable& GetCodeTable() const { return m_CodeTable; }

    CQDScript& operator=(const CQDScript& other);

private:
    // Checks the image and sets the sections; throws on the first failed check.
    void Validate();
    void CheckCode() const;
    void ClearSections();
    [[noreturn]] void Fail(int line, int errorCode) const;

    const unsigned char* m_pImage;
    uint32_t m_nSize;
    bool m_bAttached;
    const unsigned char* m_pPool;
    const unsigned char* m_pParams;
    const unsigned char* m_pCode;
    const unsigned char* m_pLines;
    uint8_t m_byReturnKind;
    CQDString m_strName;
    CQDString m_strSourceName;
    CQDScriptCodeTable m_CodeTable;
};

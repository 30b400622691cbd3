// QDScript - script engine
// QDScriptBuiltins: CQDScriptBuiltins, the functions every script can call for strings, binaries, byte order and IPv4.
#pragma once

class CQDScript;
class CQDScriptParams;
class CQDString;
class CQDVariant;

// CQDScriptBuiltins: the 27 built-in functions, found by exact (case-sensitive) name. Each checks
// its argument count before reading an argument (PARAMS_COUNT_ERROR with the calling line) and
// leaves its result in the return value of the arguments. No state, no lock.
class CQDScriptBuiltins
{
public:
    // False when name is no built-in; else carries the call out and answers true. script and
    // instruction give the source name and line of an error.
    static bool Call(const CQDScript& script, const CQDString& name, CQDScriptParams& args,
                     const unsigned char* instruction);
    // Whether name is a built-in's (exact bytes, UTF-8).
    static bool IsBuiltin(const CQDString& name);
    // The number of the built-in of that name, for Run and RunInPlace; -1 when there is none.
    static int Find(const CQDString& name);
    // Call of the built-in numbered builtin on count arguments (args[0] .. args[count - 1], which
    // it may change), leaving the result in result.
    static void Run(int builtin, const CQDScript& script, CQDVariant* args, int count, CQDVariant& result,
                    const unsigned char* instruction);
    // Run on the caller's own values, read where they are: false (nothing done) for a built-in
    // that changes an argument.
    static bool RunInPlace(int builtin, const CQDScript& script, const CQDVariant* const* args, int count,
                           CQDVariant& result, const unsigned char* instruction);
    // The pattern of IsIPv4String: four decimal octets up to 255, leading zeros allowed.
    static const char* const kIPv4Pattern;
};

// cmapi - module engine
// QDCMApiStatic: what the source written by CQDDefineLoader::ExportCSource needs to compile, as C
// or as C++, in a program that links the engine and its module drivers statically.
#pragma once

#include <stddef.h>

// Texts of the generated source (the log tag and the file name).
#define QD_TEXT(text) text
// The embedded definition archive: QD_SIZE_T g_QDCMDEFLen = <bytes>; QD_BYTE g_QDCMDEF[] = {...};
#define QD_SIZE_T size_t
#define QD_BYTE unsigned char

#ifdef __cplusplus
// One line of the generated CQDCMApi::InitializeModuleLibraries: a new driver of the class
// registered with the facade under the module name (the facade owns it from then on).
#define QD_ADD_MODULE_STATIC_LIBRARY(api, name, driverClass) (api).RegisterModule((name), new driverClass())
#else
// In C the generated function is QDCMApiInitializeModuleLibraries, the facade a handle, and each
// driver header declares the maker of its driver, void* <driver class>New(void). The program
// defines QDCMApiRegisterModule, which takes the driver over as the facade's RegisterModule does.
typedef struct CQDCMApi CQDCMApi;
void QDCMApiRegisterModule(CQDCMApi* api, const char* name, void* driver);
void QDCMApiInitializeModuleLibraries(CQDCMApi* api);
#define QD_ADD_MODULE_STATIC_LIBRARY(api, name, driverClass) QDCMApiRegisterModule((api), (name), driverClass##New())
#endif

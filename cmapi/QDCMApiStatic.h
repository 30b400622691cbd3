// cmapi - module engine
// QDCMApiStatic: what the C source written by CQDDefineLoader::ExportCSource needs to compile in a
// program that links the engine and its module drivers statically.
#pragma once

#include <stddef.h>

// Texts of the generated source (the log tag and the file name).
#define QD_TEXT(text) text
// The embedded definition archive: QD_SIZE_T g_QDCMDEFLen = <bytes>; QD_BYTE g_QDCMDEF[] = {...};
#define QD_SIZE_T size_t
#define QD_BYTE unsigned char
// One line of the generated InitializeModuleLibraries: a new driver of the class registered with
// the facade under the module name (the facade owns it from then on).
#define QD_ADD_MODULE_STATIC_LIBRARY(api, name, driverClass) (api).RegisterModule((name), new driverClass())

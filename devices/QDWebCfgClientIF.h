// QDDevices - device records
// QDWebCfgClientIF: IQDWebCfgClientIF, the web-configuration client through which a record
// exchanges a device's address book over HTTPS, and the check of the paths the device names.
#pragma once

#include <functional>

#include "QDString.h"

class CQDProperty;

// IQDWebCfgClientIF: one exchange with a device's built-in web server. The record makes one per
// use through the CM wrapper's factory (CQDCMWrapper::SetWebCfgClientFactory), calls SetServer,
// SetURI, then ExportSetting or ImportSetting, and deletes it. The address-book library's
// CQDWebCfgApi implements it.
class IQDWebCfgClientIF
{
public:
    virtual ~IQDWebCfgClientIF() = default;
    // host text, port, administrator password, whole-request time-out (ms), HTTPS.
    virtual void SetServer(const char* host, int port, const char* adminPassword, int timeout, bool useSSL) = 0;
    // The export and import paths on the server.
    virtual void SetURI(const char* exportURI, const char* importURI) = 0;
    // Reads the device's address book into MIB properties under root; 0 on success.
    virtual int ExportSetting(CQDProperty* root) = 0;
    // Writes the address book of the tree under root to the device; 0 on success.
    virtual int ImportSetting(CQDProperty* root) = 0;
};

// Makes a new client (owned by the caller), or null when none can be made.
using QD_WEBCFG_CLIENT_FACTORY = std::function<IQDWebCfgClientIF*()>;

// Longest export or import path a device may name.
constexpr int QD_WEBCFG_MAX_PATH = 1024;

// Whether a path named by a device may be used on its web server: it begins with "/", holds no
// "//" (no scheme, no other host), no control byte (CR, LF, NUL, ...) and has at most
// QD_WEBCFG_MAX_PATH bytes. The server is always the record's own address on port 443.
bool QDIsWebCfgPath(const CQDString& path);

// QDConfig - configuration
// QDConfigOptionKeys: the key paths of the options file, the values callers assume for a missing
// element, and the names of the time-out and retry rows.
#pragma once

// Files and folders.
constexpr const char* QDCFG_OPTION_FOLDER_NAME = "Quindara Config V4";
constexpr const char* QDCFG_OPTION_FILE_NAME = "OptionSettings.xml";
constexpr const char* QDCFG_OPTION_DEFAULTS_FILE_NAME = "qdres101.dat";
constexpr const char* QDCFG_OPERATE_LOG_FILE_NAME = "Operate.log";

// Roots.
constexpr const char* QDCFG_OPTION_ROOT = "Options";
constexpr const char* QDCFG_DEFAULTS_ROOT = "Configs";

// Search.
constexpr const char* QDCFG_KEY_ACCEPT_LANGUAGE = "Options/AcceptLanguage";
constexpr const char* QDCFG_KEY_PROBE_INTERVAL = "Options/Probe/Interval";
constexpr int QDCFG_FALLBACK_PROBE_INTERVAL = 2000;
constexpr const char* QDCFG_KEY_PROBE_EXTEND_SEARCH = "Options/Probe/ExtendSearch";
constexpr int QDCFG_FALLBACK_PROBE_EXTEND_SEARCH = 0;
constexpr const char* QDCFG_KEY_PROBE_QDPC = "Options/Probe/QDPC";
constexpr int QDCFG_FALLBACK_PROBE_QDPC = 1;
constexpr const char* QDCFG_KEY_PROBE_SLP = "Options/Probe/SLP";
constexpr int QDCFG_FALLBACK_PROBE_SLP = 1;
constexpr const char* QDCFG_KEY_PROBE_TTL = "Options/Probe/TTL";
constexpr int QDCFG_FALLBACK_PROBE_TTL = 1;
constexpr const char* QDCFG_KEY_PROBE_UNICAST_SEARCH = "Options/Probe/UnicastSearch";
constexpr bool QDCFG_FALLBACK_PROBE_UNICAST_SEARCH = false;
// What the IP-range expansion assumes when the element is missing.
constexpr bool QDCFG_FALLBACK_PROBE_UNICAST_SEARCH_EXPAND = true;
constexpr const char* QDCFG_KEY_PROBE_IPRANGE_SEARCH = "Options/Probe/IPRangeSearch";
constexpr bool QDCFG_FALLBACK_PROBE_IPRANGE_SEARCH = false;
constexpr const char* QDCFG_KEY_PROBE_ADDRESS_LIST = "Options/Probe/AddressList";
constexpr const char* QDCFG_KEY_PROBE_UNICAST_LIST = "Options/Probe/UnicastAddrList";
constexpr const char* QDCFG_KEY_PROBE_IPRANGE_LIST = "Options/Probe/IPRangeList";

// Time-outs and retries: "Options/Timeout/" + row name and "Options/Retry/" + row name.
constexpr const char* QDCFG_KEY_TIMEOUT_PREFIX = "Options/Timeout/";
constexpr const char* QDCFG_KEY_RETRY_PREFIX = "Options/Retry/";

// One row of the CM wrapper's time-out and retry table with its built-in values.
struct QDCFG_TIMEOUT_ROW
{
    const char* szName;
    int nIndex;
    int nTimeout;  // milliseconds
    int nRetry;
};

constexpr QDCFG_TIMEOUT_ROW QDCFG_TIMEOUT_ROWS[] = {
    {"UnlockBase", 0, 12000, 1},
    {"UnlockPacket", 1, 6000, 1},
    {"GePeculiar", 2, 6000, 1},
    {"GetListInfo", 3, 6000, 1},
    {"GetDetailPacket", 4, 6000, 1},
    {"SetDetailPacket", 5, 6000, 1},
    {"LockPacket", 6, 6000, 1},
    {"FactResetUnlock", 7, 6000, 1},
    {"FactResetPacket", 8, 27000, 1},
    {"RebootFirstwait", 9, 6000, 0},
    {"RebootSecondwait", 10, 6000, 1},
    {"RebootUnder15", 11, 6000, 0},
    {"RebootUnder30", 12, 6000, 0},
    {"RebootUnder60", 13, 6000, 0},
    {"RebootOver60", 14, 6000, 0},
    {"OperationPacket", 16, 6000, 1},
    {"GetPowerMgmtPacket", 17, 6000, 1},
    {"RecoveryPowerSavingInterval", 18, 6000, 1},
    {"RecoveryPowerSavingMax", 19, 6000, 1},
};

constexpr const char* QDCFG_KEY_TIMEOUT_REBOOT_MAX = "Options/Timeout/RebootMax";
constexpr int QDCFG_FALLBACK_TIMEOUT_REBOOT_MAX = 60;  // seconds
// Table index that takes the reboot-polling limit (RebootMax times 1000).
constexpr int QDCFG_TIMEOUT_INDEX_REBOOT_MAX = 15;
constexpr const char* QDCFG_KEY_TIMEOUT_REBOOT_START = "Options/Timeout/RebootStart";
constexpr int QDCFG_FALLBACK_TIMEOUT_REBOOT_START = 0;  // milliseconds
constexpr const char* QDCFG_KEY_TIMEOUT_GET_DATA = "Options/Timeout/GetData";
constexpr const char* QDCFG_KEY_TIMEOUT_SET_DATA = "Options/Timeout/SetData";
constexpr const char* QDCFG_KEY_TIMEOUT_OPERATION = "Options/Timeout/Operation";

// Serial port (the option dialog only).
constexpr const char* QDCFG_KEY_COM_USE = "Options/COM/Use";
constexpr const char* QDCFG_KEY_COM_NO = "Options/COM/No";
constexpr const char* QDCFG_KEY_COM_RATE = "Options/COM/Rate";
constexpr const char* QDCFG_KEY_COM_PARITY = "Options/COM/Parity";
constexpr const char* QDCFG_KEY_COM_FLOW = "Options/COM/Flow";

// Operation log.
constexpr const char* QDCFG_KEY_LOG_ENABLE = "Options/Log/Enable";
constexpr int QDCFG_FALLBACK_LOG_ENABLE = 0;
constexpr const char* QDCFG_KEY_LOG_FILE_PATH = "Options/Log/FilePath";
constexpr const char* QDCFG_DEFAULTS_KEY_LOG_FILE_PATH = "Configs/Log/FilePath";
constexpr const char* QDCFG_KEY_LOG_FILE_SIZE = "Options/Log/FileSize";
constexpr int QDCFG_FALLBACK_LOG_FILE_SIZE = 0;  // MiB
constexpr const char* QDCFG_KEY_LOG_FILE_PATH_CHANGED = "Options/Log/FilePathChanged";
constexpr const char* QDCFG_KEY_LOG_FILE_SIZE_CHANGED = "Options/Log/FileSizeChanged";
constexpr const char* QDCFG_KEY_LOG_FILE_SIZE_OLD = "Options/Log/FileSizeOld";
constexpr int QDCFG_FALLBACK_LOG_BOOKKEEPING = 0;

// Device list and groups.
constexpr const char* QDCFG_KEY_COLUMN_LIST = "Options/ColumnList";
constexpr const char* QDCFG_DEFAULTS_KEY_COLUMN_LIST = "Configs/ColumnList";
constexpr const char* QDCFG_KEY_PACKAGE_COLUMN_LIST = "Options/Package/ColumnList";
constexpr const char* QDCFG_KEY_MY_DEVICE = "Options/MyDevice";
constexpr const char* QDCFG_KEY_FILTER = "Options/Filter";

// Trust of the devices' web servers in the address-book exchange: the PEM file of the trusted CA
// certificates, and the pinned keys as "address=sha256//<base64>" pairs separated by ";".
constexpr const char* QDCFG_KEY_WEBCONFIG_CA_FILE = "Options/WebConfig/CAFile";
constexpr const char* QDCFG_KEY_WEBCONFIG_PINNED_KEYS = "Options/WebConfig/PinnedKeys";

// Window geometry: a prefix ending in "/" followed by these names.
constexpr const char* QDCFG_KEY_MAIN_WINDOW_PREFIX = "Options/MainWindow/";

// Every key the application reads from the options, besides the time-out and retry rows above
// (each "Options/Timeout/" and "Options/Retry/" + row name) and the window geometry: the option
// defaults ("qdres101.dat") hold each of them under "Configs/" in place of "Options/".
constexpr const char* QDCFG_OPTION_KEYS[] = {
    QDCFG_KEY_ACCEPT_LANGUAGE, QDCFG_KEY_PROBE_INTERVAL, QDCFG_KEY_PROBE_EXTEND_SEARCH, QDCFG_KEY_PROBE_QDPC,
    QDCFG_KEY_PROBE_SLP, QDCFG_KEY_PROBE_TTL, QDCFG_KEY_PROBE_UNICAST_SEARCH, QDCFG_KEY_PROBE_IPRANGE_SEARCH,
    QDCFG_KEY_PROBE_ADDRESS_LIST, QDCFG_KEY_PROBE_UNICAST_LIST, QDCFG_KEY_PROBE_IPRANGE_LIST,
    QDCFG_KEY_TIMEOUT_REBOOT_MAX, QDCFG_KEY_TIMEOUT_REBOOT_START, QDCFG_KEY_TIMEOUT_GET_DATA,
    QDCFG_KEY_TIMEOUT_SET_DATA, QDCFG_KEY_TIMEOUT_OPERATION, QDCFG_KEY_COM_USE, QDCFG_KEY_COM_NO,
    QDCFG_KEY_COM_RATE, QDCFG_KEY_COM_PARITY, QDCFG_KEY_COM_FLOW, QDCFG_KEY_LOG_ENABLE,
    QDCFG_KEY_LOG_FILE_PATH, QDCFG_KEY_LOG_FILE_SIZE, QDCFG_KEY_LOG_FILE_PATH_CHANGED,
    QDCFG_KEY_LOG_FILE_SIZE_CHANGED, QDCFG_KEY_LOG_FILE_SIZE_OLD, QDCFG_KEY_COLUMN_LIST, QDCFG_KEY_MY_DEVICE,
    QDCFG_KEY_FILTER, QDCFG_KEY_WEBCONFIG_CA_FILE, QDCFG_KEY_WEBCONFIG_PINNED_KEYS};

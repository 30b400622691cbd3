// CoreModule - core communication library
// VLResultCode: the one table of 32-bit result codes of the core library (0 success, top bit: failure).
#pragma once

#include <cstdint>

namespace vlq
{

// General results.
constexpr uint32_t VL_OK = 0x00000000;
// An unexpected exception, a result no step replaced, or data that no loaded protocol recognises.
constexpr uint32_t VL_E_FAIL = 0x80000000;
constexpr uint32_t VL_E_ALREADY_INITIALIZED = 0x80000001;
constexpr uint32_t VL_E_NOT_INITIALIZED = 0x80000002;
// Null or foreign object, malformed port description, option out of range, unknown option, port
// type, parameter, field or command, name already registered, log path too long.
constexpr uint32_t VL_E_INVALID_ARG = 0x80000003;
// Secure-session mode other than 2 or refused by the device, a field type that is not
// integer-compatible or has no initial value, a port operation a port type does not provide.
constexpr uint32_t VL_E_NOT_SUPPORTED = 0x80000004;
constexpr uint32_t VL_E_OUT_OF_MEMORY = 0x80000005;
// A value too large or too long for its field, or data longer than the room it must fit.
constexpr uint32_t VL_E_OUT_OF_RANGE = 0x80000006;
constexpr uint32_t VL_E_TIMEOUT = 0x80000007;

// Library log; the TFTP operator's transfer results.
constexpr uint32_t VL_E_LOG = 0x80001000;              // log failure; TFTP operator: any other failure
constexpr uint32_t VL_E_TFTP_FAILED = 0x80001000;
constexpr uint32_t VL_E_TFTP_CORE_INITIALIZED = 0x80001001;  // a core call answered 0x80000001
constexpr uint32_t VL_E_TFTP_OPEN = 0x80001002;        // the port could not be opened
constexpr uint32_t VL_E_TFTP_TIMEOUT = 0x80001003;     // time-out, or device TFTP error code 36
constexpr uint32_t VL_E_TFTP_DEVICE = 0x80001004;      // device TFTP error code 32..95 other than 36

// Ports; from the TFTP operator also device TFTP error codes (noted in brackets).
constexpr uint32_t VL_E_PORT_NETWORK_LAYER = 0x80002000;  // [103..255]
constexpr uint32_t VL_E_PORT_TYPE_INIT = 0x80002001;      // [96]
constexpr uint32_t VL_E_PORT_NETWORK = 0x80002002;        // [97]
constexpr uint32_t VL_E_TFTP_DEVICE_98 = 0x80002003;      // [98]
constexpr uint32_t VL_E_PORT_OPEN = 0x80002004;           // [99]
constexpr uint32_t VL_E_PORT_IO = 0x80002005;             // USB transfer or malformed filter header [100]
constexpr uint32_t VL_E_PORT_CANCELLED = 0x80002006;      // [101]
constexpr uint32_t VL_E_TFTP_DEVICE_102 = 0x80002007;     // [102]

// Protocol definitions and decoding.
constexpr uint32_t VL_E_PROTOCOL_OPERATION = 0x80003000;  // the packet's protocol lacks the operation
constexpr uint32_t VL_E_DEFINITION_XML = 0x80003001;      // definition text not well-formed ("PXP:<n>")
constexpr uint32_t VL_E_NO_PACKET_FORMAT = 0x80003002;    // no packet format loaded for the protocol
constexpr uint32_t VL_E_DEFINITION = 0x80003003;          // error in the definitions / no format data
constexpr uint32_t VL_E_DATA_TOO_SHORT = 0x80003004;      // too short, or needs its request to decode
constexpr uint32_t VL_E_NO_CIPHER = 0x80003005;           // secure SNMPv1: no cipher for the level
constexpr uint32_t VL_E_NO_PASSWORD = 0x80003006;         // Login: password required, none given

// Packet operators and requests.
constexpr uint32_t VL_E_REQUEST = 0x80004000;             // undefined worker state; secure error status
constexpr uint32_t VL_E_OPERATOR_OPEN = 0x80004001;       // Open on an open operator
constexpr uint32_t VL_E_OPERATOR_NOT_OPEN = 0x80004002;
constexpr uint32_t VL_E_OPERATOR_BUSY = 0x80004003;
constexpr uint32_t VL_E_OPERATOR_IDLE = 0x80004004;       // nothing to receive or cancel
constexpr uint32_t VL_E_NOTHING_SENT = 0x80004005;        // a port accepted none of the bytes
constexpr uint32_t VL_E_REQUEST_CANCELLED = 0x80004006;
constexpr uint32_t VL_E_REQUEST_REFUSED = 0x80004007;     // device refused (error status)

// True for a failure code.
constexpr bool VLFailed(uint32_t nResult)
{
    return (nResult & 0x80000000u) != 0;
}

} // namespace vlq

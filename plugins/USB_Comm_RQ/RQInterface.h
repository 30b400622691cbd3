/* USB_Comm_RQ - USB I/O plug-in
 * RQInterface: the five C functions that the core library looks up by name in the plug-in. */
#ifndef RQ_INTERFACE_H
#define RQ_INTERFACE_H

#include <stdbool.h>
#include <stdint.h>

/* File name of the plug-in inside the plug-ins folder. */
#define RQ_PLUGIN_FILE_NAME "USB_Comm_RQ.so"

/* Names under which the functions are exported. */
#define RQ_NAME_CREATE_PRINTER_LIST "RQCreatePrinterList"
#define RQ_NAME_OPEN "RQOpen"
#define RQ_NAME_READ "RQRead"
#define RQ_NAME_WRITE "RQWrite"
#define RQ_NAME_CLOSE "RQClose"

#ifdef __cplusplus
extern "C" {
#endif

/* A call never waits for another: RQRead, RQWrite and RQClose fail at once, as described, while
 * another call is using the same handle; listing, opening and calls on other handles go on
 * meanwhile. Texts are UTF-8 and NUL-terminated. */

/* A new NULL-terminated array of "product:serial" names, one per attached device the plug-in
 * supports. The array and each name are allocated with malloc; the caller frees each name and then
 * the array with free. NULL when there is none or when the plug-in is not ready. */
char** RQCreatePrinterList(void);

/* Opens the device named "product:serial" (exactly two parts joined by ':'). A handle (counting
 * from 1), or 0 when the name is NULL, empty or malformed, the device is open already, or it cannot
 * be opened. */
uint32_t RQOpen(const char* szName);

/* Reads at most nCapacity bytes into pBuffer within nTimeoutMs. true with *pnRead set (possibly 0);
 * false with *pnRead 0 on a failed read, handle 0, a NULL buffer, capacity 0 or a NULL count. */
bool RQRead(uint32_t nHandle, uint8_t* pBuffer, uint32_t nCapacity, uint32_t* pnRead, uint32_t nTimeoutMs);

/* Writes nLength bytes within nTimeoutMs. true with *pnWritten set; false with *pnWritten 0 on a
 * failed write or bad arguments. */
bool RQWrite(uint32_t nHandle, const uint8_t* pBytes, uint32_t nLength, uint32_t* pnWritten, uint32_t nTimeoutMs);

/* Closes an open handle; false for 0 or a handle that is not open. */
bool RQClose(uint32_t nHandle);

typedef char** (*RQCreatePrinterListFn)(void);
typedef uint32_t (*RQOpenFn)(const char*);
typedef bool (*RQReadFn)(uint32_t, uint8_t*, uint32_t, uint32_t*, uint32_t);
typedef bool (*RQWriteFn)(uint32_t, const uint8_t*, uint32_t, uint32_t*, uint32_t);
typedef bool (*RQCloseFn)(uint32_t);

#ifdef __cplusplus
}
#endif

#endif /* RQ_INTERFACE_H */

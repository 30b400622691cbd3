// QDStdShare - base library
// QDBase64: Base64 (RFC 4648 alphabet and padding) from one stream to another, in MIME lines.
#pragma once

class IQDStream;

// Writes the Base64 text of all of in to out: 76 characters per line, each full line ended by
// CR LF, and one more CR LF at the end (empty input gives CR LF alone). A closed in is opened for
// reading and closed again; the output goes to out in one write, at its position when it is
// open, else into out opened for writing and closed again. EQDInvalidParamException ("QDMIME",
// "QDBase64") for a NULL stream.
void QDBase64Encode(IQDStream* in, IQDStream* out);

// Decodes the Base64 text of in into out (NULL: only validates). CR and LF are skipped; decoding
// stops after the first group padded with "="; an unpadded last group of two or three characters
// gives one or two bytes. Returns false, writing nothing, when in holds any other character or a
// lone last character. The streams are handled as by QDBase64Encode. EQDInvalidParamException
// for a NULL in.
bool QDBase64Decode(IQDStream* in, IQDStream* out);

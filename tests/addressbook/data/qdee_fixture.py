#!/usr/bin/env python3
# Writes builtin_key5.qdee: a "QDEE" file enciphered with the program's built-in tables, made
# apart from the C++ stream so that the stream's test reads a file it did not write itself.
# Usage: python3 qdee_fixture.py [output path]
import sys

SUBSTITUTION = bytes.fromhex(
    "A59607BCB422088804D67C5EC42016C09DA95551BD530D3ADED43B49D32BF095"
    "6047E783639F020AEB7EF1ADD74F01E8CD5AE54B0CC570972172FF39AAE480B9"
    "AC9923B25CD0E3C9984335CE7D77199CF3B1526DBBB7F9A3F29A2DF6175DF803"
    "91270FE0782E874AFB1D7B1CC17F42DF64A0DBD224D8006E4168EAC26B8AB56A"
    "133869AF8E1FECBEAE8B30098532509ECF92E14DD58C2F82ED75FCCA40463710"
    "FD740B3F4C1B44B38FBA3C336FF490D9ABF5DDD12CEE7354860E0659C612C83E"
    "7A5FCCBF9BA7B04E1484947167C3E9A845DC93621AE6A6F7C77929CBDA361857"
    "588928658DA211EFFAE256FE2534A1B6053148151E816661A46C762A265BB83D")
INDEX = bytes.fromhex(
    "216A8D9A826E78E0803DFB2DE30CE411E937BFF67C1B2BFFAE61E8E4D3B5EAC7"
    "130805D2995921181A8FC0CAACB6D6A7FFC090102FF3D520BA70C0F7672AED64")
ROTATION = bytes.fromhex("0D0F030D0503060509050F0D03010B0A")
SELECTORS = [(0x05, 0x07), (0x13, 0x0B), (0x2A, 0x0D)]


def key(k):
    """Bytes 4 and 5 of key record k and the rotation they choose."""
    record = [SUBSTITUTION[INDEX[(a + b * k) % 64]] for a, b in SELECTORS]
    return record[1], record[2], ROTATION[record[2] & 0x0F]


def encipher(plain, k):
    k1, k2, r = key(k)
    out = bytearray()
    for i in range(0, len(plain), 2):
        q = 0 if i + 1 == len(plain) else plain[i + 1] ^ k2
        word = (((plain[i] ^ k1) << 8) | q) & 0xFFFF
        word = ((word << r) | (word >> (16 - r))) & 0xFFFF if r else word
        out += bytes([word >> 8, word & 0xFF])
    return bytes(out)


def qdee(plain, k, params, mark_half):
    header = b"QDEE1" + params[0:2] + bytes([~k & 0xFF]) + params[2:4]
    mark = 12 + 2 * mark_half - len(plain) % 2
    return header + encipher(plain, k) + bytes([mark, params[4]])


if __name__ == "__main__":
    path = sys.argv[1] if len(sys.argv) > 1 else "builtin_key5.qdee"
    plain = b"Quindara Config\r\nQDEE fixture, key 5, odd length.\r\n"
    with open(path, "wb") as out:
        out.write(qdee(plain, 5, bytes([0x11, 0x22, 0x33, 0x44, 0x55]), 17))

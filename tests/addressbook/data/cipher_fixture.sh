#!/bin/sh
# Writes builtin_cipher_book.enc: an enciphered address book (password "Fixture-Passwort"), made
# with openssl and md5sum from the program's built-in initialisation-vector text and key table,
# apart from the C++ sheet, so that the sheet's test reads a file it did not write itself.
# Usage: sh cipher_fixture.sh [output path]
set -eu
out=${1:-$(dirname "$0")/builtin_cipher_book.enc}
password='Fixture-Passwort'
iv_text='QuindaraConfig-AddressBook-IV'
# The 16 values of 16 bytes, one per line.
table='ad8ba8b695ca4004ee61a438e778826d
89841c86f5810b93f4e01fb26aecbf7d
acb44f055d7af6ccbb647f307df141bb
462d447d29b8787a9706b25124578876
1a6c6e17cf812cb18ef3d3c4a90194e3
9f85fc7dac17eb9090487f7cae030567
c026dd41af1b416ea8dce6e4e7828c61
ac894032e6a068071261e878a3074524
95572a083a3211e2e56e37d49694060c
c1a399b80f233fd3ca90b2db14cc2728
d33fda89f048b7db5efbf369e4c8bce6
87ce9d0b61a73457b61e09629792b22a
af940cc4edfc6a755c06316640987bd6
85e71cb15f7a1e912047993cf3840743
e2f4a029fcbf227cbc1f4ff311644c75
9a426e42225881f6427ef1df1c050a1e'

md5hex() { md5sum | cut -c1-32; }
key=$(printf '%s' "$password" | md5hex)
iv=$(printf '%s' "$iv_text" | md5hex)
entry=$(( 0x$(printf '%s' "$key" | cut -c2) + 1 ))
material="$key$(printf '%s\n' "$table" | sed -n "${entry}p")"
check=$(printf '%s' "$material" | xxd -r -p | md5hex)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{
  printf 'QDCID;'
  printf '%s' "$check" | xxd -r -p
  printf 'ID\r\nP;P"KAVRO-SYLK:FileInfo:Fax-FaxNumber:1.0"\r\n'
  printf 'C;Y1;X1;K"Index"\r\nC;Y1;X2;K"Name"\r\nC;Y1;X3;K"FaxNumber"\r\n'
  printf 'C;Y2;X1;K"1"\r\nC;Y2;X2;K"M\303\274ller;; Anna"\r\nC;Y2;X3;K"0123-456"\r\nE\r\n'
} >"$work/plain"
{
  printf 'ID\r\nKavro-Encrypt:1.0\000'
  openssl enc -e -aes-128-cfb -K "$key" -iv "$iv" -nopad -in "$work/plain"
} >"$out"

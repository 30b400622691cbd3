#!/usr/bin/env python3
# Python's csv module as an independent peer of the CSV reader and writer:
#   csv_peer.py IN.csv OUT.csv
# reads IN.csv with csv.reader and prints each row on one line, every field as the hexadecimal
# digits of its UTF-8 bytes (a field of no bytes as "-"), fields separated by one space; then
# writes the same rows to OUT.csv with csv.writer and CR LF line ends.
import csv
import sys


def main():
    source, target = sys.argv[1], sys.argv[2]
    with open(source, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    for row in rows:
        print(" ".join(field.encode("utf-8").hex() or "-" for field in row))
    with open(target, "w", newline="", encoding="utf-8") as f:
        csv.writer(f, lineterminator="\r\n").writerows(rows)


if __name__ == "__main__":
    main()

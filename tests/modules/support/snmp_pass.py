#!/usr/bin/env python3
# pass_persist script of the SNMP module tests: a subtree under 1.3.6.1.4.1.32473 with an operation
# table, sparse and neighbouring columns, a MAC address, a device table and a large counter.
import sys

BASE = "1.3.6.1.4.1.32473"
LOG = sys.argv[1] if len(sys.argv) > 1 else None

values = {}  # oid text -> (type, value)

def put(oid, kind, value):
    values[BASE + "." + oid] = (kind, value)

# Operation table 1.1: type column .1, setting column .2, status column .3, rows 1..3.
for row, kind in ((1, 3), (2, 5), (3, 7)):
    put("1.1.1.%d" % row, "integer", kind)
    put("1.1.2.%d" % row, "integer", 0)
    put("1.1.3.%d" % row, "integer", 2)
# After a write of 1 to a row's setting, its status reads 2, 2, then 0.
status_after_write = {}
# Columns 1.1 and 1.10 of table 5.1.
for row in (1, 2):
    put("5.1.1.%d" % row, "string", "one-%d" % row)
    put("5.1.10.%d" % row, "string", "ten-%d" % row)
put("3.1.0", "octet", "00 00 4C 11 22 AB")
put("4.1.1.1", "integer", 1)
put("4.1.1.2", "integer", 2)
put("4.1.2.1", "objectid", ".1.3.6.1.4.1.7319.1.4.1")
put("4.1.2.2", "objectid", ".1.3.6.1.4.1.7319.1.2.1")
put("6.0", "counter", 3000000000)
for n in range(1, 201):
    put("2.%d.0" % n, "integer", n)

def key(oid):
    return tuple(int(p) for p in oid.strip(".").split(".") if p)

order = sorted(values, key=key)

def answer(oid):
    kind, value = values[oid]
    row = oid[len(BASE) + 1:]
    if row.startswith("1.1.3.") and oid in status_after_write:
        seq = status_after_write[oid]
        value = seq.pop(0) if len(seq) > 1 else seq[0]
    out("." + oid, kind, value)

def out(*lines):
    sys.stdout.write("\n".join(str(l) for l in lines) + "\n")
    sys.stdout.flush()

while True:
    line = sys.stdin.readline()
    if not line:
        break
    cmd = line.strip()
    # snmpd follows a set with an empty line; answering it would shift every later answer.
    if not cmd:
        continue
    if cmd == "PING":
        out("PONG")
    elif cmd in ("get", "getnext"):
        oid = sys.stdin.readline().strip().lstrip(".")
        if cmd == "get":
            if oid in values:
                answer(oid)
            else:
                out("NONE")
        else:
            after = [o for o in order if key(o) > key(oid)]
            if after:
                answer(after[0])
            else:
                out("NONE")
    elif cmd == "set":
        oid = sys.stdin.readline().strip().lstrip(".")
        typed = sys.stdin.readline().strip()
        if LOG:
            with open(LOG, "a") as f:
                f.write("%s %s\n" % (oid, typed))
        row = oid[len(BASE) + 1:]
        if row.startswith("1.1.2.") and oid in values:
            status = BASE + ".1.1.3." + row.split(".")[-1]
            status_after_write[status] = [2, 2, 0]
            out("DONE")
        else:
            out("not-writable")
    else:
        out("NONE")

#!/usr/bin/python3
"""A DNS server on loopback for tests and benchmarks: answers PTR queries by a
table, each after a set delay. Prints its port on the first line of standard
output, then serves until killed.

Table file lines (tab-separated):  ADDRESS  ACTION  [DELAY_MS]
ACTION: name:HOST (a PTR record), nxdomain, servfail, never (no answer).
--default ACTION answers every address not in the table; the action "name"
there means a name made from the address (10.0.0.1 -> host-10-0-0-1.test).
"""
import argparse
import asyncio
import ipaddress
import socket
import struct
import sys

from dnslib import DNSRecord, QTYPE, RCODE, RR, PTR


def encode_name(name):
    out = b""
    for label in name.rstrip(".").split("."):
        out += bytes([len(label)]) + label.encode()
    return out + b"\0"


def quick_question(data):
    """(qname text, qtype, end of the question) of a plain one-question
    query, or None for anything else (left to dnslib)."""
    if len(data) < 17 or data[4:6] != b"\0\1" or data[6:12] != b"\0" * 6:
        return None
    labels, i = [], 12
    while i < len(data) and data[i] != 0:
        n = data[i]
        if n > 63 or i + 1 + n > len(data):
            return None
        labels.append(data[i + 1:i + 1 + n].decode("ascii", "replace"))
        i += 1 + n
    if i + 5 > len(data):
        return None
    qtype = struct.unpack(">H", data[i + 1:i + 3])[0]
    return ".".join(labels), qtype, i + 5


def quick_reply(data, end, rcode, host):
    flags = 0x8080 | (struct.unpack(">H", data[2:4])[0] & 0x0100) | rcode
    answer = b""
    if host is not None:
        rdata = encode_name(host)
        answer = b"\xc0\x0c" + struct.pack(">HHIH", QTYPE.PTR, 1, 60, len(rdata)) + rdata
    return data[:2] + struct.pack(">HHHHH", flags, 1, 1 if answer else 0, 0, 0) + data[12:end] + answer


def address_of(qname):
    labels = str(qname).rstrip(".").split(".")
    if labels[-2:] == ["in-addr", "arpa"] and len(labels) == 6:
        return ".".join(reversed(labels[:4]))
    if labels[-2:] == ["ip6", "arpa"] and len(labels) == 34:
        digits = "".join(reversed(labels[:32]))
        return str(ipaddress.IPv6Address(int(digits, 16)))
    return None


class Server(asyncio.DatagramProtocol):
    def __init__(self, table, default, delay, log):
        self.table, self.default, self.delay, self.log = table, default, delay, log
        self.flush_due = False

    def flush_log(self):
        self.flush_due = False
        self.log.flush()

    def connection_made(self, transport):
        self.transport = transport

    def datagram_received(self, data, peer):
        # Plain queries are answered from their bytes (fast enough for
        # benchmarks of thousands of lookups); anything else goes to dnslib.
        quick = quick_question(data)
        if quick:
            qname, qtype, end = quick
        else:
            try:
                query = DNSRecord.parse(data)
            except Exception:
                return
            qname, qtype = query.q.qname, query.q.qtype
        address = address_of(qname)
        action, delay = self.table.get(address, (self.default, self.delay))
        if self.log:
            # Flushed once the queries that came together are handled.
            self.log.write(f"{address}\n")
            if not self.flush_due:
                self.flush_due = True
                asyncio.get_running_loop().call_soon(self.flush_log)
        if action == "never":
            return
        rcode, host = RCODE.NOERROR, None
        if action == "nxdomain" or address is None or qtype != QTYPE.PTR:
            rcode = RCODE.NXDOMAIN
        elif action == "servfail":
            rcode = RCODE.SERVFAIL
        else:
            host = action[5:] if action.startswith("name:") else "host-" + address.replace(".", "-").replace(":", "-") + ".test"
        if quick:
            packed = quick_reply(data, end, rcode, host)
        else:
            reply = query.reply()
            reply.header.rcode = rcode
            if host is not None:
                reply.add_answer(RR(query.q.qname, QTYPE.PTR, rdata=PTR(host), ttl=60))
            packed = reply.pack()
        if delay > 0:
            asyncio.get_running_loop().call_later(delay / 1000, self.transport.sendto, packed, peer)
        else:
            self.transport.sendto(packed, peer)


async def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--table")
    parser.add_argument("--default", default="nxdomain")
    parser.add_argument("--delay", type=float, default=0, help="milliseconds before each answer")
    parser.add_argument("--log", help="append each asked address to this file")
    args = parser.parse_args()
    table = {}
    if args.table:
        with open(args.table) as f:
            for line in f:
                fields = line.rstrip("\n").split("\t")
                if len(fields) >= 2:
                    table[fields[0]] = (fields[1], float(fields[2]) if len(fields) > 2 else args.delay)
    log = open(args.log, "a") if args.log else None
    loop = asyncio.get_running_loop()
    transport, _ = await loop.create_datagram_endpoint(
        lambda: Server(table, args.default, args.delay, log), local_addr=("127.0.0.1", 0))
    sock = transport.get_extra_info("socket")
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 1 << 22)
    print(sock.getsockname()[1], flush=True)
    await asyncio.Event().wait()


if __name__ == "__main__":
    try:
        asyncio.run(main())
    except KeyboardInterrupt:
        sys.exit(0)

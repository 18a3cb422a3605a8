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
import sys

from dnslib import DNSRecord, QTYPE, RCODE, RR, PTR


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
        try:
            query = DNSRecord.parse(data)
        except Exception:
            return
        address = address_of(query.q.qname)
        action, delay = self.table.get(address, (self.default, self.delay))
        if self.log:
            # Flushed once the queries that came together are handled.
            self.log.write(f"{address}\n")
            if not self.flush_due:
                self.flush_due = True
                asyncio.get_running_loop().call_soon(self.flush_log)
        if action == "never":
            return
        reply = query.reply()
        if action == "nxdomain" or address is None or query.q.qtype != QTYPE.PTR:
            reply.header.rcode = RCODE.NXDOMAIN
        elif action == "servfail":
            reply.header.rcode = RCODE.SERVFAIL
        else:
            host = action[5:] if action.startswith("name:") else "host-" + address.replace(".", "-").replace(":", "-") + ".test"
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
